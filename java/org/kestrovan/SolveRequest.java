// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.function.Consumer;

import org.kestrovan.internal.IncumbentRelay;
import org.kestrovan.internal.ModelArrays;

/**
 * What one native solve is handed: the model's storage and how to solve it. The native side reads
 * these fields by name (each field's ID looked up once), so a new setting is a field here, its
 * setter in {@link Options} and one line that reads it in the solver entry. Made for one solve
 * and dropped after it.
 */
final class SolveRequest {
    // The model's storage (Model's own arrays, at least as long as the counts), the matrix as
    // 0-based triplets.
    double[] columnLower, columnUpper, cost;
    boolean[] integer;
    int columnCount;
    double[] rowLower, rowUpper;
    int rowCount;
    int[] entryRow, entryColumn;
    double[] entryValue;
    int entryCount;
    boolean maximize;
    double objectiveConstant;

    // The settings, as Options holds them: method (Solver.METHOD_), limits (0 seconds and -1
    // iterations for none), the MIP gap, the log (Solver.LOG_ and the consumer where it is
    // LOG_CONSUMER).
    int method;
    boolean presolve;
    boolean scale;
    double timeLimitSeconds;
    int iterationLimit;
    double mipGap;
    boolean relaxIntegers;
    int logMode;
    Consumer<String> logConsumer;
    boolean ranging;
    // Branch and bound: Solver.CUT_ bits, BRANCH_ and BACKTRACK_ codes, the heuristics (the
    // proximity search's seconds, 0 for off), and whether the MIP presolver may run. The simplex
    // method: PRICING_ and RATIO_TEST_ codes and its three tolerances.
    int cuts;
    int branching;
    int backtracking;
    boolean feasibilityPump;
    double proximitySeconds;
    boolean rounding;
    boolean mipPresolve;
    int pricing;
    int ratioTest;
    double primalTolerance, dualTolerance, pivotTolerance;

    // The starting basis (the rows' statuses, then the columns', Solver.BASIS_ codes), or null for
    // GLPK's advanced basis.
    int[] warmStart;
    // The first incumbent of branch and bound, one value per column, checked against the model
    // (MipStarts), or null.
    double[] mipStart;
    // Told of each new integer point (IncumbentRelay.deliver), or null.
    IncumbentRelay incumbents;

    SolveRequest(Model model) {
        ModelArrays s = model.storage();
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
