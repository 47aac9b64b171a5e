// SPDX-License-Identifier: GPL-3.0-or-later

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.kestrovan.UntrustedModels;

/**
 * MathProg models from strangers through the command line, in child JVMs (each under ChildJvm's
 * deadline): deep nesting read or refused with exit status 2 and one line, never a dead JVM;
 * printf's wide fields; --allow-model-files; --time-limit covering the read, with --jobs leaving
 * no slot held; and the statements after solve; printing what glpsol prints.
 */
class UntrustedModelCommandTest {
    private static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");

    @TempDir
    Path dir;

    Path file(String name, String text) throws IOException {
        return Files.writeString(dir.resolve(name), text, StandardCharsets.ISO_8859_1);
    }

    @Test
    void deepNestingIsReadAsGlpsolReadsItAndDeeperIsRefusedInOneLine() throws IOException {
        Path parentheses = file("parentheses.mod", UntrustedModels.nested(1000));
        Path recursion = file("recursion.mod", UntrustedModels.recursive(1000));
        ChildJvm.Result read = ModelFormatCommandTest.kestrovan("solve", "--output", dir.resolve("out") + "/",
                parentheses.toString(), recursion.toString());
        assertEquals(0, read.exitCode, read.toString());
        for (Path deep : List.of(file("deep1.mod", UntrustedModels.nested(100_000)), file("deep2.mod", UntrustedModels.recursive(100_000)))) {
            ChildJvm.Result refused = ModelFormatCommandTest.kestrovan("solve", deep.toString());
            assertEquals(2, refused.exitCode, refused.toString());
            assertTrue(refused.stderr.matches("kestrovan: " + deep + ":[0-9]+: nested too deeply for the "
                    + "translator's stack\n"), refused.toString());
        }
    }

    @Test
    void printfWithWideFieldsPrintsThem() throws IOException {
        Path wide = file("wide.mod", "printf \"%2000d|%.3000f|%3000s|\\n\", 1, 2, \"s\";\nvar x >= 0;\n"
                + "minimize z: x;\nend;\n");
        ChildJvm.Result result = ModelFormatCommandTest.kestrovan("solve", "--log", wide.toString());
        assertEquals(0, result.exitCode, result.toString());
        assertTrue(result.stderr.contains(" ".repeat(1999) + "1|2." + "0".repeat(3000) + "|" + " ".repeat(2999)
                + "s|\n"), result.toString());
    }

    @Test
    void aModelWritesOnlyInsideTheFolderAllowed() throws IOException {
        Path allowed = Files.createDirectory(dir.resolve("allowed"));
        Path target = allowed.resolve("x.txt");
        Path mod = file("writes.mod", "var x >= 2;\nminimize z: x;\nprintf \"%g\\n\", 7 > \"" + target
                + "\";\nend;\n");
        for (String mode : List.of("solve", "convert")) {
            List<String> args = mode.equals("solve") ? List.of("solve", mod.toString())
                    : List.of("convert", mod.toString(), dir.resolve("m.lp").toString());
            ChildJvm.Result refused = ModelFormatCommandTest.kestrovan(args.toArray(String[]::new));
            assertEquals(2, refused.exitCode, refused.toString());
            assertEquals("kestrovan: " + mod + ":3: the model may not write '" + target + "': a model reads and "
                    + "writes no file but the model and data files given, unless a folder is allowed "
                    + "(--allow-model-files DIR on the command line, ReadOptions.allowModelFiles in the API)\n",
                    refused.stderr);
            assertFalse(Files.exists(target));
            ChildJvm.Result allowedRun = ModelFormatCommandTest.kestrovan(
                    mode, "--allow-model-files", allowed.toString(), args.get(1),
                    mode.equals("solve") ? "--relax" : args.get(2));
            assertEquals(0, allowedRun.exitCode, allowedRun.toString());
            assertEquals(List.of("7"), Files.readAllLines(target));
            Files.delete(target);
        }
        ChildJvm.Result elsewhere = ModelFormatCommandTest.kestrovan("solve", "--allow-model-files",
                dir.resolve("none").toString(), mod.toString());
        assertEquals(2, elsewhere.exitCode, elsewhere.toString());
    }

    @Test
    void theTimeLimitCoversReadingAndAStuckModelHoldsNoSlot() throws IOException {
        Path endless = file("endless.mod", "param N := 2e9;\ncheck {i in 1..N}: i > 0;\nvar x;\nminimize z: x;\nend;\n");
        Path good = file("good.mod", "var x >= 1;\nminimize z: x;\nend;\n");
        ChildJvm.Result result = ModelFormatCommandTest.kestrovan("solve", "--jobs", "1", "--time-limit", "1",
                "--output", dir.resolve("out") + "/", endless.toString(), good.toString());
        assertEquals(2, result.exitCode, result.toString());
        assertTrue(result.stderr.contains("kestrovan: " + endless + ":2: reading stopped: the time limit of 1 s "
                + "was reached\n"), result.toString());
        assertTrue(result.stdout.matches("(?s)endless +ERROR .*\ngood +OPTIMAL +1 .*"), result.toString());
    }

    /** What glpsol prints after the solver's report: the output of the statements after solve;. */
    static List<String> glpsolAfterSolve(Path mod) {
        ChildJvm.Result glpsol = ChildJvm.runCommand(List.of("glpsol", "-m", mod.toString()), java.util.Map.of());
        List<String> lines = glpsol.stdout.lines().toList();
        int start = 0;
        for (int k = 0; k < lines.size(); k++)
            if (lines.get(k).startsWith("Memory used:")) start = k + 1;
        return lines.subList(start, lines.size());
    }

    /** Standard output: the statements' text as glpsol prints it, then the report. */
    @Test
    void statementsAfterSolvePrintWhatGlpsolPrints() throws Exception {
        Path mod = EXAMPLES.resolve("assign.mod");
        ChildJvm.Result ours = ModelFormatCommandTest.kestrovan("solve", "--output", dir.resolve("a.json").toString(),
                mod.toString());
        assertEquals(0, ours.exitCode, ours.toString());
        List<String> glpsol = glpsolAfterSolve(mod);
        List<String> lines = ours.stdout.lines().toList();
        assertEquals(glpsol, lines.subList(0, lines.size() - 1));
        assertTrue(lines.get(lines.size() - 1).matches("assign +OPTIMAL +76 +[0-9.]+ s"), ours.toString());
        // With the results on standard output, the statements' text goes to standard error.
        ChildJvm.Result json = ModelFormatCommandTest.kestrovan("solve", "--output", "-", mod.toString());
        assertEquals(0, json.exitCode, json.toString());
        assertTrue(json.stdout.startsWith("{"), json.toString());
        assertEquals(String.join("\n", glpsol) + "\n", json.stderr);
    }
}
