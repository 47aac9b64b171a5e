// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.util.Arrays;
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

    // Handed to the model by build(). Arrays may be longer than the counts say.
    int ncols;
    int nrows;
    int nnz;
    double[] colLower = new double[0];
    double[] colUpper = new double[0];
    double[] cost = new double[0];
    boolean[] integer = new boolean[0];
    String[] colNames = new String[0];
    double[] rowLower = new double[0];
    double[] rowUpper = new double[0];
    String[] rowNames;
    int[] entryRow = new int[0];
    int[] entryCol = new int[0];
    double[] entryVal = new double[0];
    boolean maximize;
    double objectiveConstant;
    String name;

    /** Adds a column with bounds [0, +inf) and cost 0; returns its index. */
    int addColumn(String columnName, boolean isInteger) {
        int j = ncols;
        if (j == colLower.length) {
            int capacity = ModelArrays.newCapacity(j, j + 1);
            colLower = Arrays.copyOf(colLower, capacity);
            colUpper = Arrays.copyOf(colUpper, capacity);
            cost = Arrays.copyOf(cost, capacity);
            integer = Arrays.copyOf(integer, capacity);
            colNames = Arrays.copyOf(colNames, capacity);
        }
        colNames[j] = columnName;
        colLower[j] = 0;
        colUpper[j] = INF;
        cost[j] = 0;
        integer[j] = isInteger;
        ncols++;
        return j;
    }

    /** Adds a row with bounds 0 (set them with {@link #setRowBounds}); returns its index. */
    int addRow(String rowName) {
        int i = nrows;
        if (i == rowLower.length) {
            int capacity = ModelArrays.newCapacity(i, i + 1);
            rowLower = Arrays.copyOf(rowLower, capacity);
            rowUpper = Arrays.copyOf(rowUpper, capacity);
            rowNames = Arrays.copyOf(rowNames == null ? new String[0] : rowNames, capacity);
        }
        rowNames[i] = rowName;
        nrows++;
        return i;
    }

    void appendEntry(int row, int column, double value) {
        if (nnz == entryRow.length) {
            int capacity = ModelArrays.newCapacity(nnz, nnz + 1);
            entryRow = Arrays.copyOf(entryRow, capacity);
            entryCol = Arrays.copyOf(entryCol, capacity);
            entryVal = Arrays.copyOf(entryVal, capacity);
        }
        entryRow[nnz] = row;
        entryCol[nnz] = column;
        entryVal[nnz] = value;
        nnz++;
    }

    int columnCount() {
        return ncols;
    }

    double columnLower(int column) {
        return colLower[column];
    }

    boolean isInteger(int column) {
        return integer[column];
    }

    void setColumnLower(int column, double value) {
        colLower[column] = value;
    }

    void setColumnUpper(int column, double value) {
        colUpper[column] = value;
    }

    void setCost(int column, double value) {
        cost[column] = value;
    }

    void setInteger(int column) {
        integer[column] = true;
    }

    void setRowBounds(int row, double lower, double upper) {
        rowLower[row] = lower;
        rowUpper[row] = upper;
    }

    void setName(String modelName) {
        name = modelName;
    }

    void setMaximize(boolean max) {
        maximize = max;
    }

    void setObjectiveConstant(double constant) {
        objectiveConstant = constant;
    }

    /** The model, with the notes given (an unmodifiable list). */
    Model build(List<String> readerNotes) {
        ModelArrays a = new ModelArrays();
        a.ncols = ncols;
        a.nrows = nrows;
        a.nnz = nnz;
        a.colLower = colLower;
        a.colUpper = colUpper;
        a.cost = cost;
        a.integer = integer;
        a.colNames = colNames;
        a.rowLower = rowLower;
        a.rowUpper = rowUpper;
        a.rowNames = rowNames;
        a.entryRow = entryRow;
        a.entryCol = entryCol;
        a.entryVal = entryVal;
        a.maximize = maximize;
        a.objectiveConstant = objectiveConstant;
        a.name = name;
        a.notes = readerNotes;
        return ApiAccess.api().newModel().apply(a);
    }
}
