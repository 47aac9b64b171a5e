// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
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

import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The command line as a Unix tool in a pipeline: a reader that closes standard output early ends
 * the run quietly with the status of SIGPIPE, for one model, several, and the call (a full standard
 * output, still told with status 1, is SolveCommandTest's); and the call's mode, given an LP or
 * MathProg file, names the mode that reads it instead of complaining about the file's first line.
 */
class CommandLineUseTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final String LP = "minimize\n z: x + y\nsubject to\n c: x + y >= 1\nend\n";
    static final String MOD = "var x >= 0;\nminimize z: x;\ns.t. c: x >= 1;\nend;\n";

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
