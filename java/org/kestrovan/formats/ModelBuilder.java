// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.util.List;

import org.kestrovan.Model;
import org.kestrovan.internal.ApiAccess;
import org.kestrovan.internal.ModelArrays;

/**
 * How a reader builds a {@link Model}: columns and rows added one at a time with their names,
 * bounds set as the file gives them, matrix entries appended without checks (a reader checks
 * positions itself, as it reads). {@link #build} hands the arrays to a new model, which takes them
 * as its storage; the builder is not used after that.
 */
final class ModelBuilder {

    private static final double INF = Double.POSITIVE_INFINITY;

    /** What the model will take as its storage; every column has a name slot, rows once one has. */
    private final ModelArrays a = ModelArrays.empty();

    ModelBuilder() {
        a.colNames = new String[0];
    }

    /** Adds a column with bounds [0, +inf) and cost 0; returns its index. */
    int addColumn(String columnName, boolean isInteger) {
        int j = a.ncols;
        a.growColumns(j + 1);
        a.colNames[j] = columnName;
        a.colLower[j] = 0;
        a.colUpper[j] = INF;
        a.cost[j] = 0;
        a.integer[j] = isInteger;
        a.ncols++;
        return j;
    }

    /** Adds a row with bounds 0 (set them with {@link #setRowBounds}); returns its index. */
    int addRow(String rowName) {
        int i = a.nrows;
        if (a.rowNames == null) a.rowNames = new String[a.rowLower.length];
        a.growRows(i + 1);
        a.rowNames[i] = rowName;
        a.rowLower[i] = 0;
        a.rowUpper[i] = 0;
        a.nrows++;
        return i;
    }

    void appendEntry(int row, int column, double value) {
        a.growEntries(a.nnz + 1);
        a.entryRow[a.nnz] = row;
        a.entryCol[a.nnz] = column;
        a.entryVal[a.nnz] = value;
        a.nnz++;
    }

    int columnCount() {
        return a.ncols;
    }

    double columnLower(int column) {
        return a.colLower[column];
    }

    boolean isInteger(int column) {
        return a.integer[column];
    }

    void setColumnLower(int column, double value) {
        a.colLower[column] = value;
    }

    void setColumnUpper(int column, double value) {
        a.colUpper[column] = value;
    }

    void setCost(int column, double value) {
        a.cost[column] = value;
    }

    void setInteger(int column) {
        a.integer[column] = true;
    }

    void setRowBounds(int row, double lower, double upper) {
        a.rowLower[row] = lower;
        a.rowUpper[row] = upper;
    }

    void setName(String modelName) {
        a.name = modelName;
    }

    void setMaximize(boolean max) {
        a.maximize = max;
    }

    void setObjectiveConstant(double constant) {
        a.objectiveConstant = constant;
    }

    /** The model, with the notes given (an unmodifiable list). */
    Model build(List<String> readerNotes) {
        a.notes = readerNotes;
        return ApiAccess.api().newModel().apply(a);
    }
}
