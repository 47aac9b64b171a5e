// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.EnumSet;
import java.util.Objects;
import java.util.Set;
import java.util.function.Consumer;

import org.kestrovan.internal.SolveRequest;

/**
 * How to solve: the method, presolve, limits, the MIP gap, where GLPK's log goes, and every setting
 * of GLPK's branch and bound (cuts, branching, backtracking, heuristics, its presolver) and of its
 * simplex method (pricing, ratio test, tolerances), each with GLPK's default. The setters
 * return this object, so options read as one expression:
 * {@code new Options().method(Method.DUAL_SIMPLEX).timeLimit(5)}. An Options object may be shared
 * by solves on several threads once it is no longer changed.
 */
public final class Options {

    /** Where GLPK's log goes. */
    public enum Log {
        /** Nowhere (the default): a solve writes nothing. */
        NONE,
        /** The process's standard output (file descriptor 1), one whole line at a time. */
        STANDARD_OUTPUT,
        /** The consumer given to {@link #log(Consumer)}. */
        CONSUMER
    }

    Method method = Method.SIMPLEX;
    boolean presolve = true;
    boolean scale = true;
    double timeLimitSeconds = Double.POSITIVE_INFINITY;
    int iterationLimit = Integer.MAX_VALUE;
    double mipGap = 0.0;
    boolean relaxIntegers = false;
    Log log = Log.NONE;
    Consumer<String> logConsumer;
    double[] mipStart;
    Consumer<Incumbent> incumbentConsumer;
    Basis warmStart;
    boolean ranging = false;
    // Branch and bound's settings, GLPK's defaults (glp_init_iocp).
    EnumSet<Cut> cuts = EnumSet.noneOf(Cut.class);
    Branching branching = Branching.DRIEBECK_TOMLIN;
    Backtracking backtracking = Backtracking.BEST_BOUND;
    boolean feasibilityPump = false;
    double proximitySeconds = 0;  // 0: off
    boolean rounding = true;
    boolean mipPresolve = true;
    // The simplex method's settings, GLPK's defaults (glp_init_smcp).
    Pricing pricing = Pricing.STEEPEST_EDGE;
    RatioTest ratioTest = RatioTest.HARRIS;
    double primalTolerance = 1e-7;
    double dualTolerance = 1e-7;
    double pivotTolerance = 1e-9;

    /** Options with every default: primal simplex, presolve and scaling on, no limits, no log. */
    public Options() {
    }

    /**
     * A copy of these options with every setting as it is here: the method, presolve, scaling,
     * the limits, the MIP gap, the relaxation, the log and its consumer, the MIP start (its array
     * copied), the incumbent consumer, the starting basis, ranging, and every setting of branch and
     * bound and of the simplex method. Changing either object
     * afterwards leaves the other as it was; the consumers and the basis (which does not change)
     * are shared. A copy is how to solve with options that differ in one setting from options
     * that other threads may still be using.
     *
     * @return a new Options object with the same settings
     */
    public Options copy() {
        Options copy = new Options();
        copy.method = method;
        copy.presolve = presolve;
        copy.scale = scale;
        copy.timeLimitSeconds = timeLimitSeconds;
        copy.iterationLimit = iterationLimit;
        copy.mipGap = mipGap;
        copy.relaxIntegers = relaxIntegers;
        copy.log = log;
        copy.logConsumer = logConsumer;
        copy.mipStart = mipStart == null ? null : mipStart.clone();
        copy.incumbentConsumer = incumbentConsumer;
        copy.warmStart = warmStart;
        copy.ranging = ranging;
        copy.cuts = EnumSet.copyOf(cuts);
        copy.branching = branching;
        copy.backtracking = backtracking;
        copy.feasibilityPump = feasibilityPump;
        copy.proximitySeconds = proximitySeconds;
        copy.rounding = rounding;
        copy.mipPresolve = mipPresolve;
        copy.pricing = pricing;
        copy.ratioTest = ratioTest;
        copy.primalTolerance = primalTolerance;
        copy.dualTolerance = dualTolerance;
        copy.pivotTolerance = pivotTolerance;
        return copy;
    }

    /**
     * The method for the LP (default {@link Method#SIMPLEX}).
     * @param method the method
     * @return these options
     */
    public Options method(Method method) {
        this.method = Objects.requireNonNull(method, "method");
        return this;
    }

    /**
     * Whether GLPK's presolver runs first (default on, as glpsol has it); off, the simplex method
     * starts from an advanced initial basis of the whole model. For a model with integer columns
     * it is GLPK's MIP presolver, which also solves the relaxation.
     *
     * <p>At a limit the presolver gives back no point: GLPK can turn a solution of the presolved
     * model back into one of the whole model only when it is optimal, so an LP stopped by a limit
     * with the presolver on ends {@link Status#NO_SOLUTION}, with no values. Turn it off to get the
     * feasible point the simplex method reached ({@link Status#FEASIBLE}).
     *
     * <p>GLPK's LP presolver is slow on a row with very many entries: one row over 50,000 columns
     * took it from 18 s to over 3 minutes here, depending on the data, against under 2 s for the
     * whole solve without it. For such models turn it off; with the log on, a presolve of more than
     * 5 s adds a line to the log saying so.
     *
     * @param presolve true to presolve
     * @return these options
     */
    public Options presolve(boolean presolve) {
        this.presolve = presolve;
        return this;
    }

    /**
     * Whether GLPK scales the rows and columns before the simplex method (default on, as glpsol
     * does it: {@code glp_scale_prob} with {@code GLP_SF_AUTO}); the solution is given unscaled
     * either way. Scaling usually saves iterations; the interior-point method does not use it (it
     * solves the model unscaled, as {@code glpsol --interior --noscale} does), and
     * the presolver (when on) scales the model it makes whatever this says. A matrix with entries
     * beyond what GLPK's scaling can take (magnitudes below 1e-150 or above 1e150, where it would
     * stop with a fatal error) is scaled by powers of 2 computed in logarithms instead, even with
     * scaling off (unscaled, the simplex method would answer wrongly), and solved without the
     * presolver; the log says so.
     *
     * @param scale true to scale
     * @return these options
     */
    public Options scale(boolean scale) {
        this.scale = scale;
        return this;
    }

    /**
     * Stops the solve after this many seconds of GLPK's own time (default: no limit); the solution
     * then has status {@link Status#FEASIBLE} or {@link Status#NO_SOLUTION}. Branch and bound checks
     * it before each node, and GLPK stops a node's LP that runs 0.2 s past it.
     *
     * @param seconds the limit, above 0
     * @return these options
     * @throws IllegalArgumentException if seconds is not above 0
     */
    public Options timeLimit(double seconds) {
        if (!(seconds > 0)) throw new IllegalArgumentException("time limit must be above 0 seconds: " + seconds);
        this.timeLimitSeconds = seconds;
        return this;
    }

    /**
     * Stops the simplex method after this many iterations (default: no limit), counted over the
     * whole solve. For a model with integer columns the count goes on through branch and bound,
     * which stops at its first callback once the count reaches the limit (GLPK's branch and bound
     * has no limit of its own; a node's LP is not cut short, so the count may pass the limit by
     * that LP's iterations); the status is then {@link Status#FEASIBLE} with the best integer
     * point found, or {@link Status#NO_SOLUTION}. With a limit an integer model is solved without
     * GLPK's MIP presolver, as {@code presolve(false)} does: the presolver solves its relaxation
     * with no limit, out of reach of one. A limit of 0 means no iteration at all, as GLPK's
     * {@code it_lim} 0 does: the simplex method stops at its starting basis (the presolver, when
     * on, still runs, and gives back no point).
     * @param iterations the limit, at least 0
     * @return these options
     * @throws IllegalArgumentException if iterations is negative
     */
    public Options iterationLimit(int iterations) {
        if (iterations < 0) throw new IllegalArgumentException("iteration limit must not be negative: " + iterations);
        this.iterationLimit = iterations;
        return this;
    }

    /**
     * For models with integer columns: the relative gap between the best integer solution and the
     * best bound at which the search stops and calls the solution optimal (default 0). It is
     * checked where GLPK checks its own, before each node, so the search ends where glpsol's with
     * {@code --mipgap} does; the solution's {@link Solution#gap()} is then at most this gap.
     *
     * @param gap the relative gap, finite and at least 0
     * @return these options
     * @throws IllegalArgumentException if gap is negative, infinite or NaN
     */
    public Options mipGap(double gap) {
        if (!(gap >= 0) || Double.isInfinite(gap)) throw new IllegalArgumentException("MIP gap must be finite and at least 0: " + gap);
        this.mipGap = gap;
        return this;
    }

    /**
     * Solves the LP relaxation of a model with integer columns (default off).
     * @param relax true to take integer columns as continuous
     * @return these options
     */
    public Options relaxIntegers(boolean relax) {
        this.relaxIntegers = relax;
        return this;
    }

    /**
     * Sends GLPK's log nowhere (the default) or to the process's standard output.
     * @param where {@link Log#NONE} or {@link Log#STANDARD_OUTPUT}
     * @return these options
     * @throws IllegalArgumentException for {@link Log#CONSUMER}: use {@link #log(Consumer)}
     */
    public Options log(Log where) {
        Objects.requireNonNull(where, "where");
        if (where == Log.CONSUMER) throw new IllegalArgumentException("give the consumer: log(Consumer)");
        this.log = where;
        this.logConsumer = null;
        return this;
    }

    /**
     * Hands GLPK's log to the consumer, one whole line at a time (without its line end), on the
     * thread that called {@link Solver#solve}. If the consumer throws, it is called no more and the
     * solve ends by throwing that exception.
     *
     * @param consumer what takes each line of the log
     * @return these options
     */
    public Options log(Consumer<String> consumer) {
        this.logConsumer = Objects.requireNonNull(consumer, "consumer");
        this.log = Log.CONSUMER;
        return this;
    }

    /**
     * For models with integer columns: a point handed to branch and bound as its first incumbent
     * (default none), one value per column in the model's column order; the array is copied. A
     * good start lets the search prune from its first node on.
     *
     * <p>The point is checked against the model when the solve starts and refused with an
     * {@link IllegalArgumentException} naming the column or row, its value and the bound: it must
     * have one finite value per column, each integer column within 1e-6 of a whole number (the
     * whole number is what GLPK gets), and every column's value and row's activity within its
     * bounds, where a bound b may be missed by at most {@code 1e-6 * (1 + |b|)}.
     *
     * <p>GLPK takes a start in the columns of the problem it searches, so with a start the search
     * runs on the model itself: GLPK's presolver is left out (as {@code presolve(false)} does),
     * and the simplex method solves the relaxation first. GLPK takes the start at the first node
     * whose relaxation is not integral, before its own heuristics; where the relaxation at the
     * root is already integral, the search ends there and the start is not needed. GLPK keeps a
     * start only if it is better than the incumbent it has (it has none at that point, as the
     * search runs here); {@link #onIncumbent} shows whether it was kept: the start is then the
     * first incumbent. Ignored where the model is solved without integer columns.
     *
     * @param x the value of each column, or null for no start
     * @return these options
     */
    public Options mipStart(double[] x) {
        this.mipStart = x == null ? null : x.clone();
        return this;
    }

    /**
     * For models with integer columns: the consumer told of each new integer point of branch and
     * bound as the search finds it (default none), on the thread that called
     * {@link Solver#solve}, while the solve runs. Each {@link Incumbent} is strictly better than
     * the one before; the last is the solution's point and objective. Points found by GLPK's own
     * heuristics are told too, at GLPK's next callback (or at the end of the search).
     *
     * <p>If the consumer throws, it is called no more, the search stops, GLPK's problem is freed
     * and {@link Solver#solve} throws that exception as it was thrown. A solve started from inside
     * the consumer on the same thread is refused with an {@link IllegalStateException}. The
     * consumer changes nothing of the search: the presolver stays as {@link #presolve} says (GLPK
     * turns each incumbent of its presolved problem back into the model's columns). Ignored where
     * the model is solved without integer columns.
     *
     * @param consumer what takes each new integer point, or null for none
     * @return these options
     */
    public Options onIncumbent(Consumer<Incumbent> consumer) {
        this.incumbentConsumer = consumer;
        return this;
    }

    /** @return a copy of the MIP start, or null for none */
    public double[] mipStart() {
        return mipStart == null ? null : mipStart.clone();
    }

    /**
     * Starts the simplex method from this basis (default none: GLPK builds an advanced basis),
     * typically {@link Solution#basis()} of an earlier solve of the same model before a change of
     * a cost, a bound or a matrix value: from the old optimal basis a re-solve usually takes a few
     * iterations where a solve from scratch takes hundreds. After a change of costs the old basis
     * stays primal feasible, and the primal simplex method (the default) goes on from it; after a
     * change of bounds it stays dual feasible, and {@link Method#DUAL_SIMPLEX} is the natural
     * method.
     *
     * <p>A solve with a starting basis runs without GLPK's presolver, whatever {@link #presolve}
     * says: the presolver builds a smaller problem of its own and would throw the basis away.
     * Scaling is as {@link #scale} says. A status that does not fit its row's or column's bounds
     * (at its upper bound for a column without one, say) is taken as GLPK takes it: a non-basic
     * free variable is {@link Basis.Status#FREE}, a fixed one {@link Basis.Status#FIXED}, one with a
     * lower bound only {@link Basis.Status#AT_LOWER}, one with an upper bound only {@link
     * Basis.Status#AT_UPPER}, and one with both bounds at its lower bound unless it is at its upper
     * bound. Where the statuses are no basis of the model (not as many basic rows and columns as
     * the model has rows, or a singular basis matrix, an empty basic column or row among them) the
     * solve starts from GLPK's advanced basis instead, as without a start, and a line of the log
     * says why. So does a solve whose simplex method reaches no verdict from the basis in 20
     * iterations per row and column plus 1000 (an ill-conditioned basis it would cycle from).
     *
     * <p>For a model with integer columns the simplex method solves the relaxation from this basis,
     * then branch and bound goes on (a basis for it comes from a solve with {@link #relaxIntegers}).
     * The interior-point method does not use it.
     *
     * @param basis the starting basis, with as many rows and columns as the model (checked by
     *              {@link Solver#solve}, which refuses another size with an
     *              {@link IllegalArgumentException}), or null for none
     * @return these options
     */
    public Options warmStart(Basis basis) {
        this.warmStart = basis;
        return this;
    }

    /**
     * Asks for the sensitivity ranging of an optimal LP (default off): {@link Solution#ranging()}
     * then gives how far each cost and each bound may move before the optimal basis changes, as
     * GLPK computes it ({@code glpsol --ranges} prints the same numbers). It comes with the solve,
     * in the same native call; on the netlib models it takes about as long as the solve itself. Given only
     * for an LP solved to {@link Status#OPTIMAL} by the simplex method.
     *
     * @param ranging true to compute the ranging
     * @return these options
     */
    public Options ranging(boolean ranging) {
        this.ranging = ranging;
        return this;
    }

    /** @return the basis the simplex method starts from, or null for none */
    public Basis warmStart() {
        return warmStart;
    }

    // ---- branch and bound ----

    /**
     * For models with integer columns: the cutting planes branch and bound adds (default none, as
     * GLPK and glpsol have it). {@code cuts()} with no argument turns them all off; {@link
     * #allCuts()} turns them all on, as {@code glpsol --cuts} does.
     *
     * @param kinds the cuts to add; the others are off
     * @return these options
     */
    public Options cuts(Cut... kinds) {
        EnumSet<Cut> chosen = EnumSet.noneOf(Cut.class);
        for (Cut kind : kinds) chosen.add(Objects.requireNonNull(kind, "cut"));
        this.cuts = chosen;
        return this;
    }

    /**
     * Every kind of cut on: Gomory's mixed integer cuts, MIR, cover and clique cuts ({@code glpsol
     * --cuts}).
     *
     * @return these options
     */
    public Options allCuts() {
        this.cuts = EnumSet.allOf(Cut.class);
        return this;
    }

    /** @return the cuts branch and bound adds (a copy) */
    public Set<Cut> cuts() {
        return EnumSet.copyOf(cuts);
    }

    /**
     * For models with integer columns: the column branch and bound branches on (default {@link
     * Branching#DRIEBECK_TOMLIN}, GLPK's).
     *
     * @param branching the rule
     * @return these options
     */
    public Options branching(Branching branching) {
        this.branching = Objects.requireNonNull(branching, "branching");
        return this;
    }

    /** @return the branching rule */
    public Branching branching() {
        return branching;
    }

    /**
     * For models with integer columns: the node branch and bound goes on with (default {@link
     * Backtracking#BEST_BOUND}, GLPK's).
     *
     * @param backtracking the rule
     * @return these options
     */
    public Options backtracking(Backtracking backtracking) {
        this.backtracking = Objects.requireNonNull(backtracking, "backtracking");
        return this;
    }

    /** @return the backtracking rule */
    public Backtracking backtracking() {
        return backtracking;
    }

    /**
     * For models with integer columns: GLPK's feasibility pump heuristic at the root (default off,
     * {@code glpsol --fpump}).
     *
     * @param on true to run it
     * @return these options
     */
    public Options feasibilityPump(boolean on) {
        this.feasibilityPump = on;
        return this;
    }

    /** @return whether the feasibility pump runs */
    public boolean feasibilityPump() {
        return feasibilityPump;
    }

    /**
     * For models with integer columns: GLPK's proximity search heuristic at the root, for at most
     * this many seconds (default off; {@code glpsol --proxy} gives it 60). GLPK counts its time in
     * whole milliseconds, so the seconds are rounded to them. It runs only once an incumbent exists,
     * within the time limit ({@link #timeLimit}) where there is one; while it runs, an interrupt
     * waits for it (GLPK makes no callback from inside it).
     *
     * @param seconds its time limit, above 0 and at most 2,000,000 (GLPK's limit fits an int of
     *                milliseconds); 0 turns it off
     * @return these options
     * @throws IllegalArgumentException for a negative, NaN or too large value, or one below a
     *                                  millisecond
     */
    public Options proximitySearch(double seconds) {
        if (seconds != 0 && !(seconds >= 0.001 && seconds <= 2_000_000))
            throw new IllegalArgumentException("proximity search time must be 0 (off) or from 0.001 to 2000000"
                    + " seconds: " + seconds);
        this.proximitySeconds = seconds;
        return this;
    }

    /** @return the proximity search's time limit in seconds; 0 where it is off */
    public double proximitySearch() {
        return proximitySeconds;
    }

    /**
     * For models with integer columns: GLPK's simple rounding heuristic at each node (default on,
     * as in GLPK).
     *
     * @param on false to turn it off
     * @return these options
     */
    public Options roundingHeuristic(boolean on) {
        this.rounding = on;
        return this;
    }

    /** @return whether the rounding heuristic runs */
    public boolean roundingHeuristic() {
        return rounding;
    }

    /**
     * For models with integer columns: whether GLPK's MIP presolver runs (default on, as glpsol's
     * {@code --intopt} has it), apart from the LP presolver: off ({@code glpsol --nointopt}), the
     * simplex method solves the whole model's relaxation first, with the LP presolver as {@link
     * #presolve} says, and branch and bound goes on from it. {@code presolve(false)} turns both off.
     * The MIP presolver is also left out with a MIP start, a starting basis or an iteration limit
     * (see those); {@link Solution#settings()} says whether it ran.
     *
     * @param on false to turn the MIP presolver off
     * @return these options
     */
    public Options mipPresolve(boolean on) {
        this.mipPresolve = on;
        return this;
    }

    /** @return whether GLPK's MIP presolver may run */
    public boolean mipPresolve() {
        return mipPresolve;
    }

    // ---- the simplex method ----

    /**
     * The simplex method's pricing (default {@link Pricing#STEEPEST_EDGE}, GLPK's). It applies to
     * an LP and to the relaxation the simplex method solves before branch and bound (with the MIP
     * presolver off); GLPK solves the presolved relaxation and the nodes' LPs with its own settings.
     *
     * @param pricing the pricing
     * @return these options
     */
    public Options pricing(Pricing pricing) {
        this.pricing = Objects.requireNonNull(pricing, "pricing");
        return this;
    }

    /** @return the simplex method's pricing */
    public Pricing pricing() {
        return pricing;
    }

    /**
     * The simplex method's ratio test (default {@link RatioTest#HARRIS}, GLPK's); applies where
     * {@link #pricing} does.
     *
     * @param ratioTest the ratio test
     * @return these options
     */
    public Options ratioTest(RatioTest ratioTest) {
        this.ratioTest = Objects.requireNonNull(ratioTest, "ratio test");
        return this;
    }

    /** @return the simplex method's ratio test */
    public RatioTest ratioTest() {
        return ratioTest;
    }

    /**
     * The simplex method's primal feasibility tolerance (GLPK's {@code tol_bnd}, default 1e-7);
     * applies where {@link #pricing} does.
     *
     * @param tolerance above 0 and below 1, as GLPK requires (it stops the process on any other)
     * @return these options
     * @throws IllegalArgumentException outside (0, 1)
     */
    public Options primalTolerance(double tolerance) {
        this.primalTolerance = tolerance("primal", tolerance);
        return this;
    }

    /**
     * The simplex method's dual feasibility tolerance (GLPK's {@code tol_dj}, default 1e-7).
     *
     * @param tolerance above 0 and below 1
     * @return these options
     * @throws IllegalArgumentException outside (0, 1)
     */
    public Options dualTolerance(double tolerance) {
        this.dualTolerance = tolerance("dual", tolerance);
        return this;
    }

    /**
     * The simplex method's pivot tolerance (GLPK's {@code tol_piv}, default 1e-9).
     *
     * @param tolerance above 0 and below 1
     * @return these options
     * @throws IllegalArgumentException outside (0, 1)
     */
    public Options pivotTolerance(double tolerance) {
        this.pivotTolerance = tolerance("pivot", tolerance);
        return this;
    }

    /** @return the primal feasibility tolerance */
    public double primalTolerance() {
        return primalTolerance;
    }

    /** @return the dual feasibility tolerance */
    public double dualTolerance() {
        return dualTolerance;
    }

    /** @return the pivot tolerance */
    public double pivotTolerance() {
        return pivotTolerance;
    }

    private static double tolerance(String which, double value) {
        if (!(value > 0 && value < 1))
            throw new IllegalArgumentException(which + " tolerance must be above 0 and below 1: " + value);
        return value;
    }

    /** @return whether the sensitivity ranging of an optimal LP is computed */
    public boolean ranging() {
        return ranging;
    }

    /** @return the method for the LP */
    public Method method() {
        return method;
    }

    /** @return whether GLPK's presolver runs first */
    public boolean presolve() {
        return presolve;
    }

    /** @return whether GLPK scales the model */
    public boolean scale() {
        return scale;
    }

    /** @return the time limit in seconds; infinite for none */
    public double timeLimit() {
        return timeLimitSeconds;
    }

    /** @return the iteration limit; {@link Integer#MAX_VALUE} for none */
    public int iterationLimit() {
        return iterationLimit;
    }

    /** @return the relative MIP gap at which the search stops */
    public double mipGap() {
        return mipGap;
    }

    /** @return whether integer columns are taken as continuous */
    public boolean relaxIntegers() {
        return relaxIntegers;
    }

    /** @return where GLPK's log goes */
    public Log log() {
        return log;
    }

    // Hands the settings to a solve's request, in the native side's terms: one line per setting.
    void settingsInto(SolveRequest request) {
        request.method = switch (method) {
            case SIMPLEX -> Solver.METHOD_SIMPLEX;
            case DUAL_SIMPLEX -> Solver.METHOD_DUAL_SIMPLEX;
            case INTERIOR -> Solver.METHOD_INTERIOR;
        };
        request.presolve = presolve;
        request.scale = scale;
        request.timeLimitSeconds = Double.isInfinite(timeLimitSeconds) ? 0 : timeLimitSeconds;
        request.iterationLimit = iterationLimit == Integer.MAX_VALUE ? -1 : iterationLimit;
        request.mipGap = mipGap;
        request.relaxIntegers = relaxIntegers;
        request.logMode = switch (log) {
            case NONE -> Solver.LOG_NONE;
            case STANDARD_OUTPUT -> Solver.LOG_STDOUT;
            case CONSUMER -> Solver.LOG_CONSUMER;
        };
        request.logConsumer = log == Log.CONSUMER ? logConsumer : null;
        request.ranging = ranging;
        int cutBits = 0;
        for (Cut cut : cuts)
            cutBits |= switch (cut) {
                case GOMORY -> Solver.CUT_GOMORY;
                case MIR -> Solver.CUT_MIR;
                case COVER -> Solver.CUT_COVER;
                case CLIQUE -> Solver.CUT_CLIQUE;
            };
        request.cuts = cutBits;
        request.branching = switch (branching) {
            case FIRST_FRACTIONAL -> Solver.BRANCH_FIRST;
            case LAST_FRACTIONAL -> Solver.BRANCH_LAST;
            case MOST_FRACTIONAL -> Solver.BRANCH_MOST_FRACTIONAL;
            case DRIEBECK_TOMLIN -> Solver.BRANCH_DRIEBECK_TOMLIN;
            case PSEUDOCOST -> Solver.BRANCH_PSEUDOCOST;
        };
        request.backtracking = switch (backtracking) {
            case DEPTH_FIRST -> Solver.BACKTRACK_DEPTH_FIRST;
            case BREADTH_FIRST -> Solver.BACKTRACK_BREADTH_FIRST;
            case BEST_BOUND -> Solver.BACKTRACK_BEST_BOUND;
            case BEST_PROJECTION -> Solver.BACKTRACK_BEST_PROJECTION;
        };
        request.feasibilityPump = feasibilityPump;
        request.proximitySeconds = proximitySeconds;
        request.rounding = rounding;
        request.mipPresolve = mipPresolve;
        request.pricing = pricing == Pricing.STEEPEST_EDGE ? Solver.PRICING_STEEPEST_EDGE : Solver.PRICING_TEXTBOOK;
        request.ratioTest = ratioTest == RatioTest.HARRIS ? Solver.RATIO_TEST_HARRIS : Solver.RATIO_TEST_TEXTBOOK;
        request.primalTolerance = primalTolerance;
        request.dualTolerance = dualTolerance;
        request.pivotTolerance = pivotTolerance;
    }
}
