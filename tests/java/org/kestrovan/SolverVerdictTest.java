// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.Set;
import java.util.function.Supplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * What a solution holds for each status, LP and MIP alike (values only where there is a
 * solution, NaN otherwise); the bound and gap of a branch and bound as GLPK's last log line gives
 * them; the dual simplex method's verdicts against the primal's; a matrix GLPK's scaling cannot
 * take.
 */
class SolverVerdictTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final double INF = Double.POSITIVE_INFINITY;

    /** a + b <= -1 with a, b >= 0: nothing is feasible. */
    static Model negativeSum(boolean integer) {
        Model m = SolverStatusTest.twoColumns(integer, 1, 1, model -> {
            int r = model.addRow(-INF, -1);
            model.set(r, 0, 1);
            model.set(r, 1, 1);
        });
        return m;
    }

    /** a - b <= 1, maximise a + b: unbounded. */
    static Model openRay(boolean integer) {
        return SolverStatusTest.twoColumns(integer, 1, 1, model -> {
            int r = model.addRow(-INF, 1);
            model.set(r, 0, 1);
            model.set(r, 1, -1);
            model.setMaximize(true);
        });
    }

    static Model sample(String name) {
        try {
            return Model.readMps(SAMPLES.resolve(name));
        } catch (IOException e) {
            throw new java.io.UncheckedIOException(e);
        }
    }

    /** A case of the table: the statuses it may end in (one, except where a clock decides). */
    record Case(String name, Supplier<Model> model, Options options, Set<Status> statuses) {
        @Override
        public String toString() {
            return name;
        }
    }

    static Stream<Case> cases() {
        return Stream.of(
                new Case("LP optimal", () -> sample("afiro.mps"), new Options(), Set.of(Status.OPTIMAL)),
                new Case("LP optimal, interior point", () -> sample("afiro.mps"), new Options().method(Method.INTERIOR),
                        Set.of(Status.OPTIMAL)),
                // The start is feasible and stays so: the limit stops at a feasible point.
                new Case("LP stopped by a limit at a feasible point", () -> SolverStatusTest.feasibleStartChain(200),
                        new Options().presolve(false).iterationLimit(2), Set.of(Status.FEASIBLE)),
                new Case("LP infeasible (galenet)", () -> sample("galenet.mps"), new Options(), Set.of(Status.INFEASIBLE)),
                new Case("LP infeasible, presolver off", () -> sample("galenet.mps"), new Options().presolve(false),
                        Set.of(Status.INFEASIBLE)),
                new Case("LP unbounded", () -> openRay(false), new Options(), Set.of(Status.UNBOUNDED)),
                new Case("LP unbounded, dual simplex", () -> openRay(false), new Options().method(Method.DUAL_SIMPLEX),
                        Set.of(Status.UNBOUNDED)),
                // e226's start is infeasible: one iteration reaches no feasible point.
                new Case("LP stopped by a limit before a feasible point", () -> sample("e226.mps"),
                        new Options().presolve(false).iterationLimit(1), Set.of(Status.NO_SOLUTION)),
                // The presolver gives back only an optimal point: at a limit there is none.
                new Case("LP stopped by a limit with the presolver on", () -> SolverStatusTest.feasibleStartChain(200),
                        new Options().iterationLimit(2), Set.of(Status.NO_SOLUTION)),
                // The interior-point method has no verdict on an infeasible model.
                new Case("LP without a verdict (interior point, infeasible)", () -> negativeSum(false),
                        new Options().method(Method.INTERIOR), Set.of(Status.UNDEFINED)),
                new Case("MIP optimal", () -> sample("p0033.mps"), new Options(), Set.of(Status.OPTIMAL)),
                new Case("MIP optimal within the gap", () -> sample("p0201.mps"), new Options().mipGap(0.05),
                        Set.of(Status.OPTIMAL)),
                // Whether an integer point is found within the second depends on the machine.
                new Case("MIP stopped by a time limit", () -> sample("p0548.mps"), new Options().timeLimit(1),
                        Set.of(Status.FEASIBLE, Status.NO_SOLUTION)),
                new Case("MIP infeasible", () -> negativeSum(true), new Options(), Set.of(Status.INFEASIBLE)),
                new Case("MIP unbounded", () -> openRay(true), new Options(), Set.of(Status.UNBOUNDED)),
                new Case("MIP whose relaxation is stopped by a limit", () -> sample("p0201.mps"),
                        new Options().presolve(false).iterationLimit(1), Set.of(Status.NO_SOLUTION)));
    }

    static boolean allNaN(double[] values) {
        for (double v : values)
            if (!Double.isNaN(v)) return false;
        return true;
    }

    static boolean allFinite(double[] values) {
        for (double v : values)
            if (!Double.isFinite(v)) return false;
        return true;
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void valuesComeOnlyWithASolution(Case c) {
        Model model = c.model().get();
        Solution s = Solver.solve(model, c.options());
        assertTrue(c.statuses().contains(s.status()), () -> "status " + s.status());
        boolean mip = model.integerCount() > 0;
        assertEquals(mip, s.isMip());
        boolean solution = s.status() == Status.OPTIMAL || s.status() == Status.FEASIBLE;
        if (solution) {
            assertTrue(Double.isFinite(s.objective()), "objective " + s.objective());
            assertTrue(allFinite(s.x()) && allFinite(s.rowActivity()), "values");
            assertEquals(List.of(), SolutionCheck.mipFeasibility(model, s, 1e-7));
        } else {
            assertTrue(Double.isNaN(s.objective()), "objective " + s.objective());
            assertTrue(allNaN(s.x()) && allNaN(s.rowActivity()), "values where there is no solution");
        }
        if (mip) {
            assertThrows(IllegalStateException.class, s::rowDual);
            assertThrows(IllegalStateException.class, s::reducedCost);
            // A gap only with an integer point; for an optimum by the tree's end it is 0.
            assertEquals(solution, !Double.isNaN(s.gap()), "gap " + s.gap());
            if (solution) assertTrue(s.gap() >= 0 && s.gap() <= (s.status() == Status.OPTIMAL ? c.options().mipGap() : INF));
        } else {
            assertNotNull(s.rowDual());
            // Duals only at an optimum: at any other basis they are no dual solution.
            boolean duals = s.status() == Status.OPTIMAL;
            assertTrue(duals ? allFinite(s.rowDual()) && allFinite(s.reducedCost())
                    : allNaN(s.rowDual()) && allNaN(s.reducedCost()), "duals");
            if (duals) assertEquals(List.of(), SolutionCheck.lpOptimality(model, s, 1e-6));
            assertThrows(IllegalStateException.class, s::bestBound);
            assertThrows(IllegalStateException.class, s::gap);
        }
    }

    /**
     * A capacitated facility location: sites with a fixed cost and a capacity, customers with a
     * demand served from open sites at a cost per unit. Data from a seeded generator.
     */
    static Model facilityLocation(int sites, int customers, long seed) {
        Random r = new Random(seed);
        Model m = new Model();
        double[] demand = new double[customers];
        double total = 0;
        for (int k = 0; k < customers; k++) total += demand[k] = 5 + r.nextInt(30);
        int[] open = new int[sites];
        for (int s = 0; s < sites; s++) {
            open[s] = m.addColumn(0, 1, 400 + r.nextInt(600));
            m.setInteger(open[s], true);
        }
        int[] capacity = new int[sites];
        for (int s = 0; s < sites; s++) {
            capacity[s] = m.addRow(-INF, 0);
            m.set(capacity[s], open[s], -(total / sites * 2.5 + r.nextInt(60)));
        }
        for (int k = 0; k < customers; k++) {
            int served = m.addRow(demand[k], demand[k]);
            for (int s = 0; s < sites; s++) {
                int y = m.addColumn(0, demand[k], 1 + r.nextInt(20));
                m.set(served, y, 1);
                m.set(capacity[s], y, 1);
            }
        }
        return m;
    }

    // GLPK's progress line: "+ ITER: mip = OBJ >= BOUND GAP% (ACTIVE; DONE)" (">>>>> OBJ" where a
    // new integer point was found, "mip = not found yet" before one); the search prints one as it
    // ends.
    static final Pattern PROGRESS = Pattern.compile(
            "^\\+\\s*\\d+: (?:mip =|>>>>>)\\s+(not found yet|\\S+) [><]=\\s+(\\S+)\\s+(\\S+%)?\\s*\\((\\d+); (\\d+)\\)$");

    static Matcher lastProgress(List<String> log) {
        Matcher last = null;
        for (String line : log) {
            Matcher p = PROGRESS.matcher(line);
            if (p.matches()) last = p;
        }
        assertNotNull(last, "no progress line in GLPK's log");
        return last;
    }

    @Test
    void theBoundAndGapAreGlpksLast() {
        Model m = facilityLocation(12, 40, 3);
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().mipGap(0.01).log(log::add));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(List.of(), SolutionCheck.mipFeasibility(m, s, 1e-7));
        Matcher last = lastProgress(log);
        assertTrue(Integer.parseInt(last.group(4)) > 0, "the search should end by the gap, with nodes left: " + last.group());
        double bound = Double.parseDouble(last.group(2));
        double gapPercent = Double.parseDouble(last.group(3).replace("%", ""));
        // GLPK prints the bound with ten digits and the gap in tenths of a percent.
        assertEquals(bound, s.bestBound(), 1e-9 * Math.abs(bound), last.group());
        assertEquals(gapPercent, 100 * s.gap(), 0.051, last.group());
        assertTrue(s.gap() <= 0.01, "gap " + s.gap());
        assertTrue(s.bestBound() <= s.objective(), s.bestBound() + " above " + s.objective());
        assertEquals(Math.abs(s.objective() - s.bestBound()) / Math.abs(s.objective()), s.gap(), 1e-12);
    }

    @Test
    void aTimeLimitEndsWithGlpksLastBound() throws IOException {
        // p0548 takes glpsol far longer than the limit.
        Model m = sample("p0548.mps");
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().timeLimit(1).log(log::add));
        assertTrue(s.status() == Status.FEASIBLE || s.status() == Status.NO_SOLUTION, s::toString);
        Matcher last = lastProgress(log);
        double bound = Double.parseDouble(last.group(2));
        assertEquals(bound, s.bestBound(), 1e-9 * Math.abs(bound), last.group());
        if (s.status() == Status.FEASIBLE)
            assertEquals(Double.parseDouble(last.group(1)), s.objective(), 1e-9 * Math.abs(s.objective()), last.group());
    }

    /** A random small LP: columns of every bound type, rows of every type, small integer data. */
    static Model randomLp(Random r) {
        Model m = new Model();
        int n = 1 + r.nextInt(6), rows = r.nextInt(5);
        for (int j = 0; j < n; j++) {
            switch (r.nextInt(4)) {
                case 0 -> m.addColumn(-INF, INF, r.nextInt(11) - 5);
                case 1 -> m.addColumn(-r.nextInt(4), INF, r.nextInt(11) - 5);
                case 2 -> m.addColumn(-INF, r.nextInt(4), r.nextInt(11) - 5);
                default -> {
                    double lower = -r.nextInt(3);
                    m.addColumn(lower, lower + 1 + r.nextInt(6), r.nextInt(11) - 5);
                }
            }
        }
        for (int i = 0; i < rows; i++) {
            int b = r.nextInt(9) - 4;
            int row = switch (r.nextInt(4)) {
                case 0 -> m.addRow(-INF, b);
                case 1 -> m.addRow(b, INF);
                case 2 -> m.addRow(b, b);
                default -> m.addRow(b, b + 1 + r.nextInt(4));
            };
            for (int j = 0; j < n; j++)
                if (r.nextInt(3) > 0) m.set(row, j, r.nextInt(9) - 4);
        }
        m.setMaximize(r.nextBoolean());
        return m;
    }

    @Test
    void theDualSimplexMethodReachesThePrimalsVerdicts() {
        Random r = new Random(26);
        List<String> disagreements = new ArrayList<>();
        int undecidedBefore = 0;
        for (int k = 0; k < 600; k++) {
            Model m = randomLp(r);
            boolean presolve = r.nextBoolean();
            Solution primal = Solver.solve(m, new Options().presolve(presolve));
            Solution dual = Solver.solve(m, new Options().presolve(presolve).method(Method.DUAL_SIMPLEX));
            boolean same = primal.status() == dual.status() && (primal.status() != Status.OPTIMAL
                    || Math.abs(primal.objective() - dual.objective()) <= 1e-7 * (1 + Math.abs(primal.objective())));
            if (!same && disagreements.size() < 10)
                disagreements.add("model " + k + " (presolve " + presolve + "): primal " + primal.status() + " "
                        + primal.objective() + ", dual " + dual.status() + " " + dual.objective());
            if (primal.status() == Status.UNDEFINED) undecidedBefore++;
        }
        assertEquals(List.of(), disagreements);
        assertEquals(0, undecidedBefore, "the primal simplex method left models undecided");
    }

    /**
     * One column x >= 0, one row a x <= 1, minimise -x: x = 1/a. With a = 1e-300, GLPK's scaling
     * stopped with a fatal error and the unscaled simplex method called the model unbounded; with
     * a = 1e-310 the optimum 1e310 lies beyond the doubles (unbounded as far as they go), and the
     * interior-point method's own scaling stopped with a fatal error.
     */
    @Test
    void aMatrixBeyondGlpksScalingIsSolved() {
        for (double a : new double[] {1e-300, 1e-310}) {
            for (boolean integer : new boolean[] {false, true}) {
                for (Method method : Method.values()) {
                    for (boolean presolve : new boolean[] {true, false}) {
                        Model m = new Model();
                        m.addColumn(0, INF, -1);
                        m.setInteger(0, integer);
                        int row = m.addRow(-INF, 1);
                        m.set(row, 0, a);
                        List<String> log = new ArrayList<>();
                        Solution s = Solver.solve(m, new Options().method(method).presolve(presolve).log(log::add));
                        String what = a + ", " + (integer ? "MIP, " : "LP, ") + method + ", presolve " + presolve;
                        if (a == 1e-300) {
                            assertEquals(Status.OPTIMAL, s.status(), what);
                            assertEquals(-1e300, s.objective(), 1e288, what);
                            assertEquals(1e300, s.x(0), 1e288, what);
                        } else {
                            assertEquals(Status.UNBOUNDED, s.status(), what);
                        }
                        // The simplex method says how it scaled; the interior-point method where
                        // it hands the model over.
                        boolean interior = !integer && method == Method.INTERIOR;
                        String note = interior ? "too small for the interior-point method" : "beyond what GLPK's scaling can take";
                        if (!interior || a < 1e-300) assertTrue(log.stream().anyMatch(l -> l.contains(note)), what + "\n" + log);
                    }
                }
            }
        }
    }
}
