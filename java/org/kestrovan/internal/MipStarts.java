// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import org.kestrovan.Model;

/**
 * Checks a MIP start ({@link org.kestrovan.Options#mipStart}) against the model before it is handed to GLPK,
 * which takes the point as it is and would keep an infeasible one as its incumbent. The point
 * needs one finite value per column; each integer column within {@link #INTEGRALITY} of a whole
 * number (the whole number is what GLPK gets); each column within its bounds, where a bound b may
 * be missed by at most {@code FEASIBILITY * (1 + |b|)}; and each row's activity within its range,
 * where a bound may be missed by at most {@code FEASIBILITY * (1 + sum of |a_ij x_j|)}, the row's
 * scale. These are GLPK's own measures (its glp_check_kkt) with its feasibility tolerance, the
 * ones the native side checks every solution with: a start taken here is never the reason a
 * solution is refused there.
 */
public final class MipStarts {
    /** How far an integer column's value may miss a whole number. */
    static final double INTEGRALITY = 1e-6;
    /** GLPK's primal feasibility tolerance (tol_bnd), relative to 1 + |b| or to 1 + the row's scale. */
    static final double FEASIBILITY = 1e-7;

    private MipStarts() {
    }

    /**
     * {@return the point to hand to GLPK: the start with its integer columns rounded}
     *
     * @throws IllegalArgumentException where the start does not fit the model, naming the column
     *                                  or row, its value and the bound it misses
     */
    public static double[] check(Model model, double[] start) {
        int n = model.columnCount(), m = model.rowCount();
        ModelArrays a = ApiAccess.api().storage().apply(model);
        if (start.length != n)
            throw new IllegalArgumentException("MIP start: it has " + start.length + " values but the model has " + n
                    + " columns");
        double[] x = start.clone();
        double[] lower = a.colLower, upper = a.colUpper;
        boolean[] integer = a.integer;
        String[] columnNames = a.colNames, rowNames = a.rowNames;
        for (int j = 0; j < n; j++) {
            double value = x[j];
            if (!Double.isFinite(value))
                throw new IllegalArgumentException("MIP start: " + name("column", columnNames, j) + " has value " + value);
            if (integer[j]) {
                double whole = Math.rint(value);
                if (Math.abs(value - whole) > INTEGRALITY)
                    throw new IllegalArgumentException("MIP start: integer " + name("column", columnNames, j)
                            + " has value " + value + ", which is not a whole number");
                x[j] = whole + 0.0;  // -0.0 (from a value just below 0) as 0
            }
            checkRange("column", columnNames, j, "value", x[j], lower[j], upper[j], Double.NaN);
        }
        double[] activity = new double[m], scale = new double[m];
        int[] entryRow = a.entryRow, entryColumn = a.entryCol;
        double[] entryValue = a.entryVal;
        for (int k = 0, count = model.entryCount(); k < count; k++) {
            double term = entryValue[k] * x[entryColumn[k]];
            activity[entryRow[k]] += term;
            scale[entryRow[k]] += Math.abs(term);
        }
        double[] rowLower = a.rowLower, rowUpper = a.rowUpper;
        for (int i = 0; i < m; i++)
            checkRange("row", rowNames, i, "activity", activity[i], rowLower[i], rowUpper[i], scale[i]);
        return x;
    }

    /**
     * Refuses a value beyond its bounds by more than GLPK allows: a column's bound b by
     * FEASIBILITY * (1 + |b|) (rowScale NaN), a row's bounds by FEASIBILITY * (1 + rowScale).
     */
    private static void checkRange(String what, String[] names, int index, String quantity, double value, double lower,
            double upper, double rowScale) {
        boolean row = !Double.isNaN(rowScale);
        if (value < lower - FEASIBILITY * (1 + (row ? rowScale : Math.abs(lower))))
            throw refused(what, names, index, quantity, value, "below its lower bound", lower);
        if (value > upper + FEASIBILITY * (1 + (row ? rowScale : Math.abs(upper))))
            throw refused(what, names, index, quantity, value, "above its upper bound", upper);
    }

    private static IllegalArgumentException refused(String what, String[] names, int index, String quantity,
            double value, String where, double bound) {
        // A bound of -0.0 reads as 0.
        return new IllegalArgumentException("MIP start: " + name(what, names, index) + " has " + quantity + " "
                + (value + 0.0) + ", " + where + " " + (bound + 0.0));
    }

    /** "column NAME (index J)" where the column has a name, "column J" otherwise. */
    private static String name(String what, String[] names, int index) {
        String name = names == null ? null : names[index];
        return name == null ? what + " " + index : what + " " + name + " (index " + index + ")";
    }
}
