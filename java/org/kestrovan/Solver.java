// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.Objects;
import java.util.function.Consumer;

import org.kestrovan.internal.Layout;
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
     * The versions of kestrovan and of the GLPK it solves with.
     *
     * @return e.g. {@code "kestrovan 1.0.0, GLPK 5.0"}
     */
    public static String version() {
        return "kestrovan " + Layout.VERSION + ", GLPK " + glpkVersion();
    }

    private static native String glpkVersion();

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
     *                                  sizes beyond GLPK's limits); the message names the row or
     *                                  column, by name where it has one
     * @throws SolverException          if GLPK stopped on a fatal error of its own
     * @throws OutOfMemoryError         if native memory for the model ran out
     */
    public static Solution solve(Model model, Options options) {
        Objects.requireNonNull(model, "model");
        Objects.requireNonNull(options, "options");
        int n = model.ncols, m = model.nrows;
        double[] settings = {
            model.maximize ? 1 : 0,
            model.objectiveConstant,
            options.method.ordinal(),
            options.presolve ? 1 : 0,
            Double.isInfinite(options.timeLimitSeconds) ? 0 : options.timeLimitSeconds,
            options.iterationLimit == Integer.MAX_VALUE ? -1 : options.iterationLimit,
            options.mipGap,
            options.relaxIntegers ? 1 : 0,
            options.log.ordinal(),
            options.scale ? 1 : 0,
        };
        boolean mip = !options.relaxIntegers && model.integerCount() > 0;
        double[] x = new double[n], reducedCost = mip ? null : new double[n];
        double[] rowActivity = new double[m], rowDual = mip ? null : new double[m];
        double[] info = new double[INFO_LENGTH];
        solveNative(model.colLower, model.colUpper, model.cost, model.integer, n, model.rowLower, model.rowUpper, m,
                model.entryRow, model.entryCol, model.entryVal, model.nnz, settings,
                options.log == Options.Log.CONSUMER ? options.logConsumer : null, x, reducedCost, rowActivity,
                rowDual, info);
        if (info[FAULT] != 0) throw new IllegalArgumentException(describeFault(model, info));
        return new Solution(Status.values()[(int) info[STATUS]], info[OBJECTIVE], x, rowActivity, rowDual,
                reducedCost, info[MIP] != 0, info[BEST_BOUND], info[GAP], (int) info[ITERATIONS], info[SECONDS],
                copy(model.colNames, n), copy(model.rowNames, m));
    }

    // The layout of the info array the native call fills.
    static final int STATUS = 0, OBJECTIVE = 1, BEST_BOUND = 2, GAP = 3, ITERATIONS = 4, SECONDS = 5, MIP = 6,
            FAULT = 7, FAULT_INDEX = 8, FAULT_OTHER = 9, FAULT_VALUE = 10, INFO_LENGTH = 11;

    private static native void solveNative(double[] colLower, double[] colUpper, double[] cost, boolean[] integer,
            int ncols, double[] rowLower, double[] rowUpper, int nrows, int[] entryRow, int[] entryCol,
            double[] entryVal, int nnz, double[] settings, Consumer<String> log, double[] x, double[] reducedCost,
            double[] rowActivity, double[] rowDual, double[] info);

    // Fault kinds, as the native checks report them.
    private static String describeFault(Model model, double[] info) {
        int kind = (int) info[FAULT];
        long index = (long) info[FAULT_INDEX], other = (long) info[FAULT_OTHER];
        double value = info[FAULT_VALUE];
        switch (kind) {
            case 1: return "the model has " + index + " columns but GLPK takes at most " + other;
            case 2: return "the model has " + index + " rows but GLPK takes at most " + other;
            case 3: return "the model has " + index + " matrix entries but GLPK takes at most " + other;
            case 4: return column(model, index) + ": cost is " + number(value);
            case 5: return column(model, index) + ": lower bound " + number(value);
            case 6: return column(model, index) + ": upper bound " + number(value);
            case 7: return column(model, index) + ": lower bound " + number(value) + " above upper bound "
                    + number(model.colUpper[(int) index]);
            case 8: return row(model, index) + ": lower bound " + number(value);
            case 9: return row(model, index) + ": upper bound " + number(value);
            case 10: return row(model, index) + ": lower bound " + number(value) + " above upper bound "
                    + number(model.rowUpper[(int) index]);
            case 11: return "matrix entry " + index + ": row " + model.entryRow[(int) index] + " outside 0.."
                    + (model.nrows - 1);
            case 12: return "matrix entry " + index + ": column " + model.entryCol[(int) index] + " outside 0.."
                    + (model.ncols - 1);
            case 13: return row(model, model.entryRow[(int) index]) + ", " + column(model, model.entryCol[(int) index])
                    + ": matrix value " + number(value);
            case 14: return row(model, model.entryRow[(int) index]) + ", " + column(model, model.entryCol[(int) index])
                    + ": given twice (matrix entries " + other + " and " + index + ")";
            case 15: return column(model, index) + ": integer column with bound " + number(value)
                    + " that is not a whole number";
            case 16: return "objective constant is " + number(value);
            default: return "the model was refused (fault " + kind + ")";
        }
    }

    private static String column(Model model, long index) {
        return "column " + name(model.colNames, index);
    }

    private static String row(Model model, long index) {
        return "row " + name(model.rowNames, index);
    }

    private static String name(String[] names, long index) {
        if (names != null && index < names.length && names[(int) index] != null) return names[(int) index];
        return Long.toString(index);
    }

    private static String number(double value) {
        if (Double.isNaN(value)) return "NaN";
        if (Double.isInfinite(value)) return value > 0 ? "+inf" : "-inf";
        return value == Math.rint(value) && Math.abs(value) < 1e15 ? Long.toString((long) value) : Double.toString(value);
    }

    private static String[] copy(String[] names, int count) {
        if (names == null) return null;
        String[] copy = new String[count];
        System.arraycopy(names, 0, copy, 0, Math.min(count, names.length));
        return copy;
    }
}
