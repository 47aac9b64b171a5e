// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;

import org.junit.jupiter.api.Test;
import org.kestrovan.Method;
import org.kestrovan.Model;
import org.kestrovan.Options;
import org.kestrovan.Solution;
import org.kestrovan.Solver;
import org.kestrovan.SolverException;
import org.kestrovan.SolverRefusalTest;
import org.kestrovan.Status;

/**
 * The solver API at run time, through its public face only: threads solving at once, the log
 * (to a consumer, to standard output, nowhere), a consumer that throws, and Thread.interrupt().
 * What reaches the process's standard output is read from a child JVM.
 */
class SolverRuntimeTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");

    static Model sample(String name) {
        try {
            return Model.readMps(SAMPLES.resolve(name + ".mps"));
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }

    /** Everything a solve hands back, compared bit for bit. */
    record Outcome(Status status, double objective, double[] x, double[] activity, double[] dual) {
        static Outcome of(Solution s) {
            return new Outcome(s.status(), s.objective(), s.x(), s.rowActivity(), s.isMip() ? null : s.rowDual());
        }

        void assertSameAs(Outcome other, String what) {
            assertEquals(status, other.status, what);
            assertEquals(Double.doubleToLongBits(objective), Double.doubleToLongBits(other.objective), what);
            assertArrayEquals(x, other.x, what);
            assertArrayEquals(activity, other.activity, what);
            assertArrayEquals(dual, other.dual, what);
        }
    }

    @Test
    void eightThreadsSolvingDifferentModelsGetTheSerialResults() throws Exception {
        String[] names = {"afiro", "brandy", "e226", "finnis", "p0033", "exmip1", "afiro", "lseu"};
        Method[] methods = {Method.SIMPLEX, Method.DUAL_SIMPLEX, Method.INTERIOR, Method.SIMPLEX, Method.SIMPLEX,
            Method.SIMPLEX, Method.DUAL_SIMPLEX, Method.SIMPLEX};
        Model[] models = new Model[names.length];
        Outcome[] serial = new Outcome[names.length];
        for (int k = 0; k < names.length; k++) {
            models[k] = sample(names[k]);
            serial[k] = Outcome.of(Solver.solve(models[k], new Options().method(methods[k])));
            assertEquals(Status.OPTIMAL, serial[k].status(), names[k]);
        }
        ExecutorService pool = Executors.newFixedThreadPool(8);
        try {
            for (int round = 0; round < 3; round++) {
                List<Future<Outcome>> futures = new ArrayList<>();
                for (int t = 0; t < 8; t++) {
                    // Each round turns the models round the threads.
                    int k = (t + round) % names.length;
                    futures.add(pool.submit(() -> Outcome.of(Solver.solve(models[k], new Options().method(methods[k])))));
                }
                for (int t = 0; t < 8; t++) {
                    int k = (t + round) % names.length;
                    futures.get(t).get(120, TimeUnit.SECONDS).assertSameAs(serial[k], names[k] + ", round " + round);
                }
            }
        } finally {
            pool.shutdownNow();
        }
    }

    @Test
    void theLogConsumerGetsWholeLinesInOrderOnTheCallingThread() {
        for (Method method : Method.values()) {
            List<String> lines = new ArrayList<>();
            List<Thread> threads = new ArrayList<>();
            Solution s = Solver.solve(sample("afiro"), new Options().method(method).log(line -> {
                lines.add(line);
                threads.add(Thread.currentThread());
            }));
            assertEquals(Status.OPTIMAL, s.status());
            assertTrue(lines.stream().noneMatch(l -> l.contains("\n") || l.contains("\r")), lines::toString);
            assertTrue(threads.stream().allMatch(t -> t == Thread.currentThread()));
            String text = String.join("\n", lines);
            // GLPK's report, begun and ended as GLPK writes it.
            switch (method) {
                case SIMPLEX, DUAL_SIMPLEX -> {
                    // The settings used first, then as glpsol's: the presolver scales the model it
                    // makes and builds its basis.
                    assertTrue(lines.get(0).startsWith("Simplex settings: presolve on, pricing steepest-edge, ratio test"
                            + " harris,"), text);
                    assertEquals("GLPK Simplex Optimizer 5.0", lines.get(1), text);
                    assertEquals("27 rows, 32 columns, 83 non-zeros", lines.get(2), text);
                    assertTrue(text.contains("\nPreprocessing...\n"), text);
                    assertTrue(text.contains("\nScaling...\n"), text);
                    assertTrue(text.contains("\nConstructing initial basis...\n"), text);
                    assertEquals("OPTIMAL LP SOLUTION FOUND", lines.get(lines.size() - 1), text);
                }
                case INTERIOR -> {
                    assertTrue(lines.get(0).startsWith("Original LP has 27 row(s), 32 column(s), and 83 non-zero(s)"), text);
                    assertEquals("OPTIMAL SOLUTION FOUND", lines.get(lines.size() - 1), text);
                }
            }
        }
    }

    @Test
    void theLogOnStandardOutputIsTheConsumersLinesAndTheDefaultWritesNothing() {
        List<String> lines = new ArrayList<>();
        Solver.solve(sample("p0033"), new Options().log(lines::add));
        String consumed = String.join("\n", lines) + "\n";

        ChildJvm.Result logged = ChildJvm.run(Solve.class, "p0033", "stdout");
        assertEquals(0, logged.exitCode, logged::toString);
        assertEquals(consumed, logged.stdout, logged::toString);

        // Default options: LP, MIP, a refused model and a GLPK failure, and nothing on standard output;
        // nor from the readers of LP and MathProg files given no log consumer.
        ChildJvm.Result quiet = ChildJvm.run(Solve.class, "afiro", "none", "p0033", "none", "refused", "none",
                "glpk-error", "none", "e226", "none", "model-files", "none");
        assertEquals(0, quiet.exitCode, quiet::toString);
        assertEquals("", quiet.stdout, quiet::toString);
        assertEquals("", quiet.stderr, quiet::toString);
    }

    /**
     * Solves the models named in pairs (name, log mode) with default options but the log; prints nothing itself.
     * "model-files" reads a MathProg model that prints (with and without a data file) and an LP file, each
     * without a log consumer.
     */
    public static final class Solve {
        public static void main(String[] args) throws IOException {
            for (int k = 0; k < args.length; k += 2) {
                Options options = new Options();
                if (args[k + 1].equals("stdout")) options.log(Options.Log.STANDARD_OUTPUT);
                switch (args[k]) {
                    case "refused" -> {
                        Model m = new Model();
                        m.addColumn(0.5, 1, 0);
                        m.setInteger(0, true);
                        try {
                            Solver.solve(m, options);
                            System.exit(3);
                        } catch (IllegalArgumentException expected) {
                            // refused, as it must be
                        }
                    }
                    case "glpk-error" -> {
                        try {
                            Solver.solve(SolverRefusalTest.assertionTrigger(), options.method(Method.INTERIOR));
                            System.exit(4);
                        } catch (SolverException expected) {
                            // GLPK failed, as it must
                        }
                    }
                    case "model-files" -> readModelFilesWithoutALog();
                    default -> {
                        if (Solver.solve(sample(args[k]), options).status() != Status.OPTIMAL) System.exit(2);
                    }
                }
            }
        }
    }

    // A model whose display and printf run while GLPK generates it: with a consumer they reach it
    // (else exit 5), without one they go nowhere.
    static void readModelFilesWithoutALog() throws IOException {
        Path folder = Files.createTempDirectory("quiet-reads");
        try {
            Path mod = Files.writeString(folder.resolve("m.mod"),
                    "param p default 1;\nvar x >= 0;\nminimize z: x;\ns.t. c: x >= p;\n"
                            + "display p;\nprintf \"printed %d\\n\", p;\nend;\n");
            Path dat = Files.writeString(folder.resolve("m.dat"), "data;\nparam p := 2;\nend;\n");
            Path lp = Files.writeString(folder.resolve("m.lp"), "minimize\n z: x\nsubject to\n c: x >= 1\nend\n");
            List<String> lines = new ArrayList<>();
            Model.readMathProg(mod, dat, lines::add);
            if (!lines.contains("printed 2")) System.exit(5);
            Model.readMathProg(mod);
            Model.readMathProg(mod, dat);
            Model.readLp(lp);
        } finally {
            try (var files = Files.list(folder)) {
                for (Path f : files.toList()) Files.delete(f);
            }
            Files.delete(folder);
        }
    }

    @Test
    void aConsumerThatThrowsEndsTheSolveWithItsExceptionAndTheNextSolveWorks() {
        RuntimeException thrown = new IllegalStateException("consumer gives up");
        List<String> seen = new ArrayList<>();
        RuntimeException e = assertThrows(RuntimeException.class, () -> Solver.solve(sample("afiro"),
                new Options().log(line -> {
                    seen.add(line);
                    if (seen.size() == 3) throw thrown;
                })));
        assertSame(thrown, e);
        assertEquals(3, seen.size(), "the consumer is called no more once it threw");

        // An Error passes through as well, even from a MIP's long log.
        AssertionError error = new AssertionError("stop");
        assertSame(error, assertThrows(AssertionError.class, () -> Solver.solve(sample("p0033"),
                new Options().log(line -> {
                    throw error;
                }))));

        Solution next = Solver.solve(sample("afiro"), new Options().log(seen::add));
        assertEquals(Status.OPTIMAL, next.status());
        assertEquals(-464.7531429, next.objective(), 1e-6);
    }

    @Test
    void interruptingALongMipStopsItWithWhatItHas() throws Exception {
        Model m = sample("p0548");  // about half a minute for glpsol here
        AtomicReference<Solution> result = new AtomicReference<>();
        AtomicReference<Boolean> flagAfter = new AtomicReference<>();
        Thread solver = new Thread(() -> {
            result.set(Solver.solve(m));
            flagAfter.set(Thread.currentThread().isInterrupted());
        });
        solver.start();
        Thread.sleep(1000);
        long start = System.nanoTime();
        solver.interrupt();
        solver.join(20_000);
        double seconds = (System.nanoTime() - start) / 1e9;
        assertFalse(solver.isAlive(), "the solve went on after the interrupt");
        Solution s = result.get();
        assertTrue(s.status() == Status.FEASIBLE || s.status() == Status.NO_SOLUTION, s::toString);
        assertTrue(seconds < 5, "stopped " + seconds + " s after the interrupt");
        assertTrue(flagAfter.get(), "the interrupt flag stays set");
        if (s.status() == Status.FEASIBLE) assertTrue(s.objective() >= 8691 - 1e-6, s::toString);
    }

    @Test
    void aThreadInterruptedBeforeAnLpSolveStillGetsTheOptimum() {
        Thread.currentThread().interrupt();
        try {
            Solution s = Solver.solve(sample("afiro"));
            assertEquals(Status.OPTIMAL, s.status());
            assertTrue(Thread.currentThread().isInterrupted());
        } finally {
            Thread.interrupted();
        }
    }
}
