// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.ArrayList;
import java.util.List;

/**
 * Checks what makes a solution a solution, from the model and the solution alone: primal
 * feasibility (bounds, row activity equal to A x, activity within the row's bounds), dual
 * feasibility with GLPK's signs, complementary slackness and the dual objective equal to the
 * objective; for a solution of a model with integer columns, integrality instead of the dual
 * conditions. Each method returns the list of what is wrong, empty when all holds.
 *
 * <p>GLPK's conventions: the reduced cost of column j is d_j = c_j - sum_i a_ij y_i, where y_i
 * is the row's dual. For a minimisation a variable (column or row) whose reduced cost or dual is
 * positive sits at its lower bound and one whose value is negative at its upper bound; for a
 * maximisation the signs turn round. Complementary slackness is checked as the product of the
 * reduced cost (or dual) and the distance from that bound, which an interior point also brings
 * close to zero without sitting exactly on the bound.
 */
final class SolutionCheck {
    private final Model model;
    private final Solution solution;
    private final double tolerance;
    private final List<String> faults = new ArrayList<>();

    private SolutionCheck(Model model, Solution solution, double tolerance) {
        this.model = model;
        this.solution = solution;
        this.tolerance = tolerance;
    }

    /** Primal and dual conditions of an LP solution, each within tolerance relative to its scale. */
    static List<String> lpOptimality(Model model, Solution solution, double tolerance) {
        SolutionCheck check = new SolutionCheck(model, solution, tolerance);
        check.primal();
        check.dual();
        return check.faults;
    }

    /** Primal feasibility, integrality of the integer columns and the objective equal to c'x + constant. */
    static List<String> mipFeasibility(Model model, Solution solution, double tolerance) {
        SolutionCheck check = new SolutionCheck(model, solution, tolerance);
        check.primal();
        double[] x = solution.x();
        for (int j = 0; j < model.columnCount(); j++)
            if (model.isInteger(j) && Math.abs(x[j] - Math.rint(x[j])) > 1e-9)
                check.fault("column " + j + " is integer but x = " + x[j]);
        return check.faults;
    }

    private boolean close(double a, double b, double scale) {
        return Math.abs(a - b) <= tolerance * (1 + Math.abs(scale));
    }

    private void fault(String what) {
        if (faults.size() < 20) faults.add(what);
    }

    private void primal() {
        double[] x = solution.x();
        double[] activity = solution.rowActivity();
        double[] computed = new double[model.rowCount()];
        double[] magnitude = new double[model.rowCount()];
        for (int k = 0; k < model.entryCount(); k++) {
            double term = model.entryValue(k) * x[model.entryColumn(k)];
            computed[model.entryRow(k)] += term;
            magnitude[model.entryRow(k)] += Math.abs(term);
        }
        double objective = model.objectiveConstant(), objectiveMagnitude = Math.abs(model.objectiveConstant());
        for (int j = 0; j < model.columnCount(); j++) {
            if (!Double.isFinite(x[j])) fault("column " + j + ": x = " + x[j]);
            if (x[j] < model.columnLower(j) && !close(x[j], model.columnLower(j), model.columnLower(j)))
                fault("column " + j + ": x = " + x[j] + " below its lower bound " + model.columnLower(j));
            if (x[j] > model.columnUpper(j) && !close(x[j], model.columnUpper(j), model.columnUpper(j)))
                fault("column " + j + ": x = " + x[j] + " above its upper bound " + model.columnUpper(j));
            objective += model.cost(j) * x[j];
            objectiveMagnitude += Math.abs(model.cost(j) * x[j]);
        }
        for (int i = 0; i < model.rowCount(); i++) {
            if (!close(activity[i], computed[i], magnitude[i]))
                fault("row " + i + ": activity " + activity[i] + " but A x = " + computed[i]);
            if (activity[i] < model.rowLower(i) && !close(activity[i], model.rowLower(i), magnitude[i]))
                fault("row " + i + ": activity " + activity[i] + " below its lower bound " + model.rowLower(i));
            if (activity[i] > model.rowUpper(i) && !close(activity[i], model.rowUpper(i), magnitude[i]))
                fault("row " + i + ": activity " + activity[i] + " above its upper bound " + model.rowUpper(i));
        }
        if (!close(solution.objective(), objective, objectiveMagnitude))
            fault("objective " + solution.objective() + " but c'x + constant = " + objective);
    }

    private void dual() {
        double[] x = solution.x(), d = solution.reducedCost(), y = solution.rowDual();
        double[] activity = solution.rowActivity();
        double sense = model.isMaximize() ? -1 : 1;
        // d_j = c_j - sum_i a_ij y_i, computed here from the duals.
        double[] computed = model.costs();
        double[] magnitude = new double[model.columnCount()];
        for (int j = 0; j < model.columnCount(); j++) magnitude[j] = Math.abs(model.cost(j));
        for (int k = 0; k < model.entryCount(); k++) {
            double term = model.entryValue(k) * y[model.entryRow(k)];
            computed[model.entryColumn(k)] -= term;
            magnitude[model.entryColumn(k)] += Math.abs(term);
        }
        double dualObjective = model.objectiveConstant(), dualMagnitude = Math.abs(model.objectiveConstant());
        for (int j = 0; j < model.columnCount(); j++) {
            if (!close(d[j], computed[j], magnitude[j]))
                fault("column " + j + ": reduced cost " + d[j] + " but c - A'y = " + computed[j]);
            double bound = sideOf(sense * d[j], model.columnLower(j), model.columnUpper(j), magnitude[j],
                    "column " + j + " with reduced cost " + d[j]);
            if (Double.isNaN(bound)) continue;
            if (Math.abs(d[j] * (x[j] - bound)) > tolerance * (1 + Math.abs(bound)))
                fault("column " + j + ": reduced cost " + d[j] + " but x = " + x[j] + " is not at its bound " + bound);
            dualObjective += d[j] * bound;
            dualMagnitude += Math.abs(d[j] * bound);
        }
        for (int i = 0; i < model.rowCount(); i++) {
            double bound = sideOf(sense * y[i], model.rowLower(i), model.rowUpper(i), Math.abs(y[i]),
                    "row " + i + " with dual " + y[i]);
            if (Double.isNaN(bound)) continue;
            if (Math.abs(y[i] * (activity[i] - bound)) > tolerance * (1 + Math.abs(bound)))
                fault("row " + i + ": dual " + y[i] + " but activity " + activity[i] + " is not at its bound " + bound);
            dualObjective += y[i] * bound;
            dualMagnitude += Math.abs(y[i] * bound);
        }
        if (!close(solution.objective(), dualObjective, dualMagnitude))
            fault("objective " + solution.objective() + " but the dual objective is " + dualObjective);
    }

    /**
     * The bound a variable must sit at for its (sense-adjusted) reduced cost or dual: lower for a
     * positive one, upper for a negative one, none (NaN) for one that is zero within tolerance. A
     * nonzero value pointing at an infinite bound is a dual infeasibility.
     */
    private double sideOf(double signed, double lower, double upper, double scale, String what) {
        if (Math.abs(signed) <= tolerance * (1 + scale)) return Double.NaN;
        double bound = signed > 0 ? lower : upper;
        if (Double.isInfinite(bound)) {
            fault(what + ": dual infeasible, its bound on that side is " + bound);
            return Double.NaN;
        }
        return bound;
    }
}
