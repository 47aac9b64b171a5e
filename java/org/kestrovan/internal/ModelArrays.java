// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.Arrays;
import java.util.List;

/**
 * A model's storage as plain arrays, the arrays themselves rather than copies: what a reader hands
 * a new {@link org.kestrovan.Model} (which then takes them as its own) and what a writer, the MIP
 * start check and the solve read of one. Arrays may be longer than the counts say; a names array
 * is null where nothing has a name.
 */
public final class ModelArrays {
    public int ncols;
    public int nrows;
    public int nnz;
    public double[] colLower;
    public double[] colUpper;
    public double[] cost;
    public boolean[] integer;
    public String[] colNames;
    public double[] rowLower;
    public double[] rowUpper;
    public String[] rowNames;
    public int[] entryRow;
    public int[] entryCol;
    public double[] entryVal;
    public boolean maximize;
    public double objectiveConstant;
    public String name;
    /** What a reader did that the file did not say outright (an unmodifiable list). */
    public List<String> notes = List.of();

    /** {@return the storage of an empty model: no columns, no rows, no names, minimisation} */
    public static ModelArrays empty() {
        ModelArrays a = new ModelArrays();
        a.colLower = new double[0];
        a.colUpper = new double[0];
        a.cost = new double[0];
        a.integer = new boolean[0];
        a.rowLower = new double[0];
        a.rowUpper = new double[0];
        a.entryRow = new int[0];
        a.entryCol = new int[0];
        a.entryVal = new double[0];
        return a;
    }

    /** Makes room for needed columns (names too, where there are names). */
    public void growColumns(int needed) {
        if (needed <= colLower.length) return;
        int capacity = newCapacity(colLower.length, needed);
        colLower = Arrays.copyOf(colLower, capacity);
        colUpper = Arrays.copyOf(colUpper, capacity);
        cost = Arrays.copyOf(cost, capacity);
        integer = Arrays.copyOf(integer, capacity);
        if (colNames != null) colNames = Arrays.copyOf(colNames, capacity);
    }

    /** Makes room for needed rows (names too, where there are names). */
    public void growRows(int needed) {
        if (needed <= rowLower.length) return;
        int capacity = newCapacity(rowLower.length, needed);
        rowLower = Arrays.copyOf(rowLower, capacity);
        rowUpper = Arrays.copyOf(rowUpper, capacity);
        if (rowNames != null) rowNames = Arrays.copyOf(rowNames, capacity);
    }

    /** Makes room for needed matrix entries. */
    public void growEntries(int needed) {
        if (needed <= entryRow.length) return;
        int capacity = newCapacity(entryRow.length, needed);
        entryRow = Arrays.copyOf(entryRow, capacity);
        entryCol = Arrays.copyOf(entryCol, capacity);
        entryVal = Arrays.copyOf(entryVal, capacity);
    }

    /**
     * Sets the matrix entry at (row, column), the index telling where each position is: replaces
     * the value there, removes the entry for 0 (the last entry moving into its place), or appends
     * a new entry (none for 0).
     */
    public void setEntry(PositionIndex index, int row, int column, double value) {
        long key = PositionIndex.key(row, column);
        int k = index.get(key);
        if (k >= 0) {
            if (value != 0) {
                entryVal[k] = value;
                return;
            }
            int last = --nnz;
            index.remove(key);
            if (k != last) {
                entryRow[k] = entryRow[last];
                entryCol[k] = entryCol[last];
                entryVal[k] = entryVal[last];
                index.put(PositionIndex.key(entryRow[k], entryCol[k]), k);
            }
            return;
        }
        if (value == 0) return;
        growEntries(nnz + 1);
        entryRow[nnz] = row;
        entryCol[nnz] = column;
        entryVal[nnz] = value;
        index.put(key, nnz);
        nnz++;
    }

    /** {@return the column names as long as the count says, or null where no column has a name} */
    public String[] columnNames() {
        return colNames == null ? null : Arrays.copyOf(colNames, ncols);
    }

    /** {@return the row names as long as the count says, or null where no row has a name} */
    public String[] rowNames() {
        return rowNames == null ? null : Arrays.copyOf(rowNames, nrows);
    }

    /** The capacity an array of a model grows to from current to hold needed elements: half again, at least. */
    public static int newCapacity(int current, int needed) {
        if (needed < 0) throw new IllegalArgumentException("the model cannot grow beyond " + Integer.MAX_VALUE);
        long grown = Math.max(16L, current + (long) (current >> 1));
        return (int) Math.min(Integer.MAX_VALUE - 8, Math.max(grown, needed));
    }
}
