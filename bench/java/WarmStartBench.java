// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.Locale;

import org.kestrovan.Basis;
import org.kestrovan.Model;
import org.kestrovan.Options;
import org.kestrovan.Solution;
import org.kestrovan.Solver;
import org.kestrovan.Status;

/**
 * The loop a warm start is for: a model re-solved after each of a series of cost changes, from
 * scratch (the default options) and from the basis of the solve before (Options.warmStart), the
 * same series of models for both. Each change multiplies the cost of a column drawn from a fixed
 * seed, among the columns with a cost, by a factor between 0.5 and 1.5. Also a solve with the
 * ranging asked for against one without.
 *
 * <pre>
 * WarmStartBench FILE.mps CHANGES RESULTS
 *   appends "loop NAME CHANGES COLD_NS WARM_NS COLD_ITERATIONS WARM_ITERATIONS"
 *   and     "ranging NAME PLAIN_NS RANGING_NS" (medians of 21 solves)
 * </pre>
 * Both loops run once before they are timed, so that the JIT has compiled the Java side; each
 * re-solve's objective is checked against the other loop's, within 1e-7 relative: GLPK's presolver
 * (on in the cold loop) gives its optimum back to about that (brandy's 40th model: 427.125619881
 * presolved, 427.125612863 warm, without the presolver, and by the dual simplex method).
 */
public final class WarmStartBench {
    private WarmStartBench() {
    }

    record Loop(long nanos, long iterations, double[] objectives) {
    }

    static Loop run(Path file, int changes, boolean warm) throws IOException {
        Model model = Model.readMps(file);
        int[] priced = java.util.stream.IntStream.range(0, model.columnCount()).filter(j -> model.cost(j) != 0)
                .toArray();
        SplitMix64 random = new SplitMix64(20261212);
        double[] objectives = new double[changes];
        Basis basis = Solver.solve(model).basis();
        long iterations = 0, start = System.nanoTime();
        for (int k = 0; k < changes; k++) {
            int j = priced[random.below(priced.length)];
            model.setCost(j, model.cost(j) * (0.5 + random.below(1001) / 1000.0));
            Solution s = Solver.solve(model, warm ? new Options().warmStart(basis) : new Options());
            if (s.status() != Status.OPTIMAL) throw new IllegalStateException(file + ": change " + k + " " + s.status());
            basis = s.basis();
            iterations += s.iterations();
            objectives[k] = s.objective();
        }
        return new Loop(System.nanoTime() - start, iterations, objectives);
    }

    static long medianSolve(Model model, Options options) {
        long[] times = new long[21];
        for (int r = 0; r < times.length; r++) {
            long start = System.nanoTime();
            Solver.solve(model, options);
            times[r] = System.nanoTime() - start;
        }
        java.util.Arrays.sort(times);
        return times[times.length / 2];
    }

    public static void main(String[] args) throws IOException {
        Path file = Path.of(args[0]);
        int changes = Integer.parseInt(args[1]);
        String name = file.getFileName().toString().replaceFirst("\\.mps$", "");
        run(file, changes, false);
        run(file, changes, true);
        Loop cold = run(file, changes, false), warm = run(file, changes, true);
        for (int k = 0; k < changes; k++)
            if (Math.abs(cold.objectives()[k] - warm.objectives()[k]) > 1e-7 * Math.max(1, Math.abs(cold.objectives()[k])))
                throw new IllegalStateException(name + ": change " + k + ": cold " + cold.objectives()[k] + ", warm "
                        + warm.objectives()[k]);
        Model model = Model.readMps(file);
        medianSolve(model, new Options().ranging(true));
        long plain = medianSolve(model, new Options()), ranged = medianSolve(model, new Options().ranging(true));
        String lines = String.format(Locale.ROOT, "loop %s %d %d %d %d %d%nranging %s %d %d%n", name, changes,
                cold.nanos(), warm.nanos(), cold.iterations(), warm.iterations(), name, plain, ranged);
        System.out.print(lines);
        Files.writeString(Path.of(args[2]), lines, StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    }
}
