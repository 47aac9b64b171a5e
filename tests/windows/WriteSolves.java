// SPDX-License-Identifier: GPL-3.0-or-later
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.kestrovan.Backtracking;
import org.kestrovan.Basis;
import org.kestrovan.Branching;
import org.kestrovan.Method;
import org.kestrovan.Model;
import org.kestrovan.Options;
import org.kestrovan.Pricing;
import org.kestrovan.RatioTest;
import org.kestrovan.Solver;

/**
 * Records the solver calls that the JNI test host (tests/windows/jni_host.cpp) replays against
 * each platform's solver library, one file per call, and their names, in the order they are to be
 * run, into solves.list:
 *
 * <pre>  java -Dkestrovan.solver.library=libkestrovan_solver_recorder.so WriteSolves OUT_DIR MPS_SAMPLE_DIR</pre>
 *
 * <p>Each model is solved through {@link Solver#solve}, with the recorder in place of the solver
 * library: the recorder writes the arguments the Java side hands the native method, so the host
 * replays the very call a JVM makes.
 */
public final class WriteSolves {
    public static void main(String[] args) throws Exception {
        Path out = Path.of(args[0]);
        Path samples = Path.of(args[1]);
        Files.createDirectories(out);
        // netlib's LPs with the default options (the primal simplex method), other methods, a model
        // with integer columns (branch and bound, no duals; and with the search's and the simplex
        // method's settings away from GLPK's defaults), the log handed to a consumer, ranging,
        // and a start from a basis (a "-warm" call starts from the slack basis: every row basic).
        Object[][] solves = {
            {"afiro", "afiro.mps", new Options()},
            {"brandy", "brandy.mps", new Options()},
            {"e226", "e226.mps", new Options()},
            {"finnis", "finnis.mps", new Options()},
            {"e226-dual", "e226.mps", new Options().method(Method.DUAL_SIMPLEX)},
            {"afiro-interior", "afiro.mps", new Options().method(Method.INTERIOR)},
            {"p0033-mip", "p0033.mps", new Options()},
            {"p0033-search", "p0033.mps", new Options().allCuts().branching(Branching.PSEUDOCOST)
                    .backtracking(Backtracking.DEPTH_FIRST).feasibilityPump(true).mipPresolve(false)
                    .pricing(Pricing.TEXTBOOK).ratioTest(RatioTest.TEXTBOOK).primalTolerance(1e-6)},
            {"finnis-log", "finnis.mps", new Options().log(line -> { })},
            {"afiro-ranging", "afiro.mps", new Options().ranging(true)},
            {"e226-ranging", "e226.mps", new Options().ranging(true)},
            {"brandy-warm", "brandy.mps", new Options().method(Method.DUAL_SIMPLEX)},
        };
        List<String> files = new ArrayList<>();
        for (int i = 0; i < solves.length; i++) {
            String file = String.format("%02d-%s.solve", i + 1, solves[i][0]);
            System.setProperty("kestrovan.record.file", out.resolve(file).toString());
            Model model = Model.readMps(samples.resolve((String) solves[i][1]));
            Options options = (Options) solves[i][2];
            if (((String) solves[i][0]).endsWith("-warm")) options.warmStart(slackBasis(model));
            Solver.solve(model, options);
            files.add(file);
        }
        Files.write(out.resolve("solves.list"), files);
    }

    /** Every row basic, every column at its lower bound: a basis of any model. */
    private static Basis slackBasis(Model model) {
        Basis.Status[] rows = new Basis.Status[model.rowCount()];
        Basis.Status[] columns = new Basis.Status[model.columnCount()];
        Arrays.fill(rows, Basis.Status.BASIC);
        Arrays.fill(columns, Basis.Status.AT_LOWER);
        return Basis.of(rows, columns);
    }
}
