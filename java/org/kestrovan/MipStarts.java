// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/**
 * Checks a MIP start ({@link Options#mipStart}) against the model before it is handed to GLPK,
 * which takes the point as it is and would keep an infeasible one as its incumbent. The point
 * needs one finite value per column; each integer column within {@link #TOLERANCE} of a whole
 * number (the whole number is what GLPK gets); each column within its bounds and each row's
 * activity within its range, where a bound b may be missed by at most
 * {@code TOLERANCE * (1 + |b|)}.
 */
final class MipStarts {
    /** How far a value may miss a whole number or a bound (relative and absolute). */
    static final double TOLERANCE = 1e-6;

    private MipStarts() {
    }

    /**
     * {@return the point to hand to GLPK: the start with its integer columns rounded}
     *
     * @throws IllegalArgumentException where the start does not fit the model, naming the column
     *                                  or row, its value and the bound it misses
     */
    static double[] check(Model model, double[] start) {
        int n = model.columnCount(), m = model.rowCount();
        if (start.length != n)
            throw new IllegalArgumentException("MIP start: it has " + start.length + " values but the model has " + n
                    + " columns");
        double[] x = start.clone();
        double[] lower = model.columnLowerStorage(), upper = model.columnUpperStorage();
        boolean[] integer = model.integerStorage();
        String[] columnNames = model.columnNames(), rowNames = model.rowNames();
        for (int j = 0; j < n; j++) {
            double value = x[j];
            if (!Double.isFinite(value))
                throw new IllegalArgumentException("MIP start: " + name("column", columnNames, j) + " has value " + value);
            if (integer[j]) {
                double whole = Math.rint(value);
                if (Math.abs(value - whole) > TOLERANCE)
                    throw new IllegalArgumentException("MIP start: integer " + name("column", columnNames, j)
                            + " has value " + value + ", which is not a whole number");
                x[j] = whole + 0.0;  // -0.0 (from a value just below 0) as 0
            }
            checkRange("column", columnNames, j, "value", x[j], lower[j], upper[j]);
        }
        double[] activity = new double[m];
        int[] entryRow = model.entryRowStorage(), entryColumn = model.entryColumnStorage();
        double[] entryValue = model.entryValueStorage();
        for (int k = 0, count = model.entryCount(); k < count; k++)
            activity[entryRow[k]] += entryValue[k] * x[entryColumn[k]];
        double[] rowLower = model.rowLowerStorage(), rowUpper = model.rowUpperStorage();
        for (int i = 0; i < m; i++) checkRange("row", rowNames, i, "activity", activity[i], rowLower[i], rowUpper[i]);
        return x;
    }

    private static void checkRange(String what, String[] names, int index, String quantity, double value, double lower,
            double upper) {
        if (value < lower - TOLERANCE * (1 + Math.abs(lower)))
            throw new IllegalArgumentException("MIP start: " + name(what, names, index) + " has " + quantity + " "
                    + value + ", below its lower bound " + lower);
        if (value > upper + TOLERANCE * (1 + Math.abs(upper)))
            throw new IllegalArgumentException("MIP start: " + name(what, names, index) + " has " + quantity + " "
                    + value + ", above its upper bound " + upper);
    }

    /** "column NAME (index J)" where the column has a name, "column J" otherwise. */
    private static String name(String what, String[] names, int index) {
        String name = names == null ? null : names[index];
        return name == null ? what + " " + index : what + " " + name + " (index " + index + ")";
    }
}
