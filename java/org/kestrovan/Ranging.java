// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.Objects;

import org.kestrovan.internal.NameLookup;

/**
 * The sensitivity ranging of an optimal LP: how far each cost and each bound may move while the
 * optimal basis stays optimal, as GLPK computes it; {@code glpsol --ranges} reports the same
 * numbers (its "Activity range", "Obj coef range" and "Obj value at break point" columns). Asked
 * for with {@link Options#ranging}, given by {@link Solution#ranging()}. Every value is for the
 * model as it was solved; objectives include the objective constant.
 *
 * <p>{@link #costRange}: the costs of a column at which the basis stays optimal, the others kept.
 * Inside it the optimal point stays the same and the objective moves linearly with the cost; the
 * range's objectives are those at its ends. A column at a bound ({@link Basis.Status#AT_LOWER} or
 * {@link Basis.Status#AT_UPPER}) may have its cost move without end in the direction that keeps it
 * there; a basic column's range is where no reduced cost changes sign.
 *
 * <p>{@link #columnActivityRange} and {@link #rowActivityRange} mean different things for non-basic
 * and basic rows and columns, as in GLPK:
 * <ul>
 * <li>non-basic (at a bound): the values the bound it is at may take while the basis stays
 * optimal (GLPK's {@code glp_analyze_bound}), with the objective at each end: moving a row's
 * right-hand side or a column's active bound inside it changes the objective by the dual value
 * (reduced cost) times the change;</li>
 * <li>basic: the values it takes in the bases GLPK moves to when its cost passes either end of its
 * cost range (GLPK's {@code glp_analyze_coef}, which leaves its own bounds out of that step), each
 * with the objective at that end of the cost range. The two values are sorted ascending, each
 * keeping its objective: {@link Range#lower()} is the smaller value, whichever end of the cost
 * range it belongs to, so the value at the cost range's lower end may well be
 * {@link Range#upper()} (and its objective {@link Range#objectiveAtUpper()}). A row has no cost of
 * its own: for a basic row GLPK ranges the cost 0 of its activity.</li>
 * </ul>
 */
public final class Ranging {
    private final double[] values;
    private final int rows;
    private final int columns;
    private final NameLookup columnNames;
    private final NameLookup rowNames;

    Ranging(double[] values, int rows, int columns, String[] columnNames, String[] rowNames) {
        this.values = values;
        this.rows = rows;
        this.columns = columns;
        this.columnNames = new NameLookup(columnNames, "column");
        this.rowNames = new NameLookup(rowNames, "row");
    }

    /**
     * {@return the costs of the column at which the optimal basis stays optimal, with the
     * objective at each end}
     *
     * @param column the column's index
     * @throws IndexOutOfBoundsException if there is no such column
     */
    public Range costRange(int column) {
        Objects.checkIndex(column, columns);
        int k = (rows + column) * Solver.RANGING_STRIDE;
        return new Range(values[k + Solver.RANGING_COST_LOWER], values[k + Solver.RANGING_COST_UPPER],
                values[k + Solver.RANGING_OBJECTIVE_AT_COST_LOWER], values[k + Solver.RANGING_OBJECTIVE_AT_COST_UPPER]);
    }

    /**
     * {@return the cost range of the column of this name (see {@link #costRange(int)})}
     *
     * @param column the column's name
     * @throws IllegalArgumentException if no column has that name
     */
    public Range costRange(String column) {
        return costRange(columnNames.indexOf(column));
    }

    /**
     * {@return the activity range of the column (see the class comment)}
     *
     * @param column the column's index
     * @throws IndexOutOfBoundsException if there is no such column
     */
    public Range columnActivityRange(int column) {
        Objects.checkIndex(column, columns);
        return activity(rows + column);
    }

    /**
     * {@return the activity range of the column of this name (see the class comment)}
     *
     * @param column the column's name
     * @throws IllegalArgumentException if no column has that name
     */
    public Range columnActivityRange(String column) {
        return columnActivityRange(columnNames.indexOf(column));
    }

    /**
     * {@return the activity range of the row (see the class comment)}
     *
     * @param row the row's index
     * @throws IndexOutOfBoundsException if there is no such row
     */
    public Range rowActivityRange(int row) {
        Objects.checkIndex(row, rows);
        return activity(row);
    }

    /**
     * {@return the activity range of the row of this name (see the class comment)}
     *
     * @param row the row's name
     * @throws IllegalArgumentException if no row has that name
     */
    public Range rowActivityRange(String row) {
        return rowActivityRange(rowNames.indexOf(row));
    }

    private Range activity(int variable) {
        int k = variable * Solver.RANGING_STRIDE;
        return new Range(values[k + Solver.RANGING_ACTIVITY_LOWER], values[k + Solver.RANGING_ACTIVITY_UPPER],
                values[k + Solver.RANGING_OBJECTIVE_AT_ACTIVITY_LOWER],
                values[k + Solver.RANGING_OBJECTIVE_AT_ACTIVITY_UPPER]);
    }

    @Override
    public String toString() {
        return "Ranging[" + rows + " rows, " + columns + " columns]";
    }
}
