// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.Objects;
import java.util.function.Consumer;

import org.kestrovan.internal.IncumbentRelay;
import org.kestrovan.internal.Layout;
import org.kestrovan.internal.MipStarts;
import org.kestrovan.internal.NativeLibrary;

/**
 * Solves a {@link Model} with GLPK in one native call: the model crosses into native code once,
 * the results come back once, and GLPK's problem lives only inside the call. Any number of threads
 * may solve at once, each on its own GLPK environment; the calling thread's environment is freed
 * after the call if the call created it.
 *
 * <p>A model with integer columns is solved as GLPK does it: the LP relaxation, then branch and
 * bound. {@link Thread#interrupt()} during a solve: a model with integer columns stops at GLPK's
 * next callback and returns what it has, as a limit does ({@link Status#FEASIBLE} or
 * {@link Status#NO_SOLUTION}), with the interrupt flag left set; an LP solve cannot be stopped
 * part-way and finishes (use {@link Options#timeLimit}).
 */
public final class Solver {

    static {
        NativeLibrary.load("kestrovan_solver");
    }

    private Solver() {
    }

    /**
     * kestrovan's version alone, so that {@code "kestrovan " + Solver.version()} reads right.
     *
     * @return e.g. {@code "1.0.0"}
     * @see #glpkVersion()
     */
    public static String version() {
        return Layout.VERSION;
    }

    /**
     * The version of the GLPK the solver library solves with, as GLPK gives it.
     *
     * @return e.g. {@code "5.0"}
     */
    public static String glpkVersion() {
        return GlpkVersion.TEXT;
    }

    // GLPK's version, from the solve of an empty model (the library's one entry answers it with
    // every solve), asked once.
    private static final class GlpkVersion {
        static final String TEXT;

        static {
            double[] settings = new double[SETTINGS_LENGTH], info = new double[INFO_LENGTH];
            settings[SETTING_ITERATION_LIMIT] = -1;
            double[] none = new double[0];
            solveNative(none, none, none, new boolean[0], 0, none, none, 0, new int[0], new int[0], none, 0, settings,
                    null, none, none, none, none, info, null, null, null, null);
            int version = (int) info[INFO_GLPK_VERSION];
            TEXT = version / 1000 + "." + version % 1000;
        }
    }

    /**
     * Solves with the default {@link Options}: primal simplex, scaled, presolve on, no limits, no log.
     *
     * @param model the model, which the solve does not change
     * @return the status, objective and values
     * @see #solve(Model, Options)
     */
    public static Solution solve(Model model) {
        return solve(model, new Options());
    }

    /**
     * Solves the model.
     *
     * @param model   the model, which the solve does not change
     * @param options how to solve it
     * @return the status, objective and values
     * @throws IllegalArgumentException if the model holds something GLPK cannot take (bounds no
     *                                  value can meet, an integer column with a fractional bound,
     *                                  sizes beyond GLPK's limits), or the MIP start does not fit
     *                                  it (see {@link Options#mipStart}); the message names the
     *                                  row or column, by name where it has one. Also if the
     *                                  warm-start basis has another number of rows or columns
     *                                  than the model
     * @throws SolverException          if GLPK stopped on a fatal error of its own
     * @throws OutOfMemoryError         if native memory for the model ran out
     * @throws IllegalStateException    if called from inside another solve on the same thread (from
     *                                  its log consumer, its incumbent consumer or another
     *                                  callback), whose GLPK environment it would share
     * @throws RuntimeException         or any other exception or error the log or incumbent
     *                                  consumer threw, as it was thrown; the solve stopped there
     */
    public static Solution solve(Model model, Options options) {
        Objects.requireNonNull(model, "model");
        Objects.requireNonNull(options, "options");
        int n = model.columnCount(), m = model.rowCount();
        double[] settings = new double[SETTINGS_LENGTH];
        settings[SETTING_MAXIMIZE] = model.isMaximize() ? 1 : 0;
        settings[SETTING_CONSTANT] = model.objectiveConstant();
        settings[SETTING_METHOD] = method(options.method);
        settings[SETTING_PRESOLVE] = options.presolve ? 1 : 0;
        settings[SETTING_TIME_LIMIT] = Double.isInfinite(options.timeLimitSeconds) ? 0 : options.timeLimitSeconds;
        settings[SETTING_ITERATION_LIMIT] = options.iterationLimit == Integer.MAX_VALUE ? -1 : options.iterationLimit;
        settings[SETTING_MIP_GAP] = options.mipGap;
        settings[SETTING_RELAX] = options.relaxIntegers ? 1 : 0;
        settings[SETTING_LOG] = logMode(options.log);
        settings[SETTING_SCALE] = options.scale ? 1 : 0;
        boolean mip = !options.relaxIntegers && model.integerCount() > 0;
        double[] mipStart = mip && options.mipStart != null ? MipStarts.check(model, options.mipStart) : null;
        IncumbentRelay incumbents = mip && options.incumbentConsumer != null
                ? new IncumbentRelay((objective, x, bound) -> options.incumbentConsumer.accept(
                        new Incumbent(objective, x, bound))) : null;
        double[] x = new double[n], reducedCost = mip ? null : new double[n];
        double[] rowActivity = new double[m], rowDual = mip ? null : new double[m];
        double[] info = new double[INFO_LENGTH];
        Basis warmStart = options.warmStart;
        if (warmStart != null) {
            settings[SETTING_WARM_START] = 1;
            checkBasisSize(warmStart, model);
        }
        // The basis goes in as the start and comes back as an LP's final basis.
        int[] basis = warmStart != null ? warmStart.codes() : mip ? null : new int[n + m];
        double[] ranging = !mip && options.ranging ? rangingArray(m, n) : null;
        solveNative(model.columnLowerStorage(), model.columnUpperStorage(), model.costStorage(),
                model.integerStorage(), n, model.rowLowerStorage(), model.rowUpperStorage(), m,
                model.entryRowStorage(), model.entryColumnStorage(), model.entryValueStorage(), model.entryCount(),
                settings,
                options.log == Options.Log.CONSUMER ? options.logConsumer : null, x, reducedCost, rowActivity,
                rowDual, info, basis, ranging, mipStart, incumbents);
        if (info[INFO_FAULT] != FAULT_NONE) throw new IllegalArgumentException(describeFault(model, info));
        String[] columnNames = model.columnNames(), rowNames = model.rowNames();
        return new Solution(Status.values()[(int) info[INFO_STATUS]], info[INFO_OBJECTIVE], x, rowActivity, rowDual,
                reducedCost, info[INFO_MIP] != 0, info[INFO_BEST_BOUND], info[INFO_GAP], (int) info[INFO_ITERATIONS],
                info[INFO_SECONDS],
                columnNames, rowNames,
                (long) info[INFO_NODES],
                info[INFO_BASIS] != 0 ? new Basis(basis, m) : null,
                info[INFO_RANGING] != 0 ? new Ranging(ranging, m, n, columnNames, rowNames) : null,
                noBasis(info[INFO_MIP] != 0, options), noRanging(info[INFO_MIP] != 0, options));
    }

    // Why this kind of solve ends on no basis, or gives no ranging; null where it does.
    private static String noBasis(boolean mip, Options options) {
        if (mip) return "a model solved with integer columns has no basis";
        if (options.method == Method.INTERIOR) return "the interior-point method ends on no basis";
        return null;
    }

    private static String noRanging(boolean mip, Options options) {
        if (mip) return "a model solved with integer columns has no ranging";
        if (options.method == Method.INTERIOR) return "the interior-point method gives no ranging";
        if (!options.ranging) return "ranging was not asked for (Options.ranging)";
        return null;
    }

    private static void checkBasisSize(Basis basis, Model model) {
        if (basis.rowCount() != model.rowCount() || basis.columnCount() != model.columnCount())
            throw new IllegalArgumentException("the warm-start basis has " + basis.rowCount() + " rows and "
                    + basis.columnCount() + " columns, but the model has " + model.rowCount() + " rows and "
                    + model.columnCount() + " columns");
    }

    // RANGING_STRIDE values per row and column; null for a model beyond GLPK's sizes, which the
    // native side refuses before it would fill it.
    private static double[] rangingArray(int m, int n) {
        long length = ((long) m + n) * RANGING_STRIDE;
        return length <= Integer.MAX_VALUE - 8 ? new double[(int) length] : null;
    }

    // The protocol of solveNative, defined here alone: javac -h writes these constants into the
    // header the native side includes (org_kestrovan_Solver.h). Where each setting sits in the
    // settings array:
    static final int SETTING_MAXIMIZE = 0, SETTING_CONSTANT = 1, SETTING_METHOD = 2, SETTING_PRESOLVE = 3,
            SETTING_TIME_LIMIT = 4, SETTING_ITERATION_LIMIT = 5, SETTING_MIP_GAP = 6, SETTING_RELAX = 7,
            SETTING_LOG = 8, SETTING_SCALE = 9, SETTING_WARM_START = 10, SETTINGS_LENGTH = 11;
    // The values of SETTING_METHOD and of SETTING_LOG (where GLPK's log goes).
    static final int METHOD_SIMPLEX = 0, METHOD_DUAL_SIMPLEX = 1, METHOD_INTERIOR = 2;
    static final int LOG_NONE = 0, LOG_STDOUT = 1, LOG_CONSUMER = 2;
    // Where each result sits in the info array the native call fills; INFO_FAULT holds a fault
    // code, FAULT_NONE when the model was taken.
    static final int INFO_STATUS = 0, INFO_OBJECTIVE = 1, INFO_BEST_BOUND = 2, INFO_GAP = 3, INFO_ITERATIONS = 4,
            INFO_SECONDS = 5, INFO_MIP = 6, INFO_FAULT = 7, INFO_FAULT_INDEX = 8, INFO_FAULT_OTHER = 9,
            INFO_FAULT_VALUE = 10, INFO_GLPK_VERSION = 11, INFO_NODES = 12,
            INFO_BASIS = 13, INFO_RANGING = 14, INFO_LENGTH = 15;
    // INFO_BASIS and INFO_RANGING are 1 where the call filled the basis array (an LP's final simplex
    // basis) and the ranging array (an optimal LP's ranging), else 0.
    // A row's or column's status in a basis (the basis array: the rows' statuses, then the
    // columns'), GLPK's own codes.
    static final int BASIS_BASIC = 1, BASIS_AT_LOWER = 2, BASIS_AT_UPPER = 3, BASIS_FREE = 4, BASIS_FIXED = 5;
    // The ranging array: for each row, then each column, RANGING_STRIDE values at these offsets: its
    // activity range and the objective at each end, its cost range and the objective at each end
    // (what each means: Ranging's class comment); infinite where GLPK finds no limit.
    static final int RANGING_ACTIVITY_LOWER = 0, RANGING_ACTIVITY_UPPER = 1, RANGING_OBJECTIVE_AT_ACTIVITY_LOWER = 2,
            RANGING_OBJECTIVE_AT_ACTIVITY_UPPER = 3, RANGING_COST_LOWER = 4, RANGING_COST_UPPER = 5,
            RANGING_OBJECTIVE_AT_COST_LOWER = 6, RANGING_OBJECTIVE_AT_COST_UPPER = 7, RANGING_STRIDE = 8;
    // Why the native checks refused a model. Indices are 0-based; what the index, the other number
    // and the value hold for each is in FaultMessages.
    static final int FAULT_NONE = 0, FAULT_TOO_MANY_COLUMNS = 1, FAULT_TOO_MANY_ROWS = 2, FAULT_TOO_MANY_ENTRIES = 3,
            FAULT_COST_NOT_FINITE = 4, FAULT_COLUMN_LOWER_INVALID = 5, FAULT_COLUMN_UPPER_INVALID = 6,
            FAULT_COLUMN_BOUNDS_CROSS = 7, FAULT_ROW_LOWER_INVALID = 8, FAULT_ROW_UPPER_INVALID = 9,
            FAULT_ROW_BOUNDS_CROSS = 10, FAULT_ENTRY_ROW_OUT_OF_RANGE = 11, FAULT_ENTRY_COLUMN_OUT_OF_RANGE = 12,
            FAULT_ENTRY_NOT_FINITE = 13, FAULT_ENTRY_REPEATED = 14, FAULT_INTEGER_BOUND_FRACTIONAL = 15,
            FAULT_CONSTANT_NOT_FINITE = 16, FAULT_COUNT = 17;

    private static native void solveNative(double[] colLower, double[] colUpper, double[] cost, boolean[] integer,
            int ncols, double[] rowLower, double[] rowUpper, int nrows, int[] entryRow, int[] entryCol,
            double[] entryVal, int nnz, double[] settings, Consumer<String> log, double[] x, double[] reducedCost,
            double[] rowActivity, double[] rowDual, double[] info, int[] basis, double[] ranging, double[] mipStart,
            Object incumbents);

    private static int method(Method method) {
        return switch (method) {
            case SIMPLEX -> METHOD_SIMPLEX;
            case DUAL_SIMPLEX -> METHOD_DUAL_SIMPLEX;
            case INTERIOR -> METHOD_INTERIOR;
        };
    }

    private static int logMode(Options.Log log) {
        return switch (log) {
            case NONE -> LOG_NONE;
            case STANDARD_OUTPUT -> LOG_STDOUT;
            case CONSUMER -> LOG_CONSUMER;
        };
    }

    /** The message of one fault code, from the model and the fault's index, other number and value. */
    private interface FaultMessage {
        String describe(Model model, long index, long other, double value);
    }

    // The message of each fault code, indexed by the code; in a class of its own, so that its
    // sixteen lambdas are made only when a model is refused, not at every program's first solve.
    private static final class FaultMessages {
        static final FaultMessage[] TABLE = new FaultMessage[FAULT_COUNT];

        static {
            FaultMessage[] m = TABLE;
            m[FAULT_TOO_MANY_COLUMNS] = (model, index, other, value) ->
                    "the model has " + index + " columns but GLPK takes at most " + other;
            m[FAULT_TOO_MANY_ROWS] = (model, index, other, value) ->
                    "the model has " + index + " rows but GLPK takes at most " + other;
            m[FAULT_TOO_MANY_ENTRIES] = (model, index, other, value) ->
                    "the model has " + index + " matrix entries but GLPK takes at most " + other;
            m[FAULT_COST_NOT_FINITE] = (model, index, other, value) ->
                    column(model, index) + ": cost is " + number(value);
            m[FAULT_COLUMN_LOWER_INVALID] = (model, index, other, value) ->
                    column(model, index) + ": lower bound " + number(value);
            m[FAULT_COLUMN_UPPER_INVALID] = (model, index, other, value) ->
                    column(model, index) + ": upper bound " + number(value);
            m[FAULT_COLUMN_BOUNDS_CROSS] = (model, index, other, value) -> column(model, index) + ": lower bound "
                    + number(value) + " above upper bound " + number(model.columnUpper((int) index));
            m[FAULT_ROW_LOWER_INVALID] = (model, index, other, value) ->
                    row(model, index) + ": lower bound " + number(value);
            m[FAULT_ROW_UPPER_INVALID] = (model, index, other, value) ->
                    row(model, index) + ": upper bound " + number(value);
            m[FAULT_ROW_BOUNDS_CROSS] = (model, index, other, value) -> row(model, index) + ": lower bound "
                    + number(value) + " above upper bound " + number(model.rowUpper((int) index));
            m[FAULT_ENTRY_ROW_OUT_OF_RANGE] = (model, index, other, value) -> "matrix entry " + index + ": row "
                    + model.entryRow((int) index) + " outside 0.." + (model.rowCount() - 1);
            m[FAULT_ENTRY_COLUMN_OUT_OF_RANGE] = (model, index, other, value) -> "matrix entry " + index + ": column "
                    + model.entryColumn((int) index) + " outside 0.." + (model.columnCount() - 1);
            m[FAULT_ENTRY_NOT_FINITE] = (model, index, other, value) -> entry(model, index) + ": matrix value "
                    + number(value);
            m[FAULT_ENTRY_REPEATED] = (model, index, other, value) -> entry(model, index)
                    + ": given twice (matrix entries "
                    + other + " and " + index + ")";
            m[FAULT_INTEGER_BOUND_FRACTIONAL] = (model, index, other, value) -> column(model, index)
                    + ": integer column with bound " + number(value) + " that is not a whole number";
            m[FAULT_CONSTANT_NOT_FINITE] = (model, index, other, value) -> "objective constant is " + number(value);
        }
    }

    private static String describeFault(Model model, double[] info) {
        int kind = (int) info[INFO_FAULT];
        FaultMessage message = kind > FAULT_NONE && kind < FAULT_COUNT ? FaultMessages.TABLE[kind] : null;
        if (message == null) return "the model was refused (fault " + kind + ")";
        return message.describe(model, (long) info[INFO_FAULT_INDEX], (long) info[INFO_FAULT_OTHER],
                info[INFO_FAULT_VALUE]);
    }

    // The row and column of a matrix entry.
    private static String entry(Model model, long index) {
        return row(model, model.entryRow((int) index)) + ", " + column(model, model.entryColumn((int) index));
    }

    private static String column(Model model, long index) {
        return "column " + name(model.columnNames(), index);
    }

    private static String row(Model model, long index) {
        return "row " + name(model.rowNames(), index);
    }

    private static String name(String[] names, long index) {
        if (names != null && index < names.length && names[(int) index] != null) return names[(int) index];
        return Long.toString(index);
    }

    private static String number(double value) {
        return Model.number(value);
    }
}
