// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.Arrays;

/**
 * What {@link Solver#solve} found: the status, the objective and the values of the columns and
 * rows. Arrays are indexed like the model's columns and rows and are copies: changing one changes
 * nothing else.
 */
public final class Solution {
    private final Status status;
    private final double objective;
    private final double[] x;
    private final double[] rowActivity;
    private final double[] rowDual;
    private final double[] reducedCost;
    private final boolean mip;
    private final double bestBound;
    private final double gap;
    private final int iterations;
    private final double seconds;
    private final String[] columnNames;
    private final String[] rowNames;

    Solution(Status status, double objective, double[] x, double[] rowActivity, double[] rowDual,
            double[] reducedCost, boolean mip, double bestBound, double gap, int iterations, double seconds,
            String[] columnNames, String[] rowNames) {
        this.status = status;
        this.objective = objective;
        this.x = x;
        this.rowActivity = rowActivity;
        this.rowDual = rowDual;
        this.reducedCost = reducedCost;
        this.mip = mip;
        this.bestBound = bestBound;
        this.gap = gap;
        this.iterations = iterations;
        this.seconds = seconds;
        this.columnNames = columnNames;
        this.rowNames = rowNames;
    }

    /** {@return what the solve found} */
    public Status status() {
        return status;
    }

    /** {@return true for {@link Status#OPTIMAL}} */
    public boolean isOptimal() {
        return status == Status.OPTIMAL;
    }

    /**
     * {@return the objective value, objective constant included, as GLPK reports it; NaN where the status
     * gives no point ({@link Status#NO_SOLUTION}, and {@link Status#INFEASIBLE} or {@link Status#UNBOUNDED}
     * of a model with integer columns)}
     */
    public double objective() {
        return objective;
    }

    /** {@return the value of each column} */
    public double[] x() {
        return x.clone();
    }

    /**
     * {@return the value of one column}
     *
     * @param column the column's index
     */
    public double x(int column) {
        return x[column];
    }

    /**
     * {@return the value of the column of this name}
     *
     * @param column the column's name
     * @throws IllegalArgumentException if no column has that name
     */
    public double x(String column) {
        return x[indexOf(columnNames, column, "column")];
    }

    /** {@return the activity of each row: the sum of its entries times the columns' values} */
    public double[] rowActivity() {
        return rowActivity.clone();
    }

    /**
     * {@return the dual value of each row (GLPK's sign: for a minimisation, a row at its upper bound has a
     * dual at most 0); null for a model solved with integer columns, where GLPK gives none}
     */
    public double[] rowDual() {
        return rowDual == null ? null : rowDual.clone();
    }

    /** {@return the reduced cost of each column; null for a model solved with integer columns} */
    public double[] reducedCost() {
        return reducedCost == null ? null : reducedCost.clone();
    }

    /** {@return true if the model was solved with integer columns (branch and bound)} */
    public boolean isMip() {
        return mip;
    }

    /**
     * {@return for a model solved with integer columns: the best bound on the objective that the search
     * proved (equal to the objective when optimal); NaN for an LP or where GLPK gave none}
     */
    public double bestBound() {
        return bestBound;
    }

    /** {@return for a model solved with integer columns: the relative gap GLPK reports; NaN where it gave none} */
    public double gap() {
        return gap;
    }

    /** {@return simplex iterations, relaxations included (0 for the interior-point method)} */
    public int iterations() {
        return iterations;
    }

    /** {@return seconds spent in the native solve, building GLPK's problem included} */
    public double seconds() {
        return seconds;
    }

    static int indexOf(String[] names, String name, String what) {
        if (names != null)
            for (int k = 0; k < names.length; k++)
                if (name.equals(names[k])) return k;
        throw new IllegalArgumentException("no " + what + " named '" + name + "'");
    }

    @Override
    public String toString() {
        return status + " objective " + objective + " x " + Arrays.toString(x);
    }
}
