// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;
import java.util.function.Consumer;

import org.kestrovan.formats.Formats;
import org.kestrovan.internal.ApiAccess;
import org.kestrovan.internal.ModelArrays;
import org.kestrovan.internal.ModelChecks;
import org.kestrovan.internal.NameIndex;
import org.kestrovan.internal.PositionIndex;

/**
 * A linear or mixed-integer program: columns (variables) with bounds, a cost and an optional
 * integrality flag; rows with a range {@code lower <= a'x <= upper}; a sparse matrix; the sense of
 * the objective and a constant added to it. Indices are 0-based. A missing bound is
 * {@code Double.NEGATIVE_INFINITY} or {@code Double.POSITIVE_INFINITY}; a row with equal sides is
 * an equality.
 *
 * <p>The matrix holds each position at most once; an entry of value 0 means the same as no entry.
 * {@link #set} replaces the value at a position that already has one, and a value of 0 removes
 * the entry. The bulk forms ({@link #setMatrix}, {@link #setMatrixByColumns}) and
 * {@link #readMps} keep the entries as given, zeros included (the solver drops them, as GLPK
 * does), and refuse a repeated position after one linear pass, without hashing every entry; only
 * {@link #set} and {@link #get} keep a position index, built the first time one of them is
 * called.
 *
 * <p>Values are checked as they come in: NaN anywhere, an infinite cost, matrix value or
 * objective constant, and bounds no value can meet (a lower bound above the upper one, a lower
 * bound of +infinity, an upper bound of -infinity) are refused with an {@link
 * IllegalArgumentException} whose message is the one the solve gives for them; bounds may
 * otherwise be infinite. A model read from a file is refused only by the solve. A model is not
 * safe for use by several threads while one of them changes it.
 */
public final class Model {

    // The storage, the arrays may be longer than the counts say (the solver reads them as they
    // are); what a reader hands over becomes it.
    private final ModelArrays s;

    /** Where each (row, column) is in the entry arrays; null until set or get first needs it. */
    private PositionIndex positions;
    /** Where each name is among the columns (rows); null until a name is set or looked up. */
    private NameIndex columnsByName;
    private NameIndex rowsByName;

    /** An empty model: no columns, no rows, minimisation, constant 0, no name. */
    public Model() { s = ModelArrays.empty(); }

    static {
        // The formats' readers and writers and the internals reach the model through this.
        ApiAccess.register(new ApiAccess.Bridge(Model::new, Model::storage, ModelFileException::new,
                MpsFormatException::new, Solution::withSettings, Solution::withBound));
    }

    /** A model taking a reader's arrays as its storage: the one way a reader fills a model. */
    private Model(ModelArrays built) {
        s = built;
        // A reader's names are checked here, where they come in.
        if (s.colNames != null) columnsByName = NameIndex.of(s.colNames, s.ncols, "column");
        if (s.rowNames != null) rowsByName = NameIndex.of(s.rowNames, s.nrows, "row");
    }

    // ---- files: the formats' readers and writers (org.kestrovan.formats) do the work ----

    /**
     * Reads a model in the format given; a name ending in {@code .gz} is read through gzip. MPS is
     * read by the conventions of {@link ModelFormat#MPS}; LP and MathProg by GLPK's own reader and
     * translator, as docs/java-api.md describes (names, integer columns, the sense and the
     * objective constant kept).
     * @param file   the model file
     * @param format its format
     * @return the model the file holds
     * @throws ModelFileException if the reader refuses the file ({@link MpsFormatException} for
     *                            MPS); its message reads {@code FILE:LINE: what}
     * @throws IOException        if the file cannot be read
     */
    public static Model read(Path file, ModelFormat format) throws IOException {
        return Formats.read(file, format, null);
    }

    /**
     * As {@link #read(Path, ModelFormat)}, as the options say: for LP and MathProg where GLPK's
     * text goes; for MathProg the data file, the time limit and the folder the model's own
     * statements may open files in (none by default). A MathProg read runs on a thread of its own,
     * sized for the translator's recursion; an interrupt of the calling thread stops it. The
     * statements after {@code solve;} do not run here: see {@link MathProgModel}.
     * @param file    the model file
     * @param format  its format
     * @param options how to read; null for the defaults
     * @return the model the file holds
     * @throws ModelFileException if the reader refuses the file or the data, a statement opens a
     *                            file it may not, or the read is stopped by the time limit or an
     *                            interrupt (the thread's interrupt status is then set)
     * @throws SolverException    if GLPK itself fails while reading (out of memory)
     * @throws IOException        if a file cannot be read
     */
    public static Model read(Path file, ModelFormat format, ReadOptions options) throws IOException {
        return Formats.read(file, format, options);
    }

    /**
     * Writes the model in the format given, so that it reads back as the same model (see
     * {@link ModelFormat} for each format). The file is written whole under a temporary name
     * beside it, then renamed over it (a symbolic link is followed and its target replaced so; a
     * device or FIFO is written in place); a name ending in {@code .gz} is written through gzip.
     * @param file   the file to write (or replace)
     * @param format the format; not {@link ModelFormat#MATHPROG}
     * @throws IllegalArgumentException where the format cannot carry the model (a name or number
     *                                  it cannot hold, named with its row or column), or MathProg
     * @throws ModelFileException       if GLPK's writer fails
     * @throws IOException              if the file cannot be written
     */
    public void write(Path file, ModelFormat format) throws IOException {
        Formats.write(this, file, format);
    }

    /**
     * {@code read(file, ModelFormat.MPS)}: fixed or free MPS.
     * @param file the MPS file
     * @return the model the file holds
     * @throws IOException as {@link #read(Path, ModelFormat)}
     */
    public static Model readMps(Path file) throws IOException { return read(file, ModelFormat.MPS, null); }

    /**
     * {@code read(file, ModelFormat.LP)}.
     * @param file the LP file
     * @return the model the file holds
     * @throws IOException as {@link #read(Path, ModelFormat)}
     */
    public static Model readLp(Path file) throws IOException { return read(file, ModelFormat.LP, null); }

    /**
     * {@code read(file, ModelFormat.LP)}, GLPK's text handed to log.
     * @param file the LP file
     * @param log  takes GLPK's text, one line at a time without its line end; null: nowhere
     * @return the model the file holds
     * @throws IOException as {@link #read(Path, ModelFormat)}
     */
    public static Model readLp(Path file, Consumer<String> log) throws IOException {
        return read(file, ModelFormat.LP, new ReadOptions().log(log));
    }

    /**
     * {@code read(model, ModelFormat.MATHPROG)}: the data from the model file's data section.
     * @param model the MathProg model file
     * @return the model GLPK generated
     * @throws IOException as {@link #read(Path, ModelFormat)}
     */
    public static Model readMathProg(Path model) throws IOException { return read(model, ModelFormat.MATHPROG, null); }

    /**
     * {@code read(model, ModelFormat.MATHPROG, options)} with the data file given (the model file's
     * data section is then skipped, as glpsol does).
     * @param model the MathProg model file
     * @param data  the MathProg data file
     * @return the model GLPK generated
     * @throws IOException as {@link #read(Path, ModelFormat, ReadOptions)}
     */
    public static Model readMathProg(Path model, Path data) throws IOException {
        return read(model, ModelFormat.MATHPROG, new ReadOptions().data(Objects.requireNonNull(data, "data")));
    }

    /**
     * {@code read(model, ModelFormat.MATHPROG, options)} with the data file (null: none) and log.
     * @param model the MathProg model file
     * @param data  the MathProg data file, or null
     * @param log   takes GLPK's text, one line at a time without its line end; null: nowhere
     * @return the model GLPK generated
     * @throws IOException as {@link #read(Path, ModelFormat, ReadOptions)}
     */
    public static Model readMathProg(Path model, Path data, Consumer<String> log) throws IOException {
        return read(model, ModelFormat.MATHPROG, new ReadOptions().data(data).log(log));
    }

    /**
     * {@code read(model, ModelFormat.MATHPROG, options)}.
     * @param model   the MathProg model file
     * @param options how to read
     * @return the model GLPK generated
     * @throws IOException as {@link #read(Path, ModelFormat, ReadOptions)}
     */
    public static Model readMathProg(Path model, ReadOptions options) throws IOException {
        return read(model, ModelFormat.MATHPROG, Objects.requireNonNull(options, "options"));
    }

    /**
     * {@code write(file, ModelFormat.MPS)}: fixed MPS where it carries the model exactly, else free.
     * @param file the file to write (or replace)
     * @throws IOException as {@link #write(Path, ModelFormat)}
     */
    public void writeMps(Path file) throws IOException { write(file, ModelFormat.MPS); }

    /**
     * {@code write(file, ModelFormat.LP)}: GLPK's LP writer.
     * @param file the file to write (or replace)
     * @throws IOException as {@link #write(Path, ModelFormat)}
     */
    public void writeLp(Path file) throws IOException { write(file, ModelFormat.LP); }

    // ---- columns ----

    /**
     * Adds a continuous column and returns its 0-based index.
     * @param lower the lower bound, {@code Double.NEGATIVE_INFINITY} for none
     * @param upper the upper bound, {@code Double.POSITIVE_INFINITY} for none
     * @param cost the column's cost in the objective
     * @return the new column's index
     * @throws IllegalArgumentException if a bound is NaN, or no value can meet the bounds
     */
    public int addColumn(double lower, double upper, double cost) {
        ModelChecks.range("column", s.ncols, null, lower, upper);
        ModelChecks.finite("cost", cost);
        s.growColumns(s.ncols + 1);
        int j = s.ncols++;
        s.colLower[j] = lower;
        s.colUpper[j] = upper;
        s.cost[j] = cost;
        return j;
    }

    /**
     * Adds one continuous column per element of the three arrays (all of one length) and returns
     * the index of the first; the arrays are copied.
     * @param lower the lower bound of each new column
     * @param upper the upper bound of each new column
     * @param cost the cost of each new column
     * @return the index of the first new column
     * @throws IllegalArgumentException if a bound is NaN, or no value can meet the bounds
     */
    public int addColumns(double[] lower, double[] upper, double[] cost) {
        ModelChecks.added("column", s.ncols, lower, upper, cost);
        int n = lower.length;
        s.growColumns(s.ncols + n);
        int first = s.ncols;
        System.arraycopy(lower, 0, s.colLower, first, n);
        System.arraycopy(upper, 0, s.colUpper, first, n);
        System.arraycopy(cost, 0, s.cost, first, n);
        s.ncols += n;
        return first;
    }

    /**
     * Sets a column's bounds.
     * @param column the column's 0-based index
     * @param lower the lower bound, {@code Double.NEGATIVE_INFINITY} for none
     * @param upper the upper bound, {@code Double.POSITIVE_INFINITY} for none
     * @throws IllegalArgumentException if a bound is NaN, or no value can meet the bounds
     */
    public void setColumnBounds(int column, double lower, double upper) {
        checkColumn(column);
        ModelChecks.range("column", column, columnName(column), lower, upper);
        s.colLower[column] = lower;
        s.colUpper[column] = upper;
    }

    /**
     * Sets a column's cost.
     * @param column the column's 0-based index
     * @param cost the column's cost in the objective
     */
    public void setCost(int column, double cost) {
        checkColumn(column);
        ModelChecks.finite("cost", cost);
        s.cost[column] = cost;
    }

    /**
     * Marks a column as integer (or continuous again).
     * @param column the column's 0-based index
     * @param integer true for an integer column, false for a continuous one
     */
    public void setInteger(int column, boolean integer) { s.integer[checkColumn(column)] = integer; }

    /**
     * Names a column; null removes the name, which another column may then take. Names are unique
     * among the columns (a row may have the same name as a column), so that {@link #columnIndex}
     * and the solution's named getters find one column and a written file tells them apart; any
     * string but null is a name, the empty one included.
     * @param column the column's 0-based index
     * @param name the name, or null for none
     * @throws IllegalArgumentException if another column has that name (the message names it and
     *                                  both columns)
     */
    public void setColumnName(int column, String name) {
        checkColumn(column);
        if (name == null && s.colNames == null) return;
        if (s.colNames == null) s.colNames = new String[s.colLower.length];
        columnNameIndex().rename(s.colNames, column, name, "column");
    }

    /** {@return the number of columns} */
    public int columnCount() { return s.ncols; }

    /** {@return the column's lower bound}
     * @param column the column's 0-based index */
    public double columnLower(int column) { return s.colLower[checkColumn(column)]; }

    /** {@return the column's upper bound}
     * @param column the column's 0-based index */
    public double columnUpper(int column) { return s.colUpper[checkColumn(column)]; }

    /** {@return the column's cost}
     * @param column the column's 0-based index */
    public double cost(int column) { return s.cost[checkColumn(column)]; }

    /** {@return true if the column is integer}
     * @param column the column's 0-based index */
    public boolean isInteger(int column) { return s.integer[checkColumn(column)]; }

    /** {@return the number of integer columns} */
    public int integerCount() {
        int count = 0;
        for (int j = 0; j < s.ncols; j++) if (s.integer[j]) count++;
        return count;
    }

    /** {@return the column's name, or null if it has none}
     * @param column the column's 0-based index */
    public String columnName(int column) {
        checkColumn(column);
        return s.colNames == null ? null : s.colNames[column];
    }

    /** {@return the index of the column with this name, or -1 (also for null)}
     * @param name the name to look for */
    public int columnIndex(String name) {
        if (name == null || s.colNames == null) return -1;
        return columnNameIndex().get(s.colNames, name);
    }

    // ---- rows ----

    /**
     * Adds a row {@code lower <= a'x <= upper} and returns its 0-based index.
     * @param lower the lower bound, {@code Double.NEGATIVE_INFINITY} for none
     * @param upper the upper bound, {@code Double.POSITIVE_INFINITY} for none
     * @return the new row's index
     * @throws IllegalArgumentException if a bound is NaN, or no value can meet the bounds
     */
    public int addRow(double lower, double upper) {
        ModelChecks.range("row", s.nrows, null, lower, upper);
        s.growRows(s.nrows + 1);
        int i = s.nrows++;
        s.rowLower[i] = lower;
        s.rowUpper[i] = upper;
        return i;
    }

    /**
     * Adds one row per element of the two arrays (of one length); returns the index of the first.
     * @param lower the lower bound of each new row
     * @param upper the upper bound of each new row
     * @return the index of the first new row
     * @throws IllegalArgumentException if a bound is NaN, or no value can meet the bounds
     */
    public int addRows(double[] lower, double[] upper) {
        ModelChecks.added("row", s.nrows, lower, upper, null);
        int n = lower.length;
        s.growRows(s.nrows + n);
        int first = s.nrows;
        System.arraycopy(lower, 0, s.rowLower, first, n);
        System.arraycopy(upper, 0, s.rowUpper, first, n);
        s.nrows += n;
        return first;
    }

    /**
     * Sets a row's bounds.
     * @param row the row's 0-based index
     * @param lower the lower bound, {@code Double.NEGATIVE_INFINITY} for none
     * @param upper the upper bound, {@code Double.POSITIVE_INFINITY} for none
     * @throws IllegalArgumentException if a bound is NaN, or no value can meet the bounds
     */
    public void setRowBounds(int row, double lower, double upper) {
        checkRow(row);
        ModelChecks.range("row", row, rowName(row), lower, upper);
        s.rowLower[row] = lower;
        s.rowUpper[row] = upper;
    }

    /**
     * Names a row; null removes the name, which another row may then take. Names are unique among
     * the rows (a column may have the same name as a row); any string but null is a name.
     * @param row the row's 0-based index
     * @param name the name, or null for none
     * @throws IllegalArgumentException if another row has that name (the message names it and both
     *                                  rows)
     */
    public void setRowName(int row, String name) {
        checkRow(row);
        if (name == null && s.rowNames == null) return;
        if (s.rowNames == null) s.rowNames = new String[s.rowLower.length];
        rowNameIndex().rename(s.rowNames, row, name, "row");
    }

    /** {@return the number of rows} */
    public int rowCount() { return s.nrows; }

    /** {@return the row's lower bound}
     * @param row the row's 0-based index */
    public double rowLower(int row) { return s.rowLower[checkRow(row)]; }

    /** {@return the row's upper bound}
     * @param row the row's 0-based index */
    public double rowUpper(int row) { return s.rowUpper[checkRow(row)]; }

    /** {@return the row's name, or null if it has none}
     * @param row the row's 0-based index */
    public String rowName(int row) {
        checkRow(row);
        return s.rowNames == null ? null : s.rowNames[row];
    }

    /** {@return the index of the row with this name, or -1 (also for null)}
     * @param name the name to look for */
    public int rowIndex(String name) {
        if (name == null || s.rowNames == null) return -1;
        return rowNameIndex().get(s.rowNames, name);
    }

    // ---- matrix ----

    /**
     * Sets the matrix entry at (row, column): replaces the value there if the position has one,
     * and removes the entry if value is 0. Removing an entry moves the last entry into its place,
     * so entry numbers may change.
     * @param row the row's 0-based index
     * @param column the column's 0-based index
     * @param value the value; 0 removes the entry
     */
    public void set(int row, int column, double value) {
        checkRow(row);
        checkColumn(column);
        ModelChecks.finite("matrix value", value);
        s.setEntry(positions(), row, column, value);
    }

    /**
     * {@return the value at (row, column), 0 where there is no entry}
     * @param row the row's 0-based index
     * @param column the column's 0-based index
     */
    public double get(int row, int column) {
        checkRow(row);
        checkColumn(column);
        int k = positions().get(PositionIndex.key(row, column));
        return k < 0 ? 0 : s.entryVal[k];
    }

    /**
     * Replaces the whole matrix by the triplets given (three arrays of one length; entry k is
     * {@code values[k]} at {@code (rows[k], columns[k])}), kept in that order, zeros included. A
     * position given twice is refused. The arrays are copied.
     * @param rows the row of each entry
     * @param columns the column of each entry
     * @param values the value of each entry
     */
    public void setMatrix(int[] rows, int[] columns, double[] values) {
        ModelChecks.triplets(s.nrows, s.ncols, rows, columns, values, this::describe);
        replaceEntries(rows.clone(), columns.clone(), values.clone(), rows.length);
    }

    /**
     * Replaces the whole matrix by one given column by column: the entries of column j are at
     * positions {@code columnStart[j]} to {@code columnStart[j + 1] - 1} of rowIndex and values.
     * columnStart has {@code columnCount() + 1} elements, starts at 0 and never decreases. The
     * entries are kept column by column, zeros included; a row given twice in one column is
     * refused. The arrays are copied.
     * @param columnStart where each column starts in rowIndex and values, and where the last ends
     * @param rowIndex the row of each entry
     * @param values the value of each entry
     */
    public void setMatrixByColumns(int[] columnStart, int[] rowIndex, double[] values) {
        ModelChecks.Triplets t = ModelChecks.byColumns(s.nrows, s.ncols, columnStart, rowIndex, values, this::describe);
        replaceEntries(t.rows(), t.columns(), t.values(), t.values().length);
    }

    /** {@return the number of matrix entries} */
    public int entryCount() { return s.nnz; }

    /** {@return the entry's row}
     * @param entry the entry's 0-based number */
    public int entryRow(int entry) { return s.entryRow[checkEntry(entry)]; }

    /** {@return the entry's column}
     * @param entry the entry's 0-based number */
    public int entryColumn(int entry) { return s.entryCol[checkEntry(entry)]; }

    /** {@return the entry's value}
     * @param entry the entry's 0-based number */
    public double entryValue(int entry) { return s.entryVal[checkEntry(entry)]; }

    // ---- whole arrays (copies, as long as the counts) ----

    /** {@return the lower bound of each column} */
    public double[] columnLowers() { return Arrays.copyOf(s.colLower, s.ncols); }
    /** {@return the upper bound of each column} */
    public double[] columnUppers() { return Arrays.copyOf(s.colUpper, s.ncols); }
    /** {@return the cost of each column} */
    public double[] costs() { return Arrays.copyOf(s.cost, s.ncols); }
    /** {@return whether each column is integer} */
    public boolean[] integers() { return Arrays.copyOf(s.integer, s.ncols); }
    /** {@return the lower bound of each row} */
    public double[] rowLowers() { return Arrays.copyOf(s.rowLower, s.nrows); }
    /** {@return the upper bound of each row} */
    public double[] rowUppers() { return Arrays.copyOf(s.rowUpper, s.nrows); }
    /** {@return the row of each matrix entry, in entry order} */
    public int[] entryRows() { return Arrays.copyOf(s.entryRow, s.nnz); }
    /** {@return the column of each matrix entry, in entry order} */
    public int[] entryColumns() { return Arrays.copyOf(s.entryCol, s.nnz); }
    /** {@return the value of each matrix entry, in entry order} */
    public double[] entryValues() { return Arrays.copyOf(s.entryVal, s.nnz); }

    // ---- objective and name ----

    /**
     * Maximises the objective instead of minimising it (the default).
     * @param maximize true to maximise, false to minimise
     */
    public void setMaximize(boolean maximize) { s.maximize = maximize; }

    /** {@return true if the objective is maximised} */
    public boolean isMaximize() { return s.maximize; }

    /**
     * A constant added to the objective (an MPS file gives it as the objective row's RHS, read as GLPK does).
     * @param constant the constant
     */
    public void setObjectiveConstant(double constant) {
        ModelChecks.finite("objective constant", constant);
        s.objectiveConstant = constant;
    }

    /** {@return the constant added to the objective} */
    public double objectiveConstant() { return s.objectiveConstant; }

    /**
     * Names the model (an MPS file's NAME); null for none.
     * @param name the name, or null for none
     */
    public void setName(String name) { s.name = name; }

    /** {@return the model's name, or null} */
    public String name() { return s.name; }

    /** {@return what the MPS reader did that the file did not say outright, one line each in the form {@code FILE:LINE: what} (a negative upper bound that freed a lower bound, a right-hand side of a dropped N row). Empty for a model built in code} */
    public List<String> notes() { return s.notes; }

    @Override
    public String toString() {
        return "Model[" + (s.name == null ? "" : s.name + ", ") + (s.maximize ? "maximise, " : "minimise, ") + s.ncols
                + " columns (" + integerCount() + " integer), " + s.nrows + " rows, " + s.nnz + " entries]";
    }

    /** The storage, the arrays themselves: what a solve reads (and tests break on purpose). */
    ModelArrays storage() { return s; }

    // ---- internals ----

    private void replaceEntries(int[] rows, int[] columns, double[] values, int count) {
        s.entryRow = rows;
        s.entryCol = columns;
        s.entryVal = values;
        s.nnz = count;
        positions = null;
    }

    private PositionIndex positions() {
        if (positions == null) positions = PositionIndex.of(s.entryRow, s.entryCol, s.nnz);
        return positions;
    }

    private String describe(int i, int j) { return ModelChecks.describe(i, j, this::rowName, this::columnName); }

    // The name indices, built the first time a name is set or looked up (every way a name comes in
    // keeps them unique) and kept up to date from then on.
    private NameIndex columnNameIndex() {
        if (columnsByName == null) columnsByName = NameIndex.of(s.colNames, s.ncols, "column");
        return columnsByName;
    }

    private NameIndex rowNameIndex() {
        if (rowsByName == null) rowsByName = NameIndex.of(s.rowNames, s.nrows, "row");
        return rowsByName;
    }

    private int checkColumn(int column) { return ModelChecks.index(column, s.ncols, "column", "columns"); }
    private int checkRow(int row) { return ModelChecks.index(row, s.nrows, "row", "rows"); }
    private int checkEntry(int entry) { return ModelChecks.index(entry, s.nnz, "entry", "entries"); }
}
