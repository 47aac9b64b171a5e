// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.List;
import java.util.Map;

import org.junit.jupiter.api.Test;
import org.kestrovan.internal.LpArrays;
import org.kestrovan.Model;
import org.kestrovan.Solution;
import org.kestrovan.Solver;

/**
 * Running out of native memory: a child JVM with our LD_PRELOAD library (tests/oom), whose
 * operator new fails above a limit, hands a model larger than the limit to Solver.solve and to
 * runGLPK. Each must throw OutOfMemoryError, and the next, small call in the same JVM must work.
 */
class OutOfNativeMemoryTest {
    /** 2,000,000 matrix entries: 16 MB of values alone in native memory, against a limit of 8 MB. */
    static final int ROWS = 1000, COLUMNS = 2000;
    static final String LIMIT = Integer.toString(8 << 20);

    @Test
    void bothEntriesThrowOutOfMemoryErrorAndTheNextCallWorks() {
        String shim = System.getenv("KESTROVAN_TEST_OOM_SHIM");
        assertTrue(shim != null && !shim.isEmpty(), "KESTROVAN_TEST_OOM_SHIM names the LD_PRELOAD library");
        ChildJvm.Result r = ChildJvm.run(Child.class, List.of(),
                Map.of("LD_PRELOAD", shim, "KESTROVAN_TEST_NEW_LIMIT", LIMIT));
        assertEquals(0, r.exitCode, r::toString);
        assertEquals("", r.stderr, r::toString);
        List<String> lines = Arrays.asList(r.stdout.split("\n"));
        assertTrue(lines.contains("solver: OutOfMemoryError kestrovan: out of native memory for the model"), r::toString);
        assertTrue(lines.contains("solver then: OPTIMAL 2.0"), r::toString);
        assertTrue(lines.contains("runGLPK: OutOfMemoryError kestrovan: out of native memory for the model"), r::toString);
        // The small runGLPK call's report, closed by its marker.
        assertTrue(r.stdout.contains("OPTIMAL LP SOLUTION FOUND\n" + LpCall.MARKER), r::toString);
    }

    public static final class Child {
        public static void main(String[] args) {
            int nnz = ROWS * COLUMNS;
            int[] rows = new int[nnz], cols = new int[nnz];
            double[] vals = new double[nnz];
            for (int k = 0; k < nnz; k++) {
                rows[k] = k % ROWS;
                cols[k] = k / ROWS;
                vals[k] = 1;
            }
            Model big = new Model();
            for (int j = 0; j < COLUMNS; j++) big.addColumn(0, 1, 1);
            for (int i = 0; i < ROWS; i++) big.addRow(0, 10);
            big.setMatrix(rows, cols, vals);
            try {
                Solver.solve(big);
                System.out.println("solver: no error");
            } catch (OutOfMemoryError e) {
                System.out.println("solver: OutOfMemoryError " + e.getMessage());
            }
            // min a + b, a + b >= 2: optimum 2.
            Model small = new Model();
            small.addColumn(0, 5, 1);
            small.addColumn(0, 5, 1);
            small.addRow(2, Double.POSITIVE_INFINITY);
            small.set(0, 0, 1);
            small.set(0, 1, 1);
            Solution s = Solver.solve(small);
            System.out.println("solver then: " + s.status() + " " + s.objective());

            double[] obj = new double[COLUMNS], lb = new double[COLUMNS], ub = new double[COLUMNS];
            Arrays.fill(ub, 1);
            double[] rhs = new double[ROWS];
            byte[] type = new byte[ROWS];
            Arrays.fill(rhs, 1);
            try {
                LpCall.run(new LpArrays(new int[] {0}, obj, rows, cols, vals, rhs, type, lb, ub));
                System.out.println("runGLPK: no error");
            } catch (OutOfMemoryError e) {
                System.out.println("runGLPK: OutOfMemoryError " + e.getMessage());
            }
            System.out.flush();
            LpCall.run(new LpArrays(new int[] {0}, new double[] {1, 1}, new int[] {0, 0}, new int[] {0, 1},
                    new double[] {1, 1}, new double[] {2}, new byte[] {0}, new double[] {0, 0}, new double[] {5, 5}));
        }
    }
}
