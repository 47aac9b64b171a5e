// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.IOException;
import java.nio.file.Path;

import org.kestrovan.Model;
import org.kestrovan.Options;
import org.kestrovan.Solution;
import org.kestrovan.Solver;
import org.kestrovan.Status;

/**
 * The solver API doing what a Java program asks of it: build the model with the bulk methods,
 * solve it with the default options, read every column's value and every row's dual.
 *
 * <pre>
 * SolverBench generated ENTRIES WARMUP REPS RESULTS    kestrovan ENTRIES ITERATIONS OBJECTIVE NS...
 * SolverBench netlib FILE.mps WARMUP REPS RESULTS      netlib NAME ITERATIONS OBJECTIVE NS...
 * </pre>
 * The netlib form reads the file once and times Solver.solve alone.
 */
public final class SolverBench {
    private SolverBench() {
    }

    static double checksum;

    public static void main(String[] args) throws IOException {
        int warmup = Integer.parseInt(args[2]), reps = Integer.parseInt(args[3]);
        long[] times = new long[reps];
        Solution last = null;
        String label;
        if (args[0].equals("generated")) {
            SolverBenchModel m = new SolverBenchModel(Long.parseLong(args[1]));
            for (int r = 0; r < warmup; r++) solveGenerated(m);
            long faultsBefore = PageFaults.minor();
            for (int r = 0; r < reps; r++) {
                long start = System.nanoTime();
                last = solveGenerated(m);
                times[r] = System.nanoTime() - start;
            }
            SolverBenchModel.record(args[4], "faults-kestrovan " + m.entries() + " "
                    + (double) (PageFaults.minor() - faultsBefore) / reps);
            label = "kestrovan " + m.entries();
        } else {
            Path file = Path.of(args[1]);
            Model model = Model.readMps(file);
            for (int r = 0; r < warmup; r++) Solver.solve(model, SAME_CALLS);
            for (int r = 0; r < reps; r++) {
                long start = System.nanoTime();
                last = Solver.solve(model, SAME_CALLS);
                times[r] = System.nanoTime() - start;
            }
            label = "netlib " + file.getFileName().toString().replaceFirst("\\.mps$", "");
        }
        if (last.status() != Status.OPTIMAL) throw new IllegalStateException("not solved: " + last);
        SolverBenchModel.record(args[4], label + " " + last.iterations() + " " + String.format("%.10g", last.objective())
                + SolverBenchModel.join(times));
        System.out.println("checksum " + checksum);
    }

    // The calls the floor and GLPK for Java make: scale, advanced basis, primal simplex, no presolver.
    private static final Options SAME_CALLS = new Options().presolve(false);

    private static Solution solveGenerated(SolverBenchModel m) {
        Model model = new Model();
        model.addColumns(m.colLower, m.colUpper, m.cost);
        model.addRows(m.rowLower, m.rowUpper);
        model.setMatrix(m.entryRow, m.entryCol, m.entryVal);
        Solution s = Solver.solve(model, SAME_CALLS);
        double sum = 0;
        for (double v : s.x()) sum += v;
        for (double v : s.rowDual()) sum += v;
        checksum += sum;
        return s;
    }
}
