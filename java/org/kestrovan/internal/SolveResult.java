// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

/**
 * What one native solve fills: the arrays are made here, sized for the model, and filled by the
 * native side; the numbers are written by name, as {@link SolveRequest}'s are read.
 */
public final class SolveResult {
    // Solver.STATUS_ code; the objective (constant included); branch and bound's best bound and
    // gap (NaN where none); simplex iterations, branch and bound's nodes, the seconds spent;
    // whether the model was solved with integer columns.
    public int status;
    public double objective, bestBound, gap;
    public int iterations;
    public long nodes;
    public double seconds;
    public boolean mip;
    // Which presolvers the solve ran: GLPK's LP presolver (for an LP or a relaxation) and its MIP
    // presolver; a limit, a start or a second solve without them may leave them out.
    public boolean lpPresolved, mipPresolved;

    // A refused model: Solver.FAULT_ code (FAULT_NONE when the model was taken), and the index,
    // other number and value that the message is made of.
    public int fault;
    public long faultIndex, faultOther;
    public double faultValue;

    // One value per column and per row (the duals null for a model solved with integer columns).
    public double[] x, reducedCost, rowActivity, rowDual;
    // An LP's final simplex basis (rows' statuses, then columns'), null where none can come;
    // basisFilled says whether it came.
    public int[] basis;
    public boolean basisFilled;
    // Solver.RANGING_STRIDE values per row, then per column, null unless asked for; rangingFilled
    // says whether the solve filled it.
    public double[] ranging;
    public boolean rangingFilled;
}
