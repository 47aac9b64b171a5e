// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * MathProg models from strangers through the API, in this JVM: nesting as deep as glpsol reads on
 * a default Java thread and deeper refused (the JVM lives on), printf's wide fields, files only
 * inside an allowed folder, reads stopped by the time limit and by an interrupt with the next
 * read on the same thread working, GLPK's text reaching the log while the read runs, and GLPK's
 * examples printing after {@code solve;} what glpsol prints. Every read of an adversarial file has
 * a deadline (the test's timeout, and ctest's).
 */
@Timeout(value = 120, unit = TimeUnit.SECONDS)
class UntrustedModelTest {
    static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");
    static final String ENDLESS = "printf \"before the loop\\n\";\nparam N := 2e9;\ncheck {i in 1..N}: i > 0;\n"
            + "var x;\nminimize z: x;\nend;\n";

    @TempDir
    Path dir;

    Path file(String name, String text) throws IOException {
        return Files.writeString(dir.resolve(name), text, StandardCharsets.ISO_8859_1);
    }

    Model readGood() throws IOException {
        return Model.readMathProg(file("good.mod", "var x >= 2;\nminimize z: x;\nend;\n"), new ReadOptions());
    }

    /** Runs the task on a new thread with Java's default stack (1 MB here), as a caller's thread has. */
    static <T> T onDefaultThread(java.util.concurrent.Callable<T> task) throws Exception {
        CompletableFuture<T> result = new CompletableFuture<>();
        Thread thread = new Thread(() -> {
            try {
                result.complete(task.call());
            } catch (Throwable e) {
                result.completeExceptionally(e);
            }
        });
        thread.start();
        try {
            return result.get();
        } catch (ExecutionException e) {
            if (e.getCause() instanceof Exception cause) throw cause;
            throw e;
        }
    }

    record Deep(String name, String text, boolean refused) {
        @Override
        public String toString() {
            return name;
        }
    }

    static Stream<Deep> deepModels() {
        return Stream.of(new Deep("1,000 parentheses", UntrustedModels.nested(1000), false),
                new Deep("recursive parameter of depth 1,000", UntrustedModels.recursive(1000), false),
                new Deep("100,000 parentheses", UntrustedModels.nested(100_000), true),
                new Deep("recursive parameter of depth 100,000", UntrustedModels.recursive(100_000), true));
    }

    @ParameterizedTest
    @MethodSource("deepModels")
    void nestingGlpsolReadsIsReadOnADefaultThreadAndDeeperIsRefused(Deep deep) throws Exception {
        Path mod = file("deep.mod", deep.text());
        String outcome = onDefaultThread(() -> {
            try {
                Model model = Model.readMathProg(mod, new ReadOptions());
                return "read " + model.columnCount();
            } catch (ModelFileException e) {
                assertTrue(e.line() > 0, e.getMessage());
                return e.problem();
            }
        });
        assertEquals(deep.refused() ? "nested too deeply for the translator's stack" : "read 1", outcome);
        assertEquals(1, onDefaultThread(this::readGood).columnCount());
    }

    @Test
    void printfFieldsWiderThanGlpksBufferArePrintedWhole() throws IOException {
        List<String> log = new ArrayList<>();
        Model.readMathProg(file("wide.mod", "printf \"%2000d|%.3000f|%3000s|\\n\", 1, 2, \"s\";\nend;\n"),
                new ReadOptions().log(log::add));
        String expected = " ".repeat(1999) + "1|2." + "0".repeat(3000) + "|" + " ".repeat(2999) + "s|";
        assertTrue(log.contains(expected), String.join("\n", log).substring(0, 200));
    }

    @Test
    void aModelOpensFilesOnlyInsideTheFolderItIsAllowed() throws IOException {
        Path allowed = Files.createDirectory(dir.resolve("allowed"));
        Path inside = allowed.resolve("t.csv"), outside = dir.resolve("t.csv");
        String template = "set S := 1..3;\ntable t {i in S} OUT \"CSV\" \"%s\": i;\nvar x >= 0;\nminimize z: x;\nend;\n";
        Path writesInside = file("inside.mod", String.format(template, inside));
        Path writesOutside = file("outside.mod", String.format(template, outside));
        Path escapes = file("escape.mod", String.format(template, allowed.resolve("../t.csv")));

        ModelFileException refused = assertThrows(ModelFileException.class,
                () -> Model.readMathProg(writesInside, new ReadOptions()));
        assertEquals(writesInside.toString(), refused.file());
        assertEquals(2, refused.line());
        assertTrue(refused.problem().startsWith("the model may not write '" + inside + "'"), refused.problem());
        assertTrue(refused.problem().contains("ReadOptions.allowModelFiles"), refused.problem());
        assertFalse(Files.exists(inside));

        ReadOptions allowing = new ReadOptions().allowModelFiles(allowed);
        Model.readMathProg(writesInside, allowing);
        assertEquals(List.of("i", "1", "2", "3"), Files.readAllLines(inside));
        for (Path mod : List.of(writesOutside, escapes)) {
            ModelFileException e = assertThrows(ModelFileException.class, () -> Model.readMathProg(mod, allowing));
            assertTrue(e.problem().contains("is not inside the folder allowed"), e.getMessage());
        }
        assertFalse(Files.exists(outside));
    }

    @Test
    void theTimeLimitStopsAReadAndTheNextReadWorks() throws IOException {
        Path endless = file("endless.mod", ENDLESS);
        ModelFileException e = assertThrows(ModelFileException.class,
                () -> Model.readMathProg(endless, new ReadOptions().timeLimit(0.5)));
        assertEquals(endless + ":3: reading stopped: the time limit of 0.5 s was reached", e.getMessage());
        assertEquals(1, readGood().columnCount());
    }

    /**
     * The line printed before the endless loop reaches the log while the read runs; the log's
     * thread (the caller's) is then interrupted from outside, which stops the read. The thread
     * keeps its interrupt status, and reads again once it is cleared.
     */
    @Test
    void anInterruptStopsAReadWhoseLinesReachTheLogAsTheyAreWritten() throws Exception {
        Path endless = file("endless.mod", ENDLESS);
        CountDownLatch lineSeen = new CountDownLatch(1);
        List<String> log = Collections.synchronizedList(new ArrayList<>());
        AtomicReference<Object> outcome = new AtomicReference<>();
        Thread reader = new Thread(() -> {
            try {
                Model.readMathProg(endless, new ReadOptions().log(line -> {
                    log.add(line);
                    if (line.equals("before the loop")) lineSeen.countDown();
                }));
                outcome.set("read");
            } catch (IOException e) {
                boolean interrupted = Thread.interrupted();
                try {
                    outcome.set(List.of(e.getMessage(), interrupted, readGood().columnCount()));
                } catch (IOException again) {
                    outcome.set(again);
                }
            }
        });
        reader.start();
        assertTrue(lineSeen.await(60, TimeUnit.SECONDS), "no line while the read runs: " + log);
        reader.interrupt();
        reader.join(60_000);
        assertFalse(reader.isAlive());
        assertEquals(List.of(endless + ":3: reading stopped: the thread was interrupted", true, 1), outcome.get());
    }

    @Test
    void aLogThatThrowsStopsTheReadAndItsExceptionComesBack() throws IOException {
        Path endless = file("endless.mod", ENDLESS);
        IllegalStateException thrown = assertThrows(IllegalStateException.class,
                () -> Model.readMathProg(endless, new ReadOptions().log(line -> {
                    throw new IllegalStateException("log full");
                })));
        assertEquals("log full", thrown.getMessage());
        assertEquals(1, readGood().columnCount());
    }

    static Stream<String> examplesWithStatementsAfterSolve() {
        return Stream.of("assign.mod", "crypto.mod", "dea.mod", "food.mod", "magic.mod", "maxflow.mod",
                "money.mod");
    }

    /** What glpsol prints after the solver's report: the output of the statements after solve;. */
    static List<String> glpsolAfterSolve(Path mod) throws Exception {
        Process glpsol = new ProcessBuilder("glpsol", "-m", mod.toString()).redirectErrorStream(true).start();
        glpsol.getOutputStream().close();
        List<String> lines = new String(glpsol.getInputStream().readAllBytes(), StandardCharsets.UTF_8)
                .lines().toList();
        assertTrue(glpsol.waitFor(60, TimeUnit.SECONDS));
        int start = 0;
        for (int k = 0; k < lines.size(); k++)
            if (lines.get(k).startsWith("Memory used:")) start = k + 1;
        return lines.subList(start, lines.size());
    }

    @ParameterizedTest
    @MethodSource("examplesWithStatementsAfterSolve")
    void glpksExamplesPrintAfterSolveWhatGlpsolPrints(String example) throws Exception {
        Path mod = EXAMPLES.resolve(example);
        List<String> log = new ArrayList<>();
        try (MathProgModel read = MathProgModel.read(mod, new ReadOptions().log(log::add))) {
            Solution solution = Solver.solve(read.model());
            assertEquals(Status.OPTIMAL, solution.status());
            log.clear();
            read.postsolve(solution);
            assertThrows(IllegalStateException.class, () -> read.postsolve(solution));
        }
        assertEquals(glpsolAfterSolve(mod), log);
    }

    @Test
    void statementsAfterSolveFollowTheFileRulesAndAClosedModelRunsNothing() throws Exception {
        Path out = dir.resolve("result.txt");
        Path mod = file("after.mod", "var x >= 3;\nminimize z: x;\nsolve;\nprintf \"x = %g\\n\", x > \"" + out
                + "\";\nend;\n");
        try (MathProgModel read = MathProgModel.read(mod, new ReadOptions())) {
            ModelFileException e = assertThrows(ModelFileException.class,
                    () -> read.postsolve(Solver.solve(read.model())));
            assertEquals(4, e.line());
        }
        try (MathProgModel read = MathProgModel.read(mod, new ReadOptions().allowModelFiles(dir))) {
            read.postsolve(Solver.solve(read.model()));
        }
        assertEquals(List.of("x = 3"), Files.readAllLines(out));
        Files.delete(out);
        MathProgModel closed = MathProgModel.read(mod, new ReadOptions().allowModelFiles(dir));
        assertNotNull(closed.model());
        closed.close();
        closed.close();
        assertThrows(IllegalStateException.class, () -> closed.postsolve(Solver.solve(closed.model())));
        assertFalse(Files.exists(out));
        assertEquals(1, readGood().columnCount());
    }
}
