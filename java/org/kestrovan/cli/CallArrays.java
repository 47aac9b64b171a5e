// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.util.List;

import org.kestrovan.internal.LpArrays;
import org.kestrovan.Model;

/**
 * Turns a {@link Model} into the nine arrays of {@code kestrovan.runGLPK}, for the command line's
 * default mode.
 *
 * <p>The call minimises and knows two kinds of row: equal to its right-hand side (type 0) or at
 * most it (type 1). So the costs are negated for a maximisation; a row with equal sides is an
 * equality; a row with only an upper side is bounded above by it; a row with only a lower side
 * becomes its negation bounded above by the negated lower side; a row with both sides (a range)
 * becomes two rows in a row, bounded above by the upper side, then its negation bounded above by
 * the negated lower side; a row with neither side stays one row bounded above by +infinity.
 * Columns keep their bounds; integer columns are taken as continuous (the LP relaxation). The
 * objective constant is not part of the arrays.
 */
public final class CallArrays {

    private CallArrays() {
    }

    /**
     * The nine arrays for the model; the method selector goes into element 0 of the first. Adds to
     * notes, one line each, what the arrays leave out of the model: the reader's own notes, then
     * integer columns taken as continuous.
     */
    public static LpArrays from(Model model, int selector, List<String> notes) {
        notes.addAll(model.notes());
        int n = model.columnCount();
        int m = model.rowCount();
        double[] rowLower = model.rowLowers();
        double[] rowUpper = model.rowUppers();

        // For each model row, the first of its rows in the arrays and whether it has an upper row
        // and a negated lower row.
        int[] first = new int[m];
        byte[] parts = new byte[m];
        int rows = 0;
        for (int i = 0; i < m; i++) {
            first[i] = rows;
            if (rowLower[i] == rowUpper[i]) {
                parts[i] = EQUAL;
                rows++;
                continue;
            }
            boolean upper = rowUpper[i] < Double.POSITIVE_INFINITY;
            boolean lower = rowLower[i] > Double.NEGATIVE_INFINITY;
            if (!upper && !lower) upper = true;
            parts[i] = (byte) ((upper ? UPPER : 0) | (lower ? LOWER : 0));
            rows += (upper ? 1 : 0) + (lower ? 1 : 0);
        }
        double[] rhs = new double[rows];
        byte[] type = new byte[rows];
        for (int i = 0; i < m; i++) {
            int r = first[i];
            if (parts[i] == EQUAL) {
                rhs[r] = rowLower[i];
                type[r] = 0;
                continue;
            }
            if ((parts[i] & UPPER) != 0) {
                rhs[r] = rowUpper[i];
                type[r++] = 1;
            }
            if ((parts[i] & LOWER) != 0) {
                rhs[r] = negate(rowLower[i]);
                type[r] = 1;
            }
        }

        int[] entryRow = model.entryRows();
        int[] entryColumn = model.entryColumns();
        double[] entryValue = model.entryValues();
        int entries = 0;
        for (int k = 0; k < entryRow.length; k++) entries += parts[entryRow[k]] == (UPPER | LOWER) ? 2 : 1;
        int[] ai = new int[entries];
        int[] aj = new int[entries];
        double[] amatrix = new double[entries];
        int out = 0;
        for (int k = 0; k < entryRow.length; k++) {
            int i = entryRow[k];
            int r = first[i];
            if (parts[i] == EQUAL || (parts[i] & UPPER) != 0) {
                ai[out] = r++;
                aj[out] = entryColumn[k];
                amatrix[out++] = entryValue[k];
            }
            if ((parts[i] & LOWER) != 0) {
                ai[out] = r;
                aj[out] = entryColumn[k];
                amatrix[out++] = negate(entryValue[k]);
            }
        }

        double[] obj = model.costs();
        if (model.isMaximize()) for (int j = 0; j < n; j++) obj[j] = negate(obj[j]);
        int integers = model.integerCount();
        if (integers > 0)
            notes.add(integers + (integers == 1 ? " integer column is" : " integer columns are")
                    + " taken as continuous: this mode solves the LP relaxation (use solve for the integer optimum)");
        return new LpArrays(new int[] {selector}, obj, ai, aj, amatrix, rhs, type, model.columnLowers(),
                model.columnUppers());
    }

    /**
     * Why the call would refuse the arrays of this model, in the model's own names, or null if it
     * takes them. The call checks its arrays by position (lb[3], rhs[7]); a model read from MPS
     * is better told by the names in the file, so the command line asks this first. What the MPS
     * reader lets through and the call refuses: a column whose lower bound is +inf or upper
     * bound is -inf, and a row whose upper side is -inf or lower side +inf (both become a
     * right-hand side of -inf on a row bounded above).
     */
    public static String refusal(Model model) {
        for (int j = 0; j < model.columnCount(); j++) {
            if (model.columnLower(j) == Double.POSITIVE_INFINITY)
                return "column " + name(model.columnName(j), j) + ": lower bound +inf (no value can meet it)";
            if (model.columnUpper(j) == Double.NEGATIVE_INFINITY)
                return "column " + name(model.columnName(j), j) + ": upper bound -inf (no value can meet it)";
        }
        for (int i = 0; i < model.rowCount(); i++) {
            if (model.rowUpper(i) == Double.NEGATIVE_INFINITY)
                return "row " + name(model.rowName(i), i) + ": upper bound -inf (no activity can meet it)";
            if (model.rowLower(i) == Double.POSITIVE_INFINITY)
                return "row " + name(model.rowName(i), i) + ": lower bound +inf (no activity can meet it)";
        }
        return null;
    }

    private static String name(String name, int index) {
        return name != null ? name : Integer.toString(index);
    }

    private static final byte EQUAL = 4;
    private static final byte UPPER = 1;
    private static final byte LOWER = 2;

    // Negation that never makes -0, so the echo shows 0 where the model has 0.
    private static double negate(double value) {
        return value == 0 ? 0.0 : -value;
    }
}
