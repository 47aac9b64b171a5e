// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.function.Consumer;

/**
 * What one native solve is handed: the model's storage and how to solve it. The native side reads
 * these fields by name (each field's ID looked up once), so a new setting is a field here, its
 * setter in {@link org.kestrovan.Options} and one line that reads it in the solver entry. Made for one solve
 * and dropped after it.
 */
public final class SolveRequest {
    // The model's storage (Model's own arrays, at least as long as the counts), the matrix as
    // 0-based triplets.
    public double[] columnLower, columnUpper, cost;
    public boolean[] integer;
    public int columnCount;
    public double[] rowLower, rowUpper;
    public int rowCount;
    public int[] entryRow, entryColumn;
    public double[] entryValue;
    public int entryCount;
    public boolean maximize;
    public double objectiveConstant;

    // The settings, as Options holds them: method (Solver.METHOD_), limits (0 seconds and -1
    // iterations for none), the MIP gap, the log (Solver.LOG_ and the consumer where it is
    // LOG_CONSUMER).
    public int method;
    public boolean presolve;
    public boolean scale;
    public double timeLimitSeconds;
    public int iterationLimit;
    public double mipGap;
    public boolean relaxIntegers;
    public int logMode;
    public Consumer<String> logConsumer;
    public boolean ranging;
    // Branch and bound: Solver.CUT_ bits, BRANCH_ and BACKTRACK_ codes, the heuristics (the
    // proximity search's seconds, 0 for off), and whether the MIP presolver may run. The simplex
    // method: PRICING_ and RATIO_TEST_ codes and its three tolerances.
    public int cuts;
    public int branching;
    public int backtracking;
    public boolean feasibilityPump;
    public double proximitySeconds;
    public boolean rounding;
    public boolean mipPresolve;
    public int pricing;
    public int ratioTest;
    public double primalTolerance, dualTolerance, pivotTolerance;

    // The starting basis (the rows' statuses, then the columns', Solver.BASIS_ codes), or null for
    // GLPK's advanced basis.
    public int[] warmStart;
    // The first incumbent of branch and bound, one value per column, checked against the model
    // (MipStarts), or null.
    public double[] mipStart;
    // Told of each new integer point (IncumbentRelay.deliver), or null.
    public IncumbentRelay incumbents;

    /** @param s the model's storage, handed over as it is (the arrays themselves) */
    public SolveRequest(ModelArrays s) {
        columnLower = s.colLower;
        columnUpper = s.colUpper;
        cost = s.cost;
        integer = s.integer;
        columnCount = s.ncols;
        rowLower = s.rowLower;
        rowUpper = s.rowUpper;
        rowCount = s.nrows;
        entryRow = s.entryRow;
        entryColumn = s.entryCol;
        entryValue = s.entryVal;
        entryCount = s.nnz;
        maximize = s.maximize;
        objectiveConstant = s.objectiveConstant;
    }
}
