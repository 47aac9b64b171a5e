// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.function.Consumer;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Statuses other than optimal: infeasible and unbounded models (LP and MIP), and the limits that
 * stop a solve with or without a feasible point.
 */
class SolverStatusTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final double INF = Double.POSITIVE_INFINITY;

    /** A model of two columns a, b >= 0 and the rows the case adds. */
    static Model twoColumns(boolean integer, double costA, double costB, Consumer<Model> rows) {
        Model m = new Model();
        m.addColumn(0, INF, costA);
        m.addColumn(0, INF, costB);
        m.setInteger(0, integer);
        m.setInteger(1, integer);
        rows.accept(m);
        return m;
    }

    static Stream<Arguments> verdicts() {
        // a + b <= -1 with a, b >= 0: nothing is feasible.
        Consumer<Model> negativeSum = m -> {
            int r = m.addRow(-INF, -1);
            m.set(r, 0, 1);
            m.set(r, 1, 1);
        };
        // a - b <= 1 and maximise a + b: a and b grow together without end.
        Consumer<Model> openRay = m -> {
            int r = m.addRow(-INF, 1);
            m.set(r, 0, 1);
            m.set(r, 1, -1);
            m.setMaximize(true);
        };
        // 2a = 3 with b fixed by 2b = 2: the relaxation is feasible (a = 1.5), no integer point is.
        Consumer<Model> oddHalf = m -> {
            int r = m.addRow(3, 3);
            m.set(r, 0, 2);
            int s = m.addRow(2, 2);
            m.set(s, 1, 2);
        };
        return Stream.of(
                Arguments.of("LP infeasible", twoColumns(false, 1, 1, negativeSum), Status.INFEASIBLE),
                Arguments.of("LP unbounded", twoColumns(false, 1, 1, openRay), Status.UNBOUNDED),
                Arguments.of("MIP with an infeasible relaxation", twoColumns(true, 1, 1, negativeSum), Status.INFEASIBLE),
                Arguments.of("MIP with an unbounded relaxation", twoColumns(true, 1, 1, openRay), Status.UNBOUNDED),
                Arguments.of("MIP infeasible, relaxation feasible", twoColumns(true, 1, 1, oddHalf), Status.INFEASIBLE));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("verdicts")
    void infeasibleAndUnboundedModelsSaySo(String name, Model model, Status expected) {
        for (Method method : new Method[] {Method.SIMPLEX, Method.DUAL_SIMPLEX}) {
            for (boolean presolve : new boolean[] {false, true}) {
                Solution s = Solver.solve(model, new Options().method(method).presolve(presolve));
                assertEquals(expected, s.status(), method + ", presolve " + presolve);
                assertTrue(s.isMip() == (model.integerCount() > 0));
                if (s.isMip()) {
                    // No integer point: nothing to give but NaN.
                    assertTrue(Double.isNaN(s.objective()), "objective " + s.objective());
                    assertTrue(Double.isNaN(s.x(0)) && Double.isNaN(s.x(1)));
                }
            }
        }
    }

    @Test
    void theInteriorPointMethodFindsAnInfeasibleModelInfeasible() {
        Model m = twoColumns(false, 1, 1, model -> {
            int r = model.addRow(-INF, -1);
            model.set(r, 0, 1);
            model.set(r, 1, 1);
        });
        Solution s = Solver.solve(m, new Options().method(Method.INTERIOR));
        assertTrue(s.status() == Status.INFEASIBLE || s.status() == Status.UNDEFINED, s::toString);
    }

    /**
     * max sum of x_j, each x_j in [0, 1], a row x_j + x_{j+1} <= 1 for each neighbour pair: the
     * start (all zero) is feasible, every simplex step keeps it so, and the optimum takes dozens of
     * steps. An iteration limit of 2 stops it with a feasible point.
     */
    static Model feasibleStartChain(int n) {
        Model m = new Model();
        for (int j = 0; j < n; j++) m.addColumn(0, 1, 1 + j * 1e-3);
        for (int j = 0; j + 1 < n; j++) {
            int r = m.addRow(-INF, 1);
            m.set(r, j, 1);
            m.set(r, j + 1, 1);
        }
        m.setMaximize(true);
        return m;
    }

    @Test
    void anIterationLimitStopsWithAFeasiblePointWhereTheStartIsFeasible() {
        Model m = feasibleStartChain(200);
        Solution full = Solver.solve(m);
        assertEquals(Status.OPTIMAL, full.status());
        assertTrue(full.iterations() > 2, "iterations " + full.iterations());

        // Without the presolver: GLPK gives back a presolved solve's point only when it is optimal.
        Solution limited = Solver.solve(m, new Options().presolve(false).iterationLimit(2));
        assertEquals(Status.FEASIBLE, limited.status());
        assertTrue(limited.iterations() <= 2, "iterations " + limited.iterations());
        assertTrue(limited.objective() < full.objective() - 1e-9);
        // Primal feasible, though not optimal: only the primal half of the check applies.
        assertEquals(List.of(), SolutionCheck.mipFeasibility(m, limited, 1e-9));

        // A limit of 0 is a limit: no iteration at all, the start as it is.
        Solution none = Solver.solve(m, new Options().presolve(false).iterationLimit(0));
        assertEquals(Status.FEASIBLE, none.status());
        assertEquals(0, none.iterations());
    }

    @Test
    void anIterationLimitStopsWithoutAFeasiblePointWhereTheStartIsInfeasible() throws IOException {
        // e226's start is infeasible: one iteration cannot reach a feasible point.
        Model m = Model.readMps(SAMPLES.resolve("e226.mps"));
        Solution s = Solver.solve(m, new Options().presolve(false).iterationLimit(1));
        assertEquals(Status.NO_SOLUTION, s.status());
        // The limit belongs to that call only: the next solve of the same model finishes.
        assertEquals(Status.OPTIMAL, Solver.solve(m).status());
    }

    /**
     * GLPK's branch and bound has no iteration limit of its own, and its MIP presolver solves the
     * relaxation without one: p0201 with a limit of 50 once ran 14,572 iterations to OPTIMAL with
     * the presolver on. The limit now holds with the presolver on or off: the relaxation stops at
     * it, and the search at its first callback past it (a node's LP is not cut short).
     */
    @ParameterizedTest(name = "limit {0}, presolve {1}")
    @MethodSource("mipIterationLimits")
    void anIterationLimitHoldsForAMip(int limit, boolean presolve) throws IOException {
        Model m = Model.readMps(SAMPLES.resolve("p0201.mps"));
        Solution s = Solver.solve(m, new Options().presolve(presolve).iterationLimit(limit));
        assertTrue(s.status() == Status.FEASIBLE || s.status() == Status.NO_SOLUTION, s::toString);
        assertTrue(s.iterations() <= limit + NODE_LP_ITERATIONS, "iterations " + s.iterations());
        if (limit < 100) {
            // The relaxation takes more than that: stopped inside it, with no point.
            assertEquals(Status.NO_SOLUTION, s.status());
            assertEquals(limit, s.iterations());
        }
        if (s.status() == Status.FEASIBLE) {
            assertEquals(List.of(), SolutionCheck.mipFeasibility(m, s, 1e-9));
            assertTrue(s.objective() >= 7615 - 1e-6, "objective " + s.objective());
        }
    }

    /** How far past the limit one node's LP may carry p0201's count. */
    static final int NODE_LP_ITERATIONS = 100;

    static Stream<Arguments> mipIterationLimits() {
        return Stream.of(Arguments.of(50, true), Arguments.of(50, false), Arguments.of(1000, true),
                Arguments.of(1000, false), Arguments.of(4000, true));
    }

    @Test
    void aTimeLimitStopsALongMipWithWhatItHas() throws IOException {
        // p0548 takes glpsol about half a minute here.
        Model m = Model.readMps(SAMPLES.resolve("p0548.mps"));
        long start = System.nanoTime();
        Solution s = Solver.solve(m, new Options().timeLimit(1));
        double seconds = (System.nanoTime() - start) / 1e9;
        assertTrue(s.status() == Status.FEASIBLE || s.status() == Status.NO_SOLUTION, s::toString);
        assertTrue(seconds < 10, "took " + seconds + " s");
        if (s.status() == Status.FEASIBLE) {
            assertEquals(List.of(), SolutionCheck.mipFeasibility(m, s, 1e-9));
            assertTrue(s.bestBound() <= s.objective() + 1e-9, s.bestBound() + " above " + s.objective());
            assertTrue(s.gap() >= 0, "gap " + s.gap());
        } else {
            assertTrue(Double.isNaN(s.objective()));
        }
    }

    @Test
    void aMipGapStopsEarlyAndCountsAsOptimal() throws IOException {
        Model m = Model.readMps(SAMPLES.resolve("p0201.mps"));
        Solution s = Solver.solve(m, new Options().mipGap(0.05));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(List.of(), SolutionCheck.mipFeasibility(m, s, 1e-9));
        // Within 5 % of the optimum 7615, and no better than it.
        assertTrue(s.objective() >= 7615 - 1e-6 && s.objective() <= 7615 * 1.05 + 1e-6, "objective " + s.objective());
    }

    @Test
    void optionsRefuseMeaninglessLimits() {
        Options o = new Options();
        assertThrows(IllegalArgumentException.class, () -> o.timeLimit(0));
        assertThrows(IllegalArgumentException.class, () -> o.timeLimit(Double.NaN));
        assertThrows(IllegalArgumentException.class, () -> o.iterationLimit(-1));
        assertThrows(IllegalArgumentException.class, () -> o.mipGap(-0.1));
        assertThrows(IllegalArgumentException.class, () -> o.mipGap(Double.NaN));
        assertThrows(IllegalArgumentException.class, () -> o.log(Options.Log.CONSUMER));
        assertThrows(NullPointerException.class, () -> o.method(null));
    }
}
