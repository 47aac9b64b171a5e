// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/**
 * What one native solve fills: the arrays are made here, sized for the model, and filled by the
 * native side; the numbers are written by name, as {@link SolveRequest}'s are read.
 */
final class SolveResult {
    // Solver.STATUS_ code; the objective (constant included); branch and bound's best bound and
    // gap (NaN where none); simplex iterations, branch and bound's nodes, the seconds spent;
    // whether the model was solved with integer columns.
    int status;
    double objective, bestBound, gap;
    int iterations;
    long nodes;
    double seconds;
    boolean mip;
    // Which presolvers the solve ran: GLPK's LP presolver (for an LP or a relaxation) and its MIP
    // presolver; a limit, a start or a second solve without them may leave them out.
    boolean lpPresolved, mipPresolved;

    // A refused model: Solver.FAULT_ code (FAULT_NONE when the model was taken), and the index,
    // other number and value that the message is made of.
    int fault;
    long faultIndex, faultOther;
    double faultValue;

    // One value per column and per row (the duals null for a model solved with integer columns).
    double[] x, reducedCost, rowActivity, rowDual;
    // An LP's final simplex basis (rows' statuses, then columns'), null where none can come;
    // basisFilled says whether it came.
    int[] basis;
    boolean basisFilled;
    // Solver.RANGING_STRIDE values per row, then per column, null unless asked for; rangingFilled
    // says whether the solve filled it.
    double[] ranging;
    boolean rangingFilled;
}
