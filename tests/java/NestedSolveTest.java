// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicReference;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;
import org.kestrovan.Method;
import org.kestrovan.Model;
import org.kestrovan.Options;
import org.kestrovan.Solution;
import org.kestrovan.Solver;
import org.kestrovan.SolverRefusalTest;
import org.kestrovan.Status;

/**
 * A solve started from inside another solve on the same thread: from its log consumer, or from
 * the interruption check (a thread whose isInterrupted() solves). GLPK keeps one environment per
 * thread, so the inner solve must not touch it: Solver.solve refuses with IllegalStateException,
 * runGLPK runs on a thread of its own, and the outer solve ends as if nothing had happened. Each
 * case runs in a child JVM, which a fault would crash.
 */
class NestedSolveTest {

    @ParameterizedTest
    @ValueSource(strings = {"solve", "solve-glpk-error", "runGLPK", "interrupt"})
    void theOuterSolveEndsWholeAndTheJvmLives(String inner) {
        ChildJvm.Result child = ChildJvm.run(Child.class, List.of(inner), Map.of());
        assertEquals(0, child.exitCode, child::toString);
        assertEquals("", child.stderr, child::toString);
        if (inner.equals("runGLPK")) {
            assertTrue(child.stdout.startsWith("OBJ0: -3\n"), child::toString);
            assertTrue(child.stdout.endsWith("OPTIMAL LP SOLUTION FOUND\naqui????"), child::toString);
        } else {
            assertEquals("", child.stdout, child::toString);
        }
    }

    static Model sample(String name) {
        try {
            return Model.readMps(Path.of("/usr/share/coin/Data/Sample", name + ".mps"));
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }

    /** Runs one case; exits 1 with the reason on standard error where it goes wrong. */
    public static final class Child {
        private static final String REFUSAL = "from inside another solve on the same thread";

        public static void main(String[] args) throws Exception {
            String inner = args[0];
            // Read here: reading a file asks the thread whether it was interrupted.
            Model outerModel = sample(inner.equals("interrupt") ? "p0033" : "afiro"), afiro = sample("afiro");
            List<String> problems = new ArrayList<>();
            AtomicReference<String> innerOutcome = new AtomicReference<>();
            Runnable nested = () -> innerOutcome.compareAndSet(null, nestedSolve(inner, afiro));
            Thread outer = new Thread(() -> {
                List<String> lines = new ArrayList<>();
                Options options = new Options();
                if (!inner.equals("interrupt")) options.log(line -> {
                    if (lines.isEmpty()) nested.run();
                    lines.add(line);
                });
                Solution solution = Solver.solve(outerModel, options);
                if (solution.status() != Status.OPTIMAL) problems.add("outer solve: " + solution.status());
                if (!inner.equals("interrupt") && !lines.get(lines.size() - 1).equals("OPTIMAL LP SOLUTION FOUND"))
                    problems.add("the outer log lost its end: " + lines);
                // The thread goes on solving afterwards.
                if (Solver.solve(afiro).status() != Status.OPTIMAL) problems.add("the next solve failed");
            }) {
                @Override
                public boolean isInterrupted() {
                    if (inner.equals("interrupt")) nested.run();
                    return super.isInterrupted();
                }
            };
            outer.start();
            outer.join();
            String expected = inner.equals("runGLPK") ? "ran" : "refused";
            if (!expected.equals(innerOutcome.get())) problems.add("inner " + inner + ": " + innerOutcome.get());
            if (!problems.isEmpty()) {
                System.err.println(String.join("\n", problems));
                System.exit(1);
            }
        }

        private static String nestedSolve(String inner, Model afiro) {
            try {
                switch (inner) {
                    case "runGLPK" -> {
                        kestrovan.runGLPK(new int[] {0}, new double[] {-3, -2}, new int[] {0, 0, 1, 1},
                                new int[] {0, 1, 0, 1}, new double[] {1, 1, 1, 3}, new double[] {4, 6},
                                new byte[] {1, 1}, new double[] {0, 0}, new double[] {3, Double.POSITIVE_INFINITY});
                        return "ran";
                    }
                    case "solve-glpk-error" ->
                        Solver.solve(SolverRefusalTest.assertionTrigger(), new Options().method(Method.INTERIOR));
                    default -> Solver.solve(afiro);
                }
                return "ran";
            } catch (IllegalStateException e) {
                return e.getMessage().contains(REFUSAL) ? "refused" : "refused with: " + e.getMessage();
            } catch (RuntimeException e) {
                return "threw " + e;
            }
        }
    }
}
