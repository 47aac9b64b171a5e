// SPDX-License-Identifier: GPL-3.0-or-later
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

import org.apache.commons.math3.optim.MaxIter;
import org.apache.commons.math3.optim.PointValuePair;
import org.apache.commons.math3.optim.linear.LinearConstraint;
import org.apache.commons.math3.optim.linear.LinearConstraintSet;
import org.apache.commons.math3.optim.linear.LinearObjectiveFunction;
import org.apache.commons.math3.optim.linear.NonNegativeConstraint;
import org.apache.commons.math3.optim.linear.Relationship;
import org.apache.commons.math3.optim.linear.SimplexSolver;
import org.apache.commons.math3.optim.nonlinear.scalar.GoalType;
import org.kestrovan.Model;
import org.ojalgo.optimisation.Expression;
import org.ojalgo.optimisation.ExpressionsBasedModel;
import org.ojalgo.optimisation.Optimisation;
import org.ojalgo.optimisation.Variable;

/**
 * Solves one MPS file's LP (integer columns relaxed) with a pure-Java library through its own
 * API, for the command line's benchmark (bench/cli_bench.py): the model is read with kestrovan's
 * reader, handed over as the library wants it, and solved. Prints one line:
 * {@code objective seconds state}, where seconds covers building the library's model and solving,
 * and the objective includes the model's constant.
 *
 *   java -cp kestrovan.jar:ojalgo.jar:commons-math3.jar:PEER_BENCH_JAR PeerLpBench ojalgo|commons-math FILE
 */
public final class PeerLpBench {

    private PeerLpBench() {
    }

    public static void main(String[] args) throws Exception {
        Model model = Model.readMps(Paths.get(args[1]));
        long start = System.nanoTime();
        String line;
        try {
            line = args[0].equals("ojalgo") ? ojalgo(model) : commonsMath(model);
        } catch (RuntimeException | OutOfMemoryError e) {
            line = "NaN " + seconds(start) + " failed:" + e.getClass().getSimpleName();
        }
        line = line.replace("SECONDS", seconds(start));
        System.out.println(line);
    }

    private static String seconds(long start) {
        return String.format(Locale.ROOT, "%.4f", (System.nanoTime() - start) / 1e9);
    }

    private static String ojalgo(Model model) {
        ExpressionsBasedModel peer = new ExpressionsBasedModel();
        for (int j = 0; j < model.columnCount(); j++) {
            Variable v = peer.addVariable("c" + j).weight(model.cost(j));
            if (model.columnLower(j) > Double.NEGATIVE_INFINITY) v.lower(model.columnLower(j));
            if (model.columnUpper(j) < Double.POSITIVE_INFINITY) v.upper(model.columnUpper(j));
        }
        Expression[] rows = new Expression[model.rowCount()];
        for (int i = 0; i < rows.length; i++) {
            rows[i] = peer.addExpression("r" + i);
            if (model.rowLower(i) > Double.NEGATIVE_INFINITY) rows[i].lower(model.rowLower(i));
            if (model.rowUpper(i) < Double.POSITIVE_INFINITY) rows[i].upper(model.rowUpper(i));
        }
        for (int k = 0; k < model.entryCount(); k++)
            rows[model.entryRow(k)].set(model.entryColumn(k), model.entryValue(k));
        Optimisation.Result result = model.isMaximize() ? peer.maximise() : peer.minimise();
        double objective = result.getState().isFeasible() ? result.getValue() + model.objectiveConstant() : Double.NaN;
        return objective + " SECONDS " + result.getState();
    }

    private static String commonsMath(Model model) {
        int n = model.columnCount();
        List<LinearConstraint> constraints = new ArrayList<>();
        double[][] rows = new double[model.rowCount()][n];
        for (int k = 0; k < model.entryCount(); k++) rows[model.entryRow(k)][model.entryColumn(k)] = model.entryValue(k);
        for (int i = 0; i < rows.length; i++) {
            double lower = model.rowLower(i), upper = model.rowUpper(i);
            if (lower == upper) {
                constraints.add(new LinearConstraint(rows[i], Relationship.EQ, lower));
                continue;
            }
            if (lower > Double.NEGATIVE_INFINITY) constraints.add(new LinearConstraint(rows[i], Relationship.GEQ, lower));
            if (upper < Double.POSITIVE_INFINITY) constraints.add(new LinearConstraint(rows[i], Relationship.LEQ, upper));
        }
        // Commons Math knows no column bounds but x >= 0 for all: each other bound is a row.
        for (int j = 0; j < n; j++) {
            double[] unit = new double[n];
            unit[j] = 1;
            double lower = model.columnLower(j), upper = model.columnUpper(j);
            if (lower == upper) {
                constraints.add(new LinearConstraint(unit, Relationship.EQ, lower));
                continue;
            }
            if (lower > Double.NEGATIVE_INFINITY) constraints.add(new LinearConstraint(unit, Relationship.GEQ, lower));
            if (upper < Double.POSITIVE_INFINITY) constraints.add(new LinearConstraint(unit, Relationship.LEQ, upper));
        }
        PointValuePair point = new SimplexSolver().optimize(new MaxIter(1_000_000),
                new LinearObjectiveFunction(model.costs(), model.objectiveConstant()),
                new LinearConstraintSet(constraints), model.isMaximize() ? GoalType.MAXIMIZE : GoalType.MINIMIZE,
                new NonNegativeConstraint(false));
        return point.getValue() + " SECONDS OPTIMAL";
    }
}
