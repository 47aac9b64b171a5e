// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;

import org.kestrovan.internal.IncumbentRelay;
import org.kestrovan.internal.Layout;
import org.kestrovan.internal.MipStarts;
import org.kestrovan.internal.ModelChecks;
import org.kestrovan.internal.NativeLibrary;
import org.kestrovan.internal.Race;
import org.kestrovan.internal.SolveRequest;
import org.kestrovan.internal.SolveResult;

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
        return glpkVersionNative();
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
        SolveRequest request = new SolveRequest(model.storage());
        options.settingsInto(request);
        boolean mip = !options.relaxIntegers && model.integerCount() > 0;
        if (mip && options.mipStart != null) request.mipStart = MipStarts.check(model, options.mipStart);
        if (mip && options.incumbentConsumer != null)
            request.incumbents = new IncumbentRelay((objective, x, bound) -> options.incumbentConsumer.accept(
                    new Incumbent(objective, x, bound)));
        Basis warmStart = options.warmStart;
        if (warmStart != null) {
            checkBasisSize(warmStart, model);
            request.warmStart = warmStart.codes();
        }
        SolveResult result = new SolveResult();
        result.x = new double[n];
        result.rowActivity = new double[m];
        if (!mip) {
            result.reducedCost = new double[n];
            result.rowDual = new double[m];
            result.basis = new int[n + m];
            if (options.ranging) result.ranging = rangingArray(m, n);
        }
        solveNative(request, result);
        if (result.fault != FAULT_NONE) throw new IllegalArgumentException(describeFault(model, result));
        String[] columnNames = model.storage().columnNames(), rowNames = model.storage().rowNames();
        return new Solution(status(result.status), result.objective, result.x, result.rowActivity, result.rowDual,
                result.reducedCost, result.mip, result.bestBound, result.gap, result.iterations, result.seconds,
                columnNames, rowNames, result.nodes,
                result.basisFilled ? new Basis(result.basis, m) : null,
                result.rangingFilled ? new Ranging(result.ranging, m, n, columnNames, rowNames) : null,
                noBasis(result.mip, options), noRanging(result.mip, options))
                .withSettings(settingsUsed(options, result));
    }

    /**
     * Solves the model under several settings at once, each on a thread of its own with its own
     * GLPK environment, and takes the first that proves its verdict: an optimum (within its gap),
     * or that the model is infeasible or unbounded. The others are interrupted then, which stops
     * branch and bound at GLPK's next callback (a relaxation under way runs to its end), and joined:
     * no thread of the race is left running when it returns. Where none proves anything (each
     * stopped at its limit), the answer is the best integer point over all with the best bound over
     * all (each setting's bound holds for the model), and its gap from those two. The first setting
     * runs alone for its first 10 ms: a model it settles by then costs no other thread.
     *
     * <p>No setting is best on every model (p0548 takes 68,585 nodes by default and 7 with all
     * cuts; tsp takes 40 times longer with them): a race costs the cores it takes and gains the
     * fastest setting's time. Without settings it races {@link #defaultPortfolio} of default
     * options. A model without integer columns (or whose settings relax them) is solved once,
     * with the first settings, not raced. Each setting's log and incumbent consumer are called on its
     * own thread. Points found by one setting are not handed to the others: with GLPK's MIP
     * presolver on (the default) a setting searches a problem of its own, in other columns.
     *
     * <p>{@link Thread#interrupt()} of the caller stops every setting, and the race returns what
     * they have, as a limit does, with the interrupt flag left set. {@link Solution#settings()}
     * gives the winner's settings with "raced" (how many) and "winner" (its index among those
     * given).
     *
     * @param model   the model, which no solve changes
     * @param options the settings to race (at least one), or none for the default portfolio
     * @return the winner's solution, or the best over all where none proved its verdict
     * @throws IllegalArgumentException as {@link #solve(Model, Options)}, or where some of the settings
     *                                  relax the integer columns and others do not
     * @throws NullPointerException     for a null model or setting
     * @throws SolverException         if GLPK failed under every setting (a setting under which it
     *                                  fails drops out of the race while the others go on: GLPK
     *                                  5.0's cover cuts stop with a fatal error on some models)
     * @throws RuntimeException         whatever else a setting threw first (its log or incumbent
     *                                  consumer's exception, say; the others are stopped first)
     */
    public static Solution race(Model model, Options... options) {
        Objects.requireNonNull(model, "model");
        List<Options> entries = new ArrayList<>();
        for (Options o : options) entries.add(Objects.requireNonNull(o, "options"));
        if (entries.isEmpty()) entries.addAll(defaultPortfolio(new Options()));
        Options first = entries.get(0);
        // A relaxation's optimum would win a race of integer searches with an answer of another model.
        for (Options o : entries)
            if (o.relaxIntegers != first.relaxIntegers)
                throw new IllegalArgumentException("the settings raced must all keep or all relax the integer columns"
                        + " (relaxIntegers)");
        if (entries.size() == 1 || first.relaxIntegers || model.integerCount() == 0) return solve(model, first);
        return Race.run(model, entries);
    }

    /**
     * The settings {@link #race} runs where none are given, each a copy of {@code base} (its limits,
     * gap and log) with: GLPK's defaults; all cuts; all cuts with pseudocost branching and the
     * feasibility pump. A race is only as fast as the winner's share of the cores, so the portfolio
     * has as many settings as the machine has cores, from 2 to those 3, in that order: on 2 cores the
     * first two, which are the fastest on one model or another of the MIPs measured.
     *
     * @param base the settings the portfolio varies
     * @return new Options objects, the first the base's copy
     */
    public static List<Options> defaultPortfolio(Options base) {
        Objects.requireNonNull(base, "base");
        List<Options> all = List.of(base.copy(), base.copy().allCuts(),
                base.copy().allCuts().branching(Branching.PSEUDOCOST).feasibilityPump(true));
        int size = Math.max(2, Math.min(all.size(), Runtime.getRuntime().availableProcessors()));
        return new ArrayList<>(all.subList(0, size));
    }

    // The settings as the solve used them (Solution.settings()), the presolvers as they ran.
    private static Map<String, Object> settingsUsed(Options o, SolveResult result) {
        Map<String, Object> used = new LinkedHashMap<>();
        used.put("method", switch (o.method) {
            case SIMPLEX -> "simplex";
            case DUAL_SIMPLEX -> "dual";
            case INTERIOR -> "interior";
        });
        used.put("presolve", result.lpPresolved);
        if (result.mip) {
            used.put("mipPresolve", result.mipPresolved);
            List<String> cuts = new ArrayList<>();
            for (Cut cut : o.cuts) cuts.add(cut.label());
            used.put("cuts", List.copyOf(cuts));
            used.put("branching", o.branching.label());
            used.put("backtracking", o.backtracking.label());
            used.put("rounding", o.rounding);
            used.put("feasibilityPump", o.feasibilityPump);
            used.put("proximitySearch", o.proximitySeconds);
        }
        used.put("pricing", o.pricing.label());
        used.put("ratioTest", o.ratioTest.label());
        used.put("primalTolerance", o.primalTolerance);
        used.put("dualTolerance", o.dualTolerance);
        used.put("pivotTolerance", o.pivotTolerance);
        return used;
    }

    // The status a code of the native side stands for (STATUS_ constants, which the native side
    // checks against its own at compile time).
    static Status status(int code) {
        return switch (code) {
            case STATUS_OPTIMAL -> Status.OPTIMAL;
            case STATUS_FEASIBLE -> Status.FEASIBLE;
            case STATUS_INFEASIBLE -> Status.INFEASIBLE;
            case STATUS_UNBOUNDED -> Status.UNBOUNDED;
            case STATUS_NO_SOLUTION -> Status.NO_SOLUTION;
            case STATUS_UNDEFINED -> Status.UNDEFINED;
            default -> throw new IllegalStateException("kestrovan: the native solve ended with status code " + code
                    + ", which is none of Status");
        };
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
    // header the native side includes (org_kestrovan_Solver.h), which checks its own against them.
    // SolveRequest's method and logMode (where GLPK's log goes):
    static final int METHOD_SIMPLEX = 0, METHOD_DUAL_SIMPLEX = 1, METHOD_INTERIOR = 2;
    static final int LOG_NONE = 0, LOG_STDOUT = 1, LOG_CONSUMER = 2;
    // SolveRequest's cuts (bits), branching and backtracking (GLPK's br_tech and bt_tech codes),
    // pricing and ratio test (GLPK's codes).
    static final int CUT_GOMORY = 1, CUT_MIR = 2, CUT_COVER = 4, CUT_CLIQUE = 8;
    static final int BRANCH_FIRST = 1, BRANCH_LAST = 2, BRANCH_MOST_FRACTIONAL = 3, BRANCH_DRIEBECK_TOMLIN = 4,
            BRANCH_PSEUDOCOST = 5;
    static final int BACKTRACK_DEPTH_FIRST = 1, BACKTRACK_BREADTH_FIRST = 2, BACKTRACK_BEST_BOUND = 3,
            BACKTRACK_BEST_PROJECTION = 4;
    static final int PRICING_TEXTBOOK = 0x11, PRICING_STEEPEST_EDGE = 0x22;
    static final int RATIO_TEST_TEXTBOOK = 0x11, RATIO_TEST_HARRIS = 0x22;
    // SolveResult's status.
    static final int STATUS_OPTIMAL = 0, STATUS_FEASIBLE = 1, STATUS_INFEASIBLE = 2, STATUS_UNBOUNDED = 3,
            STATUS_NO_SOLUTION = 4, STATUS_UNDEFINED = 5;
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

    // Solves request's model and fills result; a refused model is reported in result.fault, a GLPK
    // failure throws SolverException.
    private static native void solveNative(SolveRequest request, SolveResult result);

    // The version of the GLPK the library is linked with, e.g. "5.0".
    private static native String glpkVersionNative();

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

    private static String describeFault(Model model, SolveResult result) {
        int kind = result.fault;
        FaultMessage message = kind > FAULT_NONE && kind < FAULT_COUNT ? FaultMessages.TABLE[kind] : null;
        if (message == null) return "the model was refused (fault " + kind + ")";
        return message.describe(model, result.faultIndex, result.faultOther, result.faultValue);
    }

    // The row and column of a matrix entry.
    private static String entry(Model model, long index) {
        return row(model, model.entryRow((int) index)) + ", " + column(model, model.entryColumn((int) index));
    }

    private static String column(Model model, long index) {
        return "column " + name(model.storage().columnNames(), index);
    }

    private static String row(Model model, long index) {
        return "row " + name(model.storage().rowNames(), index);
    }

    private static String name(String[] names, long index) {
        if (names != null && index < names.length && names[(int) index] != null) return names[(int) index];
        return Long.toString(index);
    }

    private static String number(double value) {
        return ModelChecks.number(value);
    }
}
