// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.List;

/**
 * A model's storage as plain arrays, the arrays themselves rather than copies: what a reader hands
 * a new {@link org.kestrovan.Model} (which then takes them as its own) and what a writer or the MIP
 * start check reads of one. Arrays may be longer than the counts say; a names array is null where
 * nothing has a name.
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

    /** The capacity an array of a model grows to from current to hold needed elements: half again, at least. */
    public static int newCapacity(int current, int needed) {
        if (needed < 0) throw new IllegalArgumentException("the model cannot grow beyond " + Integer.MAX_VALUE);
        long grown = Math.max(16L, current + (long) (current >> 1));
        return (int) Math.min(Integer.MAX_VALUE - 8, Math.max(grown, needed));
    }
}
