// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import java.util.zip.GZIPOutputStream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The command line as a Unix tool in a pipeline: a reader that closes standard output early ends
 * the run quietly with the status of SIGPIPE, for one model, several, and the call (a full standard
 * output, still told with status 1, is SolveCommandTest's); the call's mode, given an LP or
 * MathProg file, names the mode that reads it instead of complaining about the file's first line;
 * a folder stands for every model file its names show and names what it skips; and with several
 * models a refused or failed one decides the exit status over every verdict.
 */
class CommandLineUseTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final String LP = "minimize\n z: x + y\nsubject to\n c: x + y >= 1\nend\n";
    static final String MOD = "var x >= 0;\nminimize z: x;\ns.t. c: x >= 1;\nend;\n";
    static final String OPTIMAL = "NAME OPT\nROWS\n N OBJ\n G R\nCOLUMNS\n X OBJ 1 R 1\nRHS\n RHS R 1\nENDATA\n";
    static final String INFEASIBLE = "NAME INF\nROWS\n N OBJ\n G LOW\n L HIGH\nCOLUMNS\n X OBJ 1 LOW 1\n X HIGH 1\n"
            + "RHS\n RHS LOW 2 HIGH 1\nENDATA\n";
    static final String UNBOUNDED = "NAME UNB\nROWS\n N OBJ\n L R\nCOLUMNS\n X OBJ -1 R 1\n Y R -1\nRHS\n RHS R 1\n"
            + "ENDATA\n";
    /** Read, but refused by the solver's checks: a lower bound of +inf. */
    static final String REFUSED = "NAME BAD\nROWS\n N COST\n L LIMIT\nCOLUMNS\n X COST 1 LIMIT 1\nBOUNDS\n"
            + " LO BND X 1e30\nENDATA\n";
    static final String MALFORMED = "NAME BAD\nROWS\n N COST\n L LIMIT\nCOLUMNS\n X COST 1,5 LIMIT 1\nENDATA\n";

    @TempDir
    static Path folder;

    static List<String> command(String... args) {
        List<String> command = new ArrayList<>(List.of(ChildJvm.javaExecutable(), "-Xcheck:jni",
                "-XX:+DisplayVMOutputToStderr", "-jar", ChildJvm.buildDir().resolve("kestrovan.jar").toString()));
        command.addAll(List.of(args));
        return command;
    }

    static Stream<Arguments> runs() {
        String afiro = SAMPLES.resolve("afiro.mps").toString(), e226 = SAMPLES.resolve("e226.mps").toString();
        String feedMix = ChildJvm.sourceDir().resolve("examples/feed-mix.mps").toString();
        return Stream.of(
                Arguments.of("solve, one model", command("solve", e226)),
                Arguments.of("solve, several models", command("solve", afiro, e226, feedMix)),
                Arguments.of("the call on a file", command(afiro)),
                Arguments.of("the call's built-in example", command()));
    }

    /** Runs the command with standard output closed by its reader before the command writes. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("runs")
    void aReaderThatClosesStandardOutputEarlyEndsTheRunQuietly(String what, List<String> command) throws Exception {
        Process process = new ProcessBuilder(command).start();
        process.getOutputStream().close();
        process.getInputStream().close();
        CompletableFuture<String> err = readAll(process);
        assertTrue(process.waitFor(120, TimeUnit.SECONDS), what + ": still running after 120 s");
        assertEquals("", err.get(), what);
        assertEquals(141, process.exitValue(), what);
    }

    static Stream<Arguments> otherFormats() {
        return Stream.of(Arguments.of("plan.lp", LP, "a CPLEX LP"), Arguments.of("PLAN.LP", LP, "a CPLEX LP"),
                Arguments.of("plan.lp.gz", LP, "a CPLEX LP"), Arguments.of("diet.mod", MOD, "a GNU MathProg"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("otherFormats")
    void theCallGivenAnLpOrMathProgFileNamesTheSolveMode(String name, String text, String kind) throws IOException {
        Path file = Files.writeString(folder.resolve(name), text);
        String expected = "kestrovan: " + file + ": this mode (the call) reads MPS files only; " + kind
                + " model is read by the solve mode: java -jar kestrovan.jar solve " + file + "\n";
        for (List<String> call : List.of(command(file.toString()), command("--method", "interior", file.toString()),
                List.of(ChildJvm.javaExecutable(), "-cp", ChildJvm.buildDir().resolve("kestrovan.jar").toString(),
                        "kestrovan", file.toString()))) {
            ChildJvm.Result r = ChildJvm.runCommand(call, Map.of());
            assertEquals(2, r.exitCode, r::toString);
            assertEquals("", r.stdout, r::toString);
            assertEquals(expected, r.stderr, r::toString);
        }
        // The command it names reads the file (a plain-text .lp.gz is read as plain text).
        ChildJvm.Result solved = ChildJvm.runCommand(command("solve", file.toString()), Map.of());
        assertEquals(0, solved.exitCode, solved::toString);
        assertTrue(solved.stdout.contains("Status     OPTIMAL\n"), solved::toString);
    }

    static void gzip(Path file, String text) throws IOException {
        try (OutputStream out = new GZIPOutputStream(Files.newOutputStream(file))) {
            out.write(text.getBytes(StandardCharsets.UTF_8));
        }
    }

    /**
     * A folder stands for its MPS, LP and MathProg files, gzip-compressed or not, in name order;
     * every other entry (a data file, notes, a folder) is named on standard error as skipped. An
     * upper-case .GZ is gzip for the LP and MathProg readers too (GLPK itself knows ".gz" only).
     */
    @Test
    void aFolderSolvesEveryModelFileAndNamesWhatItSkips() throws IOException {
        Path models = Files.createDirectories(folder.resolve("mixed"));
        Files.writeString(models.resolve("a.mps"), OPTIMAL);
        Files.writeString(models.resolve("b.lp"), LP);
        Files.writeString(models.resolve("c.mod"), MOD);
        gzip(models.resolve("d.mps.gz"), OPTIMAL);
        gzip(models.resolve("E.LP.GZ"), LP);
        gzip(models.resolve("f.mod.gz"), MOD);
        Files.writeString(models.resolve("notes.txt"), "not a model\n");
        Files.writeString(models.resolve("plan.dat"), "data;\nend;\n");
        Files.writeString(Files.createDirectories(models.resolve("sub")).resolve("deeper.mps"), INFEASIBLE);

        ChildJvm.Result result = ChildJvm.runCommand(command("solve", models.toString()), Map.of());
        assertEquals(0, result.exitCode, result::toString);
        List<String> lines = result.stdout.lines().toList();
        List<String> stems = List.of("E", "a", "b", "c", "d", "f");
        assertEquals(stems.size(), lines.size(), result::toString);
        for (int k = 0; k < stems.size(); k++)
            assertTrue(lines.get(k).matches(stems.get(k) + " +OPTIMAL +1 .*"), lines.get(k));
        String notAModel = ": skipped: not a model file by its name (.mps, .lp or .mod, with .gz or without)\n";
        assertEquals("kestrovan: " + models + "/notes.txt" + notAModel + "kestrovan: " + models + "/plan.dat"
                + notAModel + "kestrovan: " + models + "/sub: skipped: a folder (folders in a folder are not searched)\n",
                result.stderr);
    }

    static Stream<Arguments> severalModels() {
        return Stream.of(
                // the models in the order given, the exit status
                Arguments.of(List.of("optimal", "blocked-not"), 0),
                Arguments.of(List.of("optimal", "infeasible", "unbounded"), 3),
                Arguments.of(List.of("unbounded", "infeasible"), 4),
                // A model refused, unreadable or missing outranks every verdict, wherever it comes.
                Arguments.of(List.of("infeasible", "refused"), 2),
                Arguments.of(List.of("refused", "infeasible"), 2),
                Arguments.of(List.of("unbounded", "optimal", "malformed"), 2),
                Arguments.of(List.of("infeasible", "missing"), 2),
                // So does a result that could not be written (its name taken by a folder); the first
                // failure in the order given stands.
                Arguments.of(List.of("infeasible", "blocked"), 1),
                Arguments.of(List.of("blocked", "refused"), 1),
                Arguments.of(List.of("refused", "blocked", "infeasible"), 2));
    }

    @ParameterizedTest(name = "{0}: {1}")
    @MethodSource("severalModels")
    void aRefusedOrFailedModelOutranksEveryVerdict(List<String> models, int exit) throws IOException {
        Path in = Files.createDirectories(folder.resolve("outcomes"));
        Map<String, String> texts = Map.of("optimal", OPTIMAL, "infeasible", INFEASIBLE, "unbounded", UNBOUNDED,
                "refused", REFUSED, "malformed", MALFORMED, "blocked", OPTIMAL, "blocked-not", OPTIMAL);
        for (Map.Entry<String, String> text : texts.entrySet())
            Files.writeString(in.resolve(text.getKey() + ".mps"), text.getValue());
        Path out = Files.createTempDirectory(folder, "results");
        Files.createDirectory(out.resolve("blocked.json"));
        List<String> args = new ArrayList<>(List.of("solve", "--jobs", "2", "--output", out + "/"));
        for (String model : models) args.add(in.resolve(model + ".mps").toString());
        ChildJvm.Result result = ChildJvm.runCommand(command(args.toArray(String[]::new)), Map.of());
        assertEquals(exit, result.exitCode, result::toString);
        // Every model is still solved and summed up, in the order given.
        List<String> lines = result.stdout.lines().toList();
        assertEquals(models.size(), lines.size(), result::toString);
        for (int k = 0; k < models.size(); k++) assertTrue(lines.get(k).startsWith(models.get(k) + " "), lines.get(k));
    }

    private static CompletableFuture<String> readAll(Process process) {
        return CompletableFuture.supplyAsync(() -> {
            try (var in = process.getErrorStream()) {
                ByteArrayOutputStream bytes = new ByteArrayOutputStream();
                in.transferTo(bytes);
                return bytes.toString(StandardCharsets.UTF_8);
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        });
    }
}
