// SPDX-License-Identifier: GPL-3.0-or-later

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

import com.google.gson.JsonObject;
import com.google.gson.JsonParser;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The command line with LP and MathProg models, as users run it in child JVMs: solve picks the
 * reader by extension or --format, takes --data, and names a model by its stem; convert writes the
 * format of OUT's extension, and refuses what it cannot do with exit status 2 and one line.
 */
class ModelFormatCommandTest {
    private static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");

    @TempDir
    Path dir;

    static ChildJvm.Result kestrovan(String... args) {
        List<String> command = new ArrayList<>(List.of(ChildJvm.javaExecutable(), "-Xcheck:jni",
                "-XX:+DisplayVMOutputToStderr", "-jar", ChildJvm.buildDir().resolve("kestrovan.jar").toString()));
        command.addAll(List.of(args));
        return ChildJvm.runCommand(command, Map.of());
    }

    static JsonObject solveToJson(String... args) {
        List<String> command = new ArrayList<>(List.of("solve", "--output", "-"));
        command.addAll(List.of(args));
        ChildJvm.Result result = kestrovan(command.toArray(String[]::new));
        assertEquals(0, result.exitCode, result.stderr);
        return JsonParser.parseString(result.stdout).getAsJsonObject();
    }

    @Test
    void solvesLpAndMathProgByExtensionOrFormat() throws IOException {
        JsonObject plan = solveToJson(EXAMPLES.resolve("plan.lp").toString());
        assertEquals("plan", plan.get("model").getAsString());
        assertEquals(296.2166065, plan.get("objective").getAsDouble(), 1e-6);
        JsonObject diet = solveToJson(EXAMPLES.resolve("diet.mod").toString());
        assertEquals(0.1381709355, diet.get("objective").getAsDouble(), 1e-9);
        Path plainName = dir.resolve("plan.txt");
        Files.copy(EXAMPLES.resolve("plan.lp"), plainName);
        assertEquals(296.2166065, solveToJson("--format", "lp", plainName.toString()).get("objective").getAsDouble(), 1e-6);
    }

    /**
     * The MPS layouts by the words the library names them by: a free-MPS file whose fields miss
     * fixed MPS's columns is read as free MPS and refused as fixed MPS, by solve and convert alike.
     */
    @Test
    void mpsLayoutsAreNamedByTheFormatsWords() throws IOException {
        Path file = dir.resolve("free.txt");
        Files.writeString(file, "NAME t\nROWS\n N obj\n G c\nCOLUMNS\n x obj 2 c 1\nRHS\n rhs c 4\nENDATA\n");
        assertEquals(8, solveToJson("--format", "free-mps", file.toString()).get("objective").getAsDouble(), 1e-9);
        assertEquals(8, solveToJson("--format", "mps", file.toString()).get("objective").getAsDouble(), 1e-9);
        for (String[] args : new String[][] {{"solve", "--format", "fixed-mps", file.toString()},
                {"convert", "--format", "fixed-mps", file.toString(), dir.resolve("out.lp").toString()}}) {
            ChildJvm.Result refused = kestrovan(args);
            assertEquals(2, refused.exitCode, refused::toString);
            assertTrue(refused.stderr.contains(file + ":"), refused.stderr);
        }
        ChildJvm.Result converted = kestrovan("convert", "--format", "free-mps", file.toString(),
                dir.resolve("out.lp").toString());
        assertEquals(0, converted.exitCode, converted::toString);
        assertTrue(Files.exists(dir.resolve("out.lp")));
        ChildJvm.Result bad = kestrovan("convert", "--format", "cplex", file.toString(), dir.resolve("o.lp").toString());
        assertEquals(2, bad.exitCode, bad::toString);
        assertTrue(bad.stderr.contains("use mps, fixed-mps, free-mps, lp or mathprog"), bad.stderr);
    }

    @Test
    void mathProgDataComesFromDataAndOutputGoesToTheLog() throws IOException {
        Path mod = dir.resolve("talk.mod");
        Path dat = dir.resolve("talk.dat");
        Files.writeString(mod, "param n; var x >= n;\nminimize o: x;\nprintf \"n is %d\\n\", n;\nend;\n");
        Files.writeString(dat, "data; param n := 7; end;\n");
        ChildJvm.Result result = kestrovan("solve", "--log", "--data", dat.toString(), "--output", "-", mod.toString());
        assertEquals(0, result.exitCode, result.stderr);
        assertEquals(7, JsonParser.parseString(result.stdout).getAsJsonObject().get("objective").getAsDouble());
        assertTrue(result.stderr.contains("n is 7"), result.stderr);
        assertFalse(result.stdout.contains("n is 7"), "standard output holds the JSON alone");
    }

    @Test
    void convertWritesTheFormatOfTheExtension() throws IOException {
        Path mps = dir.resolve("diet.mps.gz");
        Path lp = dir.resolve("diet.lp");
        assertEquals(0, kestrovan("convert", EXAMPLES.resolve("diet.mod").toString(), mps.toString()).exitCode);
        assertEquals(0, kestrovan("convert", mps.toString(), lp.toString()).exitCode);
        assertTrue(Files.readString(lp).startsWith("\\* Problem: diet *\\"), Files.readString(lp));
        assertEquals(0.1381709355, solveToJson(lp.toString()).get("objective").getAsDouble(), 1e-9);
    }

    @Test
    void formatMayBeGivenOnceForTheOutputAndOnceForTheModels() throws IOException {
        Path plainName = dir.resolve("plan.txt");
        Files.copy(EXAMPLES.resolve("plan.lp"), plainName);
        ChildJvm.Result result = kestrovan("solve", "--format=csv", "--output", "-", "--format", "lp", plainName.toString());
        assertEquals(0, result.exitCode, result.stderr);
        assertTrue(result.stdout.startsWith("type,name,value,marginal,lower,upper"), result.stdout);
    }

    @Test
    void helpNamesTheModelOptions() {
        ChildJvm.Result solve = kestrovan("solve", "--help");
        assertEquals(0, solve.exitCode, solve.stderr);
        assertTrue(solve.stdout.contains("      --format json|csv|mps|fixed-mps|free-mps|lp|mathprog\n"), solve.stdout);
        // The help lines wrap where they will: the texts are looked for with the wrapping undone.
        String flat = solve.stdout.replaceAll("\\s+", " ");
        for (String text : List.of("json or csv: the format of --output",
                "mps, fixed-mps, free-mps, lp or mathprog: the models' format",
                "--data FILE the data file of the MathProg models"))
            assertTrue(flat.contains(text), text + " in\n" + solve.stdout);
        ChildJvm.Result convert = kestrovan("convert", "-h");
        assertEquals(0, convert.exitCode, convert.stderr);
        assertTrue(convert.stdout.startsWith("Usage: java -jar kestrovan.jar convert [OPTIONS] IN OUT\n"), convert.stdout);
        assertTrue(convert.stdout.contains("2 bad usage"), convert.stdout);
    }

    @Test
    void refusalsAreOneLineWithExitStatusTwo() throws IOException {
        Path bad = dir.resolve("bad.lp");
        Files.writeString(bad, "minimize\n obj: x\nsubject to\n c: x >= 1\nbounds\n x <= y\nend\n");
        record Case(String what, String[] args, String message) {
        }
        for (Case c : List.of(
                new Case("GLPK's refusal", new String[] {"convert", bad.toString(), dir.resolve("o.mps").toString()},
                        bad + ":6: missing upper bound"),
                new Case("no MathProg writer", new String[] {"convert", EXAMPLES.resolve("plan.lp").toString(),
                        dir.resolve("o.mod").toString()}, "GLPK writes no MathProg"),
                new Case("unknown format", new String[] {"solve", "--format", "xml", bad.toString()}, "bad --format value"),
                new Case("data without MathProg", new String[] {"solve", "--data", bad.toString(), bad.toString()},
                        "--data is for MathProg models"),
                new Case("solve of a refused file", new String[] {"solve", bad.toString()}, "missing upper bound"),
                new Case("two model formats", new String[] {"solve", "--format", "lp", "--format=mathprog",
                        bad.toString()}, "--format mathprog given after another model format"),
                new Case("convert without OUT", new String[] {"convert", bad.toString()}, "no output file given"),
                new Case("convert with three files", new String[] {"convert", bad.toString(), "a.mps", "b.mps"},
                        "more than one input and one output file given"),
                new Case("convert's option twice", new String[] {"convert", "--log", "--log", bad.toString(), "a.mps"},
                        "option --log should be given only once"),
                new Case("convert's unknown option", new String[] {"convert", "--jobs", "2", bad.toString(), "a.mps"},
                        "Unknown option: --jobs"),
                new Case("convert's --data without its value", new String[] {"convert", bad.toString(), "a.mps",
                        "--data"}, "Missing required parameter for option --data (FILE)"),
                new Case("convert's --data with an LP model", new String[] {"convert", "--data=" + bad, bad.toString(),
                        "a.mps"}, "--data is for a MathProg model"))) {
            ChildJvm.Result result = kestrovan(c.args());
            assertEquals(2, result.exitCode, c.what() + ": " + result.stderr);
            assertTrue(result.stderr.contains(c.message()), c.what() + ": " + result.stderr);
        }
        assertFalse(Files.exists(dir.resolve("o.mps")));
    }
}
