// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.function.Supplier;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Optima the solver must find: small models whose optimum is worked out by hand, the netlib models
 * Debian ships, and its sample MIPs. Every LP solution is checked for what makes it optimal
 * (SolutionCheck), with each of the three methods; every MIP solution for feasibility and
 * integrality.
 */
class SolverOptimaTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final double INF = Double.POSITIVE_INFINITY;

    /** A small model, its optimum worked out by hand, and the optimal x where it is unique. */
    record HandModel(String name, Supplier<Model> build, double objective, double[] x) {
        @Override
        public String toString() {
            return name;
        }
    }

    static List<HandModel> handModels() {
        return List.of(
                // max 3a + 2b, a + b = 4, a + 3b <= 6, a <= 3: a = 3 (its bound), b = 1.
                new HandModel("equality and maximisation", () -> {
                    Model m = new Model();
                    int a = m.addColumn(0, 3, 3), b = m.addColumn(0, INF, 2);
                    int eq = m.addRow(4, 4), cap = m.addRow(-INF, 6);
                    m.set(eq, a, 1);
                    m.set(eq, b, 1);
                    m.set(cap, a, 1);
                    m.set(cap, b, 3);
                    m.setMaximize(true);
                    return m;
                }, 11, new double[] {3, 1}),
                // min a - b + 7, 1 <= a + b <= 5 (a range), a, b in [0, 10]: b takes the upper side.
                new HandModel("range row and constant", () -> {
                    Model m = new Model();
                    int a = m.addColumn(0, 10, 1), b = m.addColumn(0, 10, -1);
                    int r = m.addRow(1, 5);
                    m.set(r, a, 1);
                    m.set(r, b, 1);
                    m.setObjectiveConstant(7);
                    return m;
                }, 2, new double[] {0, 5}),
                // min a + 2b, a + b >= 2, a - b <= 4, both free: the vertex (3, -1), where
                // (1, 2) = 1.5 (1, 1) - 0.5 (1, -1) with the right signs for a >= and a <= row.
                new HandModel("free columns", () -> {
                    Model m = new Model();
                    int a = m.addColumn(-INF, INF, 1), b = m.addColumn(-INF, INF, 2);
                    int lower = m.addRow(2, INF), upper = m.addRow(-INF, 4);
                    m.set(lower, a, 1);
                    m.set(lower, b, 1);
                    m.set(upper, a, 1);
                    m.set(upper, b, -1);
                    return m;
                }, 1, new double[] {3, -1}),
                // max 5a + 4b + 10, 6a + 4b <= 24, a + 2b <= 6: both rows tight at (3, 1.5).
                new HandModel("maximisation with a constant", () -> {
                    Model m = new Model();
                    int a = m.addColumn(0, INF, 5), b = m.addColumn(0, INF, 4);
                    int r1 = m.addRow(-INF, 24), r2 = m.addRow(-INF, 6);
                    m.set(r1, a, 6);
                    m.set(r1, b, 4);
                    m.set(r2, a, 1);
                    m.set(r2, b, 2);
                    m.setMaximize(true);
                    m.setObjectiveConstant(10);
                    return m;
                }, 31, new double[] {3, 1.5}),
                // min -a - 0.5, a <= 7 with no lower bound, a fixed column b = -2 of cost 3 and no rows.
                new HandModel("upper-bounded and fixed columns, no rows", () -> {
                    Model m = new Model();
                    m.addColumn(-INF, 7, -1);
                    m.addColumn(-2, -2, 3);
                    m.setObjectiveConstant(-0.5);
                    return m;
                }, -13.5, new double[] {7, -2}));
    }

    static Stream<Arguments> handModelsByMethod() {
        return handModels().stream().flatMap(h -> Stream.of(Method.values()).map(method -> Arguments.of(h, method)));
    }

    @ParameterizedTest(name = "{0}, {1}")
    @MethodSource("handModelsByMethod")
    void handModelsSolveToTheirOptimum(HandModel hand, Method method) {
        Model model = hand.build().get();
        Solution s = Solver.solve(model, new Options().method(method));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(hand.objective(), s.objective(), 1e-7);
        assertArrayEquals(hand.x(), s.x(), 1e-6);
        assertFalse(s.isMip(), s::toString);
        assertThrows(IllegalStateException.class, s::bestBound, "an LP has no best bound");
        assertThrows(IllegalStateException.class, s::gap, "an LP has no gap");
        assertEquals(List.of(), SolutionCheck.lpOptimality(model, s, method == Method.INTERIOR ? 1e-6 : 1e-9));
    }

    /** The check itself finds a wrong sign, a point off its bound and a wrong activity. */
    @Test
    void theOptimalityCheckFindsWhatIsWrong() {
        Model model = handModels().get(3).build().get();  // maximisation with a constant
        Solution s = Solver.solve(model);
        assertEquals(List.of(), SolutionCheck.lpOptimality(model, s, 1e-9));
        double[] negated = s.rowDual();
        for (int i = 0; i < negated.length; i++) negated[i] = -negated[i];
        double[] moved = s.x();
        moved[1] += 0.25;
        double[] activity = s.rowActivity();
        activity[0] += 1;
        Solution[] wrong = {
            new Solution(s.status(), s.objective(), s.x(), s.rowActivity(), negated, s.reducedCost(), false, Double.NaN,
                    Double.NaN, 0, 0, null, null, 0, null, null),
            new Solution(s.status(), s.objective(), moved, s.rowActivity(), s.rowDual(), s.reducedCost(), false,
                    Double.NaN, Double.NaN, 0, 0, null, null, 0, null, null),
            new Solution(s.status(), s.objective(), s.x(), activity, s.rowDual(), s.reducedCost(), false, Double.NaN,
                    Double.NaN, 0, 0, null, null, 0, null, null),
            new Solution(s.status(), s.objective() + 1, s.x(), s.rowActivity(), s.rowDual(), s.reducedCost(), false,
                    Double.NaN, Double.NaN, 0, 0, null, null, 0, null, null),
        };
        for (Solution w : wrong) assertTrue(!SolutionCheck.lpOptimality(model, w, 1e-9).isEmpty(), w::toString);
    }

    /** The netlib models and the objective GLPK reports for them (glpsol --mps), constant included. */
    static Stream<Arguments> netlibByMethod() {
        Object[][] models = {{"afiro", -464.7531429}, {"brandy", 1518.509896}, {"e226", -25.86492907},
            {"finnis", 172791.0656}};
        return Stream.of(models).flatMap(m -> Stream.of(Method.values()).map(method -> Arguments.of(m[0], m[1], method)));
    }

    @ParameterizedTest(name = "{0}, {2}")
    @MethodSource("netlibByMethod")
    void netlibModelsSolveToTheirPublishedOptimum(String name, double objective, Method method) throws IOException {
        Model model = Model.readMps(SAMPLES.resolve(name + ".mps"));
        for (boolean presolve : new boolean[] {false, true}) {
            Solution s = Solver.solve(model, new Options().method(method).presolve(presolve));
            assertEquals(Status.OPTIMAL, s.status(), "presolve " + presolve);
            assertEquals(objective, s.objective(), 1e-6 * Math.abs(objective), "presolve " + presolve);
            double tolerance = method == Method.INTERIOR ? 1e-5 : 1e-7;
            assertEquals(List.of(), SolutionCheck.lpOptimality(model, s, tolerance), "presolve " + presolve);
            if (method != Method.INTERIOR) assertTrue(s.iterations() > 0, "iterations " + s.iterations());
        }
    }

    /**
     * Debian's sample MIPs. p0033, lseu and p0201 are MIPLIB models with published optima; exmip1
     * was worked out by hand from the problem written at the top of its file: x3 = 0, x4 = 1, then
     * x1 = 2.5 and x5 = 0.5 at their lower bounds and row 5 tight, x8 = (15 - 14 - 0.5) / 1.9, so
     * z = 2.5 + 1 - 5/19 = 123/38. glpsol --mps reports the same four values on these files.
     */
    static Stream<Arguments> sampleMips() {
        return Stream.of(Arguments.of("p0033", 3089.0), Arguments.of("lseu", 1120.0), Arguments.of("p0201", 7615.0),
                Arguments.of("exmip1", 123.0 / 38.0));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("sampleMips")
    void sampleMipsSolveToTheirOptimumWithIntegralColumns(String name, double objective) throws IOException {
        Model model = Model.readMps(SAMPLES.resolve(name + ".mps"));
        assertTrue(model.integerCount() > 0);
        Solution s = Solver.solve(model);
        assertEquals(Status.OPTIMAL, s.status());
        assertTrue(s.isMip());
        assertEquals(objective, s.objective(), 1e-9 * Math.abs(objective));
        assertEquals(s.objective(), s.bestBound(), 1e-9 * Math.abs(objective));
        assertEquals(0.0, s.gap(), 1e-9);
        assertEquals(List.of(), SolutionCheck.mipFeasibility(model, s, 1e-9));
        assertThrows(IllegalStateException.class, s::rowDual);
        assertThrows(IllegalStateException.class, s::reducedCost);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("sampleMips")
    void relaxingTheIntegersSolvesTheLpRelaxation(String name, double objective) throws IOException {
        Model model = Model.readMps(SAMPLES.resolve(name + ".mps"));
        Solution s = Solver.solve(model, new Options().relaxIntegers(true));
        assertEquals(Status.OPTIMAL, s.status());
        assertTrue(!s.isMip() && s.rowDual() != null);
        assertEquals(List.of(), SolutionCheck.lpOptimality(model, s, 1e-7));
        // The relaxation bounds the MIP from below (all four minimise).
        assertTrue(s.objective() <= objective + 1e-9, s.objective() + " above " + objective);
    }
}
