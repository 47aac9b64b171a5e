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

    public Status status() {
        return status;
    }

    /** True for {@link Status#OPTIMAL}. */
    public boolean isOptimal() {
        return status == Status.OPTIMAL;
    }

    /**
     * The objective value, objective constant included, as GLPK reports it; NaN where the status
     * gives no point ({@link Status#NO_SOLUTION}, and {@link Status#INFEASIBLE} or {@link Status#UNBOUNDED}
     * of a model with integer columns).
     */
    public double objective() {
        return objective;
    }

    /** The value of each column. */
    public double[] x() {
        return x.clone();
    }

    /** The value of one column. */
    public double x(int column) {
        return x[column];
    }

    /** The value of the column of this name. */
    public double x(String column) {
        return x[indexOf(columnNames, column, "column")];
    }

    /** The activity of each row: the sum of its entries times the columns' values. */
    public double[] rowActivity() {
        return rowActivity.clone();
    }

    /** The activity of one row. */
    public double rowActivity(int row) {
        return rowActivity[row];
    }

    /** The activity of the row of this name. */
    public double rowActivity(String row) {
        return rowActivity[indexOf(rowNames, row, "row")];
    }

    /** The dual value of the row of this name (see {@link #rowDual()}). */
    public double rowDual(String row) {
        int i = indexOf(rowNames, row, "row");
        if (rowDual == null) throw new IllegalStateException("no duals: the model was solved with integer columns");
        return rowDual[i];
    }

    /** The reduced cost of the column of this name (see {@link #reducedCost()}). */
    public double reducedCost(String column) {
        int j = indexOf(columnNames, column, "column");
        if (reducedCost == null)
            throw new IllegalStateException("no reduced costs: the model was solved with integer columns");
        return reducedCost[j];
    }

    /**
     * The dual value of each row (GLPK's sign: for a minimisation, a row at its upper bound has a
     * dual at most 0); null for a model solved with integer columns, where GLPK gives none.
     */
    public double[] rowDual() {
        return rowDual == null ? null : rowDual.clone();
    }

    /** The reduced cost of each column; null for a model solved with integer columns. */
    public double[] reducedCost() {
        return reducedCost == null ? null : reducedCost.clone();
    }

    /** True if the model was solved with integer columns (branch and bound). */
    public boolean isMip() {
        return mip;
    }

    /**
     * For a model solved with integer columns: the best bound on the objective that the search
     * proved (equal to the objective when optimal); NaN for an LP or where GLPK gave none.
     */
    public double bestBound() {
        return bestBound;
    }

    /** For a model solved with integer columns: the relative gap GLPK reports; NaN where it gave none. */
    public double gap() {
        return gap;
    }

    /** Simplex iterations, relaxations included (0 for the interior-point method). */
    public int iterations() {
        return iterations;
    }

    /** Seconds spent in the native solve, building GLPK's problem included. */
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
