// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.Arrays;
import java.util.Map;

import org.kestrovan.internal.NameLookup;

/**
 * What {@link Solver#solve} found: the status, the objective and the values of the columns and
 * rows. Arrays are indexed like the model's columns and rows and are copies: changing one changes
 * nothing else.
 *
 * <p>One rule for "no value", the same for a getter of a whole array and of one entry:
 * <ul>
 * <li>a value this kind of solve never produces (duals and reduced costs of a model solved with
 * integer columns; the best bound and gap of an LP; ranging not asked for, or of a model solved
 * with integer columns or by the interior-point method; the basis of those two): {@link
 * IllegalStateException} naming why;
 * <li>a number the solve produces but has none this time (the status has no point, or no
 * optimum for duals): NaN, arrays keeping their length;
 * <li>a basis or ranging the solve produces but has none this time: null;
 * <li>an index out of range: {@link IndexOutOfBoundsException} naming the index and the count;
 * a name no row or column has: {@link IllegalArgumentException}.
 * </ul>
 * Values come only with a solution: where the status is {@link Status#OPTIMAL} or {@link
 * Status#FEASIBLE} the objective, {@link #x()} and {@link #rowActivity()} hold that point. An LP's
 * duals and reduced costs are given only at an optimum (NaN where a limit stopped the method at a
 * feasible point, whose duals are no dual solution). {@link #bestBound()} and {@link #gap()} are
 * GLPK's own at the end of the search.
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
    private final NameLookup columnNames;
    private final NameLookup rowNames;
    private final long nodes;
    private final Basis basis;
    private final Ranging ranging;
    private final String noBasis;
    private final String noRanging;
    // The settings the solve ran with (see settings()), set by Solver before the solution is
    // handed out; never changed after.
    private Map<String, Object> settings = Map.of();

    // A solution made by hand (the checks of solutions are tested on such): a basis and ranging as
    // a simplex solve gives them, none for a model with integer columns.
    Solution(Status status, double objective, double[] x, double[] rowActivity, double[] rowDual,
            double[] reducedCost, boolean mip, double bestBound, double gap, int iterations, double seconds,
            String[] columnNames, String[] rowNames, long nodes, Basis basis, Ranging ranging) {
        this(status, objective, x, rowActivity, rowDual, reducedCost, mip, bestBound, gap, iterations, seconds,
                columnNames, rowNames, nodes, basis, ranging,
                mip ? "a model solved with integer columns has no basis" : null,
                mip ? "a model solved with integer columns has no ranging" : null);
    }

    // noBasis and noRanging say why this kind of solve gives no basis or no ranging; null where it gives them.
    Solution(Status status, double objective, double[] x, double[] rowActivity, double[] rowDual,
            double[] reducedCost, boolean mip, double bestBound, double gap, int iterations, double seconds,
            String[] columnNames, String[] rowNames, long nodes, Basis basis, Ranging ranging, String noBasis,
            String noRanging) {
        this.noBasis = noBasis;
        this.noRanging = noRanging;
        this.basis = basis;
        this.ranging = ranging;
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
        this.columnNames = new NameLookup(columnNames, "column");
        this.rowNames = new NameLookup(rowNames, "row");
        this.nodes = nodes;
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
     * {@return the objective value, objective constant included, as GLPK reports it, where the status is
     * {@link Status#OPTIMAL} or {@link Status#FEASIBLE}; NaN for every other status}
     */
    public double objective() {
        return objective;
    }

    /** {@return the value of each column; all NaN where there is no solution} */
    public double[] x() {
        return x.clone();
    }

    /**
     * {@return the value of one column; NaN where there is no solution}
     *
     * @param column the column's index
     * @throws IndexOutOfBoundsException if the model has no such column
     */
    public double x(int column) {
        return x[checkColumn(column)];
    }

    /**
     * {@return the value of the column of this name; NaN where there is no solution}
     *
     * @param column the column's name
     * @throws IllegalArgumentException if no column has that name
     */
    public double x(String column) {
        return x[columnNames.indexOf(column)];
    }

    /**
     * {@return the activity of each row: the sum of its entries times the columns' values; all NaN
     * where there is no solution}
     */
    public double[] rowActivity() {
        return rowActivity.clone();
    }

    /**
     * The activity of one row.
     *
     * @param row the row's index
     * @return its activity; NaN where there is no solution
     * @throws IndexOutOfBoundsException if the model has no such row
     */
    public double rowActivity(int row) {
        return rowActivity[checkRow(row)];
    }

    /**
     * The activity of the row of this name.
     *
     * @param row the row's name
     * @return its activity; NaN where there is no solution
     * @throws IllegalArgumentException if no row has that name
     */
    public double rowActivity(String row) {
        return rowActivity[rowNames.indexOf(row)];
    }

    /**
     * {@return the dual value of each row (GLPK's sign: for a minimisation, a row at its upper bound
     * has a dual at most 0) at an optimum; all NaN for any other status}
     *
     * @throws IllegalStateException if the model was solved with integer columns, where GLPK gives no duals
     */
    public double[] rowDual() {
        return duals().clone();
    }

    /**
     * The dual value of one row (see {@link #rowDual()}).
     *
     * @param row the row's index
     * @return its dual value; NaN where there is no optimum
     * @throws IndexOutOfBoundsException if the model has no such row
     * @throws IllegalStateException     if the model was solved with integer columns
     */
    public double rowDual(int row) {
        return duals()[checkRow(row)];
    }

    /**
     * The dual value of the row of this name (see {@link #rowDual()}).
     *
     * @param row the row's name
     * @return its dual value; NaN where there is no optimum
     * @throws IllegalArgumentException if no row has that name
     * @throws IllegalStateException    if the model was solved with integer columns
     */
    public double rowDual(String row) {
        return duals()[rowNames.indexOf(row)];
    }

    /**
     * {@return the reduced cost of each column at an optimum; all NaN for any other status}
     *
     * @throws IllegalStateException if the model was solved with integer columns, where GLPK gives none
     */
    public double[] reducedCost() {
        return reducedCosts().clone();
    }

    /**
     * The reduced cost of one column (see {@link #reducedCost()}).
     *
     * @param column the column's index
     * @return its reduced cost; NaN where there is no optimum
     * @throws IndexOutOfBoundsException if the model has no such column
     * @throws IllegalStateException     if the model was solved with integer columns
     */
    public double reducedCost(int column) {
        return reducedCosts()[checkColumn(column)];
    }

    /**
     * The reduced cost of the column of this name (see {@link #reducedCost()}).
     *
     * @param column the column's name
     * @return its reduced cost; NaN where there is no optimum
     * @throws IllegalArgumentException if no column has that name
     * @throws IllegalStateException    if the model was solved with integer columns
     */
    public double reducedCost(String column) {
        return reducedCosts()[columnNames.indexOf(column)];
    }

    /** {@return true if the model was solved with integer columns (branch and bound)} */
    public boolean isMip() {
        return mip;
    }

    /**
     * {@return for a model solved with integer columns: the best bound on the objective that the search
     * proved, as GLPK has it when the search ends (the bound of its best open node; equal to the
     * objective when the search ended with every node done). It stays where a limit stopped the
     * search before an integer point was found ({@link Status#NO_SOLUTION}), since the bound holds
     * all the same. NaN for an infeasible or unbounded model, and where the search never started
     * (the presolver or the relaxation decided first, or a limit stopped the relaxation)}
     *
     * @throws IllegalStateException for an LP, which has no search and so no bound
     */
    public double bestBound() {
        if (!mip) throw new IllegalStateException("no best bound: the model was solved as an LP");
        return bestBound;
    }

    /**
     * {@return for a model solved with integer columns and an integer point: GLPK's relative gap at
     * the end of the search, |objective - bestBound| / |objective| (0 when every node was done). A
     * solution {@link Status#OPTIMAL} by {@link Options#mipGap} has a gap at most that. NaN wherever
     * there is no integer point}
     *
     * @throws IllegalStateException for an LP, which has no search and so no gap
     */
    public double gap() {
        if (!mip) throw new IllegalStateException("no gap: the model was solved as an LP");
        return gap;
    }

    /** {@return simplex iterations, relaxations included (0 for the interior-point method)} */
    public int iterations() {
        return iterations;
    }

    /**
     * {@return for a model solved with integer columns: the nodes (subproblems) branch and bound
     * made, the root included, as GLPK counts them (glpsol's last progress line ends with it once
     * the search is done); where a limit or the incumbent consumer stopped the search, the nodes
     * made until then. 0 for an LP, and where the search never started (GLPK's presolver or the
     * relaxation decided first)}
     */
    public long nodes() {
        return nodes;
    }

    /** {@return seconds spent in the native solve, building GLPK's problem included} */
    public double seconds() {
        return seconds;
    }

    /**
     * {@return the basis the simplex method ended on, for a model solved as an LP by the simplex
     * method (the default method, {@link Method#DUAL_SIMPLEX}, or a relaxation with {@link
     * Options#relaxIntegers}), to start a later solve from with {@link Options#warmStart}; at an
     * optimum it is an optimal basis. It is given for every status, also where a limit stopped the
     * method (the basis it had reached), except where a solve with GLPK's presolver was stopped by a
     * limit: GLPK gives the model's basis back only with an optimum. Where the presolver finds the
     * model infeasible or unbounded, or its point breaks the model, the model is solved again
     * without it, and the basis is that solve's, {@link Status#INFEASIBLE} and
     * {@link Status#UNBOUNDED} included. Null for a point refused as {@link Status#UNDEFINED} and
     * where a limit stopped the presolved solve}
     *
     * @throws IllegalStateException for a model solved with integer columns or by the interior-point
     *                               method, which ends on no basis
     */
    public Basis basis() {
        if (noBasis != null) throw new IllegalStateException(noBasis);
        return basis;
    }

    /**
     * {@return the sensitivity ranging of an optimal LP solved by the simplex method, where {@link
     * Options#ranging} asked for it; null where the status is not {@link Status#OPTIMAL}}
     *
     * @throws IllegalStateException where {@link Options#ranging} did not ask for it, for a model
     *                               solved with integer columns and for the interior-point method,
     *                               where GLPK has no ranging to give
     */
    public Ranging ranging() {
        if (noRanging != null) throw new IllegalStateException(noRanging);
        return ranging;
    }

    private double[] duals() {
        if (rowDual == null) throw new IllegalStateException("no duals: the model was solved with integer columns");
        return rowDual;
    }

    private double[] reducedCosts() {
        if (reducedCost == null)
            throw new IllegalStateException("no reduced costs: the model was solved with integer columns");
        return reducedCost;
    }

    private int checkColumn(int column) {
        if (column < 0 || column >= x.length)
            throw new IndexOutOfBoundsException("column " + column + " does not exist: the model has " + x.length
                    + " columns");
        return column;
    }

    private int checkRow(int row) {
        if (row < 0 || row >= rowActivity.length)
            throw new IndexOutOfBoundsException("row " + row + " does not exist: the model has " + rowActivity.length
                    + " rows");
        return row;
    }

    /**
     * The settings this solution was found with, as they were used, in the command line's names and
     * in this order: "method", "presolve" (whether GLPK's LP presolver ran), then for a model
     * solved with integer columns "mipPresolve" (whether GLPK's MIP presolver ran: a MIP start, a
     * starting basis or an iteration limit leaves it out), "cuts" (a list of {@link Cut#label()}),
     * "branching" and "backtracking" (their labels), "rounding", "feasibilityPump",
     * "proximitySearch" (seconds, 0 for off); then "pricing", "ratioTest", "primalTolerance",
     * "dualTolerance" and "pivotTolerance" of the simplex method; for a solution of {@link
     * Solver#race}, "raced" (how many settings raced) and "winner" (the index of the one given).
     * Values are strings, booleans, numbers or a list of strings.
     *
     * @return the settings, unmodifiable
     */
    public Map<String, Object> settings() {
        return settings;
    }

    Solution withSettings(Map<String, Object> used) {
        this.settings = java.util.Collections.unmodifiableMap(used);
        return this;
    }

    // The same solution with another best bound and gap, and the given seconds (a race's).
    Solution withBound(double bound, double newGap, double newSeconds) {
        return new Solution(this, bound, newGap, newSeconds);
    }

    private Solution(Solution s, double bestBound, double gap, double seconds) {
        status = s.status;
        objective = s.objective;
        x = s.x;
        rowActivity = s.rowActivity;
        rowDual = s.rowDual;
        reducedCost = s.reducedCost;
        mip = s.mip;
        this.bestBound = bestBound;
        this.gap = gap;
        iterations = s.iterations;
        this.seconds = seconds;
        columnNames = s.columnNames;
        rowNames = s.rowNames;
        nodes = s.nodes;
        basis = s.basis;
        ranging = s.ranging;
        noBasis = s.noBasis;
        noRanging = s.noRanging;
        settings = s.settings;
    }

    @Override
    public String toString() {
        return status + " objective " + objective + " x " + Arrays.toString(x);
    }
}
