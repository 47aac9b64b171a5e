// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

/**
 * The nine arrays of one call of {@code kestrovan.runGLPK}, in the order the call takes them.
 * The arrays are held as given, not copied: whoever changes one changes the call.
 */
public final class LpArrays {
    /** Element 0 selects the method: 0 simplex, 1 interior point (low 16 bits). */
    public final int[] method;
    /** Cost of each column; its length is the number of columns. */
    public final double[] obj;
    /** 0-based row of each matrix entry; its length is the number of entries. */
    public final int[] ai;
    /** 0-based column of each matrix entry. */
    public final int[] aj;
    /** Value of each matrix entry. */
    public final double[] amatrix;
    /** Right-hand side of each row; its length is the number of rows. */
    public final double[] rhs;
    /** 0 for a row equal to its right-hand side, anything else for a row at most it. */
    public final byte[] type;
    /** Lower bound of each column. */
    public final double[] lb;
    /** Upper bound of each column. */
    public final double[] ub;

    /** Holds the nine arrays as given, in the order of {@code kestrovan.runGLPK}'s parameters. */
    public LpArrays(int[] method, double[] obj, int[] ai, int[] aj, double[] amatrix, double[] rhs, byte[] type,
            double[] lb, double[] ub) {
        this.method = method;
        this.obj = obj;
        this.ai = ai;
        this.aj = aj;
        this.amatrix = amatrix;
        this.rhs = rhs;
        this.type = type;
        this.lb = lb;
        this.ub = ub;
    }
}
