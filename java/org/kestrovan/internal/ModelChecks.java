// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.Arrays;
import java.util.function.IntFunction;

/**
 * The checks a model makes of the values that come in, with the messages the solve gives for the
 * same faults: NaN bounds, bounds no value can meet, values that must be finite, and the bulk
 * matrix forms' positions (in range, none given twice, found by one linear pass rather than by
 * hashing every entry); and of the row, column and entry numbers it is asked about.
 */
public final class ModelChecks {
    private ModelChecks() {
    }

    /**
     * {@return index} where it names one of the model's count columns, rows or entries; refused
     * otherwise, with {@code what} and its plural naming them in the message.
     */
    public static int index(int index, int count, String what, String plural) {
        if (index < 0 || index >= count)
            throw new IndexOutOfBoundsException(what + " " + index + " does not exist: the model has " + count + " "
                    + plural);
        return index;
    }

    /** Refuses a NaN bound. */
    public static void bound(String what, double value) {
        if (Double.isNaN(value)) throw new IllegalArgumentException(what + " is NaN");
    }

    /** Refuses a NaN bound of a bulk call's element; the message is made only when it is needed. */
    public static void bound(String what, int element, double value) {
        if (Double.isNaN(value)) bound(what + element, value);
    }

    /** Refuses a value that is not finite. */
    public static void finite(String what, double value) {
        if (!Double.isFinite(value)) throw new IllegalArgumentException(what + " is " + value + ": it must be finite");
    }

    /**
     * Refuses a bulk call's element that is not finite. The message is made only when it is
     * needed (made for every element, it cost more than the copying).
     */
    public static void finite(String what, int element, double value) {
        if (!Double.isFinite(value)) finite(what + element, value);
    }

    /**
     * Refuses bounds no value can meet, with the message the solve gives for them (the row or
     * column by its name where it has one, else by its index). Lower equal to upper fixes it.
     */
    public static void bounds(String what, int index, String name, double lower, double upper) {
        if (lower < upper && lower != Double.POSITIVE_INFINITY && upper != Double.NEGATIVE_INFINITY) return;
        String which = what + " " + (name != null ? name : Integer.toString(index));
        if (lower == Double.POSITIVE_INFINITY) throw new IllegalArgumentException(which + ": lower bound +inf");
        if (upper == Double.NEGATIVE_INFINITY) throw new IllegalArgumentException(which + ": upper bound -inf");
        if (lower > upper)
            throw new IllegalArgumentException(which + ": lower bound " + number(lower) + " above upper bound "
                    + number(upper));
    }

    /** Refuses NaN bounds and bounds no value can meet (see {@link #bounds}). */
    public static void range(String what, int index, String name, double lower, double upper) {
        bound("lower bound", lower);
        bound("upper bound", upper);
        bounds(what, index, name, lower, upper);
    }

    /**
     * Checks the arrays of new columns (cost null) or rows (cost null) added in one call: one
     * length, no NaN bound, bounds some value meets, finite costs; first is the new ones' first
     * index, for messages.
     */
    public static void added(String what, int first, double[] lower, double[] upper, double[] cost) {
        int n = lower.length;
        if (upper.length != n || (cost != null && cost.length != n))
            throw new IllegalArgumentException(cost != null
                    ? "addColumns: lower, upper and cost have lengths " + n + ", " + upper.length + " and "
                            + cost.length + "; they must be equal"
                    : "addRows: lower and upper have lengths " + n + " and " + upper.length + "; they must be equal");
        for (int k = 0; k < n; k++) {
            bound("lower bound of new " + what + " ", k, lower[k]);
            bound("upper bound of new " + what + " ", k, upper[k]);
            if (cost != null) finite("cost of new column ", k, cost[k]);
            bounds(what, first + k, null, lower[k], upper[k]);
        }
    }

    /** A number as the model's messages show it: whole numbers without a fraction, infinities as +inf and -inf. */
    public static String number(double value) {
        if (Double.isNaN(value)) return "NaN";
        if (Double.isInfinite(value)) return value > 0 ? "+inf" : "-inf";
        return value == Math.rint(value) && Math.abs(value) < 1e15 ? Long.toString((long) value)
                : Double.toString(value);
    }

    /**
     * Checks the triplets of a whole matrix (three arrays of one length) against the model's rows
     * and columns: positions in range, values finite, no position twice.
     *
     * @param describe the words for an entry at (row, column), from its row and column
     */
    public static void triplets(int nrows, int ncols, int[] rows, int[] columns, double[] values,
            EntryDescription describe) {
        int n = rows.length;
        if (columns.length != n || values.length != n)
            throw new IllegalArgumentException("setMatrix: rows, columns and values have lengths " + n + ", "
                    + columns.length + " and " + values.length + "; they must be equal");
        for (int k = 0; k < n; k++) {
            if (rows[k] < 0 || rows[k] >= nrows)
                throw new IndexOutOfBoundsException("setMatrix: entry " + k + " has row " + rows[k]
                        + ", outside 0.." + (nrows - 1));
            if (columns[k] < 0 || columns[k] >= ncols)
                throw new IndexOutOfBoundsException("setMatrix: entry " + k + " has column " + columns[k]
                        + ", outside 0.." + (ncols - 1));
            finite("matrix value of entry ", k, values[k]);
        }
        // The entry numbers sorted by column (counting sort), the rows seen in each column marked.
        int[] start = new int[ncols + 1];
        for (int k = 0; k < n; k++) start[columns[k] + 1]++;
        for (int j = 0; j < ncols; j++) start[j + 1] += start[j];
        int[] order = new int[n];
        int[] fill = Arrays.copyOf(start, ncols);
        for (int k = 0; k < n; k++) order[fill[columns[k]]++] = k;
        int[] seen = new int[nrows];
        for (int j = 0; j < ncols; j++) {
            for (int p = start[j]; p < start[j + 1]; p++) {
                int i = rows[order[p]];
                if (seen[i] == j + 1)
                    throw new IllegalArgumentException("setMatrix: " + describe.of(i, j) + " is given twice");
                seen[i] = j + 1;
            }
        }
    }

    /** The words for the matrix entry at (row, column) in a message. */
    public interface EntryDescription {
        String of(int row, int column);
    }

    /**
     * The matrix given column by column (see Model.setMatrixByColumns) as triplets, checked: the
     * columns' starts, the rows in range, the values finite, no row twice in one column.
     *
     * @return the entries as triplets, column by column
     */
    public static Triplets byColumns(int nrows, int ncols, int[] columnStart, int[] rowIndex, double[] values,
            EntryDescription describe) {
        if (columnStart.length != ncols + 1)
            throw new IllegalArgumentException("setMatrixByColumns: columnStart has " + columnStart.length
                    + " elements; the model has " + ncols + " columns, so it needs " + (ncols + 1));
        if (columnStart[0] != 0)
            throw new IllegalArgumentException("setMatrixByColumns: columnStart[0] is " + columnStart[0] + ", not 0");
        for (int j = 0; j < ncols; j++)
            if (columnStart[j + 1] < columnStart[j])
                throw new IllegalArgumentException("setMatrixByColumns: columnStart decreases at column " + j + " ("
                        + columnStart[j] + " then " + columnStart[j + 1] + ")");
        int n = columnStart[ncols];
        if (rowIndex.length < n || values.length < n)
            throw new IllegalArgumentException("setMatrixByColumns: the columns hold " + n + " entries but rowIndex has "
                    + rowIndex.length + " and values " + values.length);
        int[] seen = new int[nrows];
        Triplets t = new Triplets(new int[n], new int[n], new double[n]);
        for (int j = 0; j < ncols; j++) {
            for (int k = columnStart[j]; k < columnStart[j + 1]; k++) {
                int i = rowIndex[k];
                if (i < 0 || i >= nrows)
                    throw new IndexOutOfBoundsException("setMatrixByColumns: entry " + k + " has row " + i
                            + ", outside 0.." + (nrows - 1));
                finite("matrix value of entry ", k, values[k]);
                if (seen[i] == j + 1)
                    throw new IllegalArgumentException("setMatrixByColumns: " + describe.of(i, j) + " is given twice");
                seen[i] = j + 1;
                t.rows[k] = i;
                t.columns[k] = j;
                t.values[k] = values[k];
            }
        }
        return t;
    }

    /** A matrix as three arrays of one length. */
    public record Triplets(int[] rows, int[] columns, double[] values) {
    }

    /** Describes the entry at (row, column) by its numbers and the names where they are set. */
    public static String describe(int row, int column, IntFunction<String> rowName, IntFunction<String> columnName) {
        String r = rowName.apply(row), c = columnName.apply(column);
        return "the entry at row " + row + (r == null ? "" : " (" + r + ")") + ", column " + column
                + (c == null ? "" : " (" + c + ")");
    }
}
