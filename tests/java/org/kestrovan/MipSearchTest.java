// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.function.Consumer;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.kestrovan.internal.MipStarts;

/**
 * Branch and bound as the caller sees it: the MIP start kept as GLPK's first incumbent, starts
 * that do not fit the model refused, every incumbent told in order of quality and the last one
 * the solution, a consumer that throws stopping the solve with its own exception, and the node
 * count.
 */
class MipSearchTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final double INF = Double.POSITIVE_INFINITY;

    static Model sample(String name) {
        try {
            return Model.readMps(SAMPLES.resolve(name + ".mps"));
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    // A 0-1 knapsack: 12 items, one capacity row; its relaxation has a fractional item. Maximised,
    // or as the minimisation of the negated values, with an objective constant either way.
    static final int[] VALUES = {92, 57, 49, 68, 60, 43, 67, 84, 87, 72, 35, 51};
    static final int[] WEIGHTS = {23, 31, 29, 44, 53, 38, 63, 85, 89, 82, 27, 41};
    static final int CAPACITY = 165;
    static final double CONSTANT = 7.5;

    static Model knapsack(boolean maximize) {
        Model m = new Model();
        m.setMaximize(maximize);
        m.setObjectiveConstant(CONSTANT);
        int row = m.addRow(-INF, CAPACITY);
        m.setRowName(row, "capacity");
        for (int j = 0; j < VALUES.length; j++) {
            int c = m.addColumn(0, 1, maximize ? VALUES[j] : -VALUES[j]);
            m.setInteger(c, true);
            m.setColumnName(c, "item" + j);
            m.set(row, c, WEIGHTS[j]);
        }
        return m;
    }

    /** The knapsack's optimum by trying every subset, as the objective of the model built above. */
    static double bestKnapsack(boolean maximize) {
        int best = 0;
        for (int subset = 0; subset < 1 << VALUES.length; subset++) {
            int value = 0, weight = 0;
            for (int j = 0; j < VALUES.length; j++)
                if ((subset >> j & 1) != 0) {
                    value += VALUES[j];
                    weight += WEIGHTS[j];
                }
            if (weight <= CAPACITY) best = Math.max(best, value);
        }
        return (maximize ? best : -best) + CONSTANT;
    }

    static double objectiveOf(Model m, double[] x) {
        double sum = m.objectiveConstant();
        for (int j = 0; j < x.length; j++) sum += m.cost(j) * x[j];
        return sum;
    }

    static final String HEURISTIC = "Solution found by heuristic: ";

    // Items 6 and 7 (weight 63 + 85 = 148 of 165, value 151): a feasible point well below the
    // optimum, which GLPK's own rounding at the root does not find.
    static double[] poorStart() {
        double[] x = new double[VALUES.length];
        x[6] = 1;
        x[7] = 1;
        return x;
    }

    @ParameterizedTest(name = "maximise {0}, presolve asked {1}")
    @MethodSource("senses")
    void aMipStartIsGlpksFirstIncumbent(boolean maximize, boolean presolve) {
        Model m = knapsack(maximize);
        double[] start = poorStart();
        List<Incumbent> seen = new ArrayList<>();
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().presolve(presolve).mipStart(start).onIncumbent(seen::add).log(log::add));

        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(bestKnapsack(maximize), s.objective(), 1e-9);
        assertFalse(seen.isEmpty());
        Incumbent first = seen.get(0);
        assertArrayEquals(start, first.x());
        assertEquals(objectiveOf(m, start), first.objective(), 1e-9);
        // GLPK's own word that it took the point (it prints it for every heuristic's point it keeps).
        assertEquals(first.objective(), log.stream().filter(line -> line.startsWith(HEURISTIC)).findFirst()
                .map(line -> Double.parseDouble(line.substring(HEURISTIC.length()))).orElseThrow(), 1e-9);
        // The start was better than nothing, not the optimum: the search went on from it.
        assertTrue(seen.size() >= 2, () -> objectives(seen).toString());
        assertEquals(s.objective(), seen.get(seen.size() - 1).objective());

        // Without the start, GLPK's own first incumbent is another point.
        List<Incumbent> own = new ArrayList<>();
        Solver.solve(m, new Options().presolve(presolve).onIncumbent(own::add));
        assertTrue(own.get(0).objective() != first.objective(), () -> objectives(own).toString());
    }

    static Stream<Arguments> senses() {
        return Stream.of(Arguments.of(true, true), Arguments.of(true, false), Arguments.of(false, true));
    }

    @Test
    void aMipStartWithinTheToleranceIsRoundedAndKept() {
        Model m = knapsack(true);
        double[] start = poorStart();
        start[6] = 1 + 4e-7;
        start[0] = -3e-7;
        List<Incumbent> seen = new ArrayList<>();
        Solver.solve(m, new Options().mipStart(start).onIncumbent(seen::add));
        assertArrayEquals(poorStart(), seen.get(0).x());
    }

    static Stream<Arguments> refusedStarts() {
        int n = VALUES.length;
        double[] fractional = poorStart();
        fractional[3] = 0.5;
        double[] belowLower = poorStart();
        belowLower[1] = -1;
        double[] aboveUpper = poorStart();
        aboveUpper[2] = 2;
        double[] overCapacity = poorStart();
        overCapacity[8] = 1;
        double[] notFinite = poorStart();
        notFinite[4] = Double.NaN;
        return Stream.of(
                Arguments.of("too short", new double[n - 1], "it has 11 values but the model has 12 columns"),
                Arguments.of("too long", new double[n + 1], "it has 13 values but the model has 12 columns"),
                Arguments.of("not integral", fractional, "integer column item3 (index 3) has value 0.5, which is not a whole number"),
                Arguments.of("below a column's bound", belowLower, "column item1 (index 1) has value -1.0, below its lower bound 0.0"),
                Arguments.of("above a column's bound", aboveUpper, "column item2 (index 2) has value 2.0, above its upper bound 1.0"),
                Arguments.of("a row above its bound", overCapacity, "row capacity (index 0) has activity 237.0, above its upper bound 165.0"),
                Arguments.of("not finite", notFinite, "column item4 (index 4) has value NaN"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusedStarts")
    void aStartThatDoesNotFitTheModelIsRefused(String why, double[] start, String message) {
        Model m = knapsack(true);
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(m, new Options().mipStart(start)));
        assertEquals("MIP start: " + message, e.getMessage());
    }

    @Test
    void aRowWithoutANameIsNamedByItsIndexAndTheToleranceIsRelativeToTheRowsScale() {
        Model m = new Model();
        int x = m.addColumn(0, 10, 1), y = m.addColumn(0, 1e7, 1);
        m.setInteger(x, true);
        int row = m.addRow(2.5, INF);
        m.set(row, x, 1);
        m.set(row, y, 1);
        int big = m.addRow(-INF, 1e6);
        m.set(big, y, 1);
        // 1e6 + 0.09 misses 1e6 by less than 1e-7 * (1 + 1e6), GLPK's tolerance at the row's scale: taken.
        Solver.solve(m, new Options().mipStart(new double[] {2, 1e6 + 0.09}));
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(m, new Options().mipStart(new double[] {2, 0.4})));
        assertEquals("MIP start: row 0 has activity 2.4, below its lower bound 2.5", e.getMessage());
        e = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(m, new Options().mipStart(new double[] {2, 1e6 + 0.2})));
        assertEquals("MIP start: row 1 has activity 1000000.2, above its upper bound 1000000.0", e.getMessage());
    }

    /**
     * x1, x2 binary, y >= 0; y <= 1e9 and 2 x1 + 2 x2 <= 3; maximise x1 + x2 + y. glpsol --nopresol:
     * 1000000001. A start with y = 1e9 + 1000 misses its row by 1e-6 of the bound: once taken (a
     * tolerance of 1e-6 * (1 + |b|)), GLPK kept it and ended OPTIMAL at 1.000001001e9, above the
     * relaxation's bound.
     */
    @Test
    void aStartBeyondGlpksToleranceAtTheRowsScaleIsRefused() {
        Model m = new Model();
        int x1 = m.addColumn(0, 1, 1), x2 = m.addColumn(0, 1, 1), y = m.addColumn(0, INF, 1);
        m.setInteger(x1, true);
        m.setInteger(x2, true);
        m.setMaximize(true);
        int cap = m.addRow(-INF, 1e9);
        m.set(cap, y, 1);
        int pair = m.addRow(-INF, 3);
        m.set(pair, x1, 2);
        m.set(pair, x2, 2);
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(m, new Options().mipStart(new double[] {1, 0, 1e9 + 1000})));
        assertEquals("MIP start: row 0 has activity 1.000001E9, above its upper bound 1.0E9", e.getMessage());
        Solution s = Solver.solve(m, new Options().mipStart(new double[] {1, 0, 1e9}));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(1000000001, s.objective(), 1e-6);
    }

    @Test
    void aBoundOfMinusZeroReadsAsZero() {
        Model m = new Model();
        int x = m.addColumn(-1, -0.0, 1);
        m.setInteger(x, true);
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(m, new Options().mipStart(new double[] {1})));
        assertEquals("MIP start: column 0 has value 1.0, above its upper bound 0.0", e.getMessage());
    }

    @Test
    void anLpIgnoresTheMipStartAndTheIncumbentConsumer() {
        Model m = sample("afiro");
        List<Incumbent> seen = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().mipStart(new double[1]).onIncumbent(seen::add));
        assertEquals(Status.OPTIMAL, s.status());
        assertTrue(seen.isEmpty());
        assertEquals(0, s.nodes());
        Model p0033 = sample("p0033");
        assertEquals(0, Solver.solve(p0033, new Options().relaxIntegers(true).mipStart(new double[1])).nodes());
    }

    /** A model, maximised where asked by negating its costs (the same search, the other way round). */
    static Model searched(String name, boolean maximize) {
        if (name.equals("multi-knapsack")) return multiKnapsack();
        if (name.equals("rounded-at-the-root")) return roundedAtTheRoot();
        Model m = sample(name);
        if (maximize) {
            m.setMaximize(true);
            for (int j = 0; j < m.columnCount(); j++) m.setCost(j, -m.cost(j));
        }
        return m;
    }

    // 30 items and 3 capacity rows from a fixed seed: maximised, two incumbents.
    static Model multiKnapsack() {
        Random r = new Random(2);
        Model m = new Model();
        m.setMaximize(true);
        for (int j = 0; j < 30; j++) m.setInteger(m.addColumn(0, 1, 10 + r.nextInt(90)), true);
        for (int i = 0; i < 3; i++) {
            int row = m.addRow(-INF, 0);
            double capacity = 0;
            for (int j = 0; j < 30; j++) {
                int w = 10 + r.nextInt(90);
                m.set(row, j, w);
                capacity += w;
            }
            m.setRowBounds(row, -INF, Math.floor(capacity / 2));
        }
        return m;
    }

    // Found among random models: GLPK's rounding heuristic finds the optimum at the root, which
    // prunes the root, so no callback follows the find (the search ends with it).
    static Model roundedAtTheRoot() {
        double[] cost = {9, 4, -10, -6, -10, -4, -10, 7, -10};
        double[] upper = {5, 4, 5, 4, 3, 3, 5, 4, 1};
        Model m = new Model();
        m.setMaximize(true);
        for (int j = 0; j < cost.length; j++) m.setInteger(m.addColumn(0, upper[j], cost[j]), true);
        m.addRows(new double[] {-INF, -3.5, -INF, -4}, new double[] {8, INF, 6.5, INF});
        m.setMatrix(new int[] {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3},
                new int[] {8, 7, 4, 2, 7, 6, 2, 0, 8, 6, 5, 4, 2, 0, 8, 7, 5, 4, 1, 0},
                new double[] {11, 7, 8, 7, 1, 1, -4, 5, 5, 5, -1, -2, -4, 6, 3, 7, 2, 3, 3, 2});
        return m;
    }

    static Stream<Arguments> searches() {
        return Stream.of(
                Arguments.of("p0033", false, true), Arguments.of("p0033", false, false),
                Arguments.of("p0033", true, true), Arguments.of("lseu", false, true),
                Arguments.of("lseu", false, false), Arguments.of("p0201", false, false),
                Arguments.of("multi-knapsack", true, true), Arguments.of("rounded-at-the-root", true, false),
                Arguments.of("rounded-at-the-root", true, true));
    }

    /**
     * Every incumbent GLPK reports in its log (">>>>>" for one found at a node, "Solution found by
     * heuristic" for its heuristics' finds, which GLPK tells no callback of) is told, in that order,
     * each strictly better than the one before, each a feasible point of the model with its own
     * objective, the presolver on or off; the last is the solution.
     */
    @ParameterizedTest(name = "{0}, maximise {1}, presolve {2}")
    @MethodSource("searches")
    void everyIncumbentIsToldInOrderAndTheLastIsTheSolution(String name, boolean maximize, boolean presolve) {
        Model m = searched(name, maximize);
        List<Incumbent> seen = new ArrayList<>();
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().presolve(presolve).onIncumbent(seen::add).log(log::add));
        assertEquals(Status.OPTIMAL, s.status());

        List<Double> logged = new ArrayList<>();
        for (String line : log) {
            if (line.startsWith(HEURISTIC))
                logged.add(Double.parseDouble(line.substring(HEURISTIC.length())));
            else if (line.startsWith("+") && line.contains(">>>>>"))
                logged.add(Double.parseDouble(line.substring(line.indexOf(">>>>>") + 5).trim().split(" +")[0]));
        }
        assertEquals(logged.size(), seen.size(), () -> "logged " + logged + ", told " + objectives(seen));
        for (int k = 0; k < seen.size(); k++) {
            Incumbent found = seen.get(k);
            assertEquals(logged.get(k), found.objective(), 1e-8 * Math.abs(found.objective()));
            assertEquals(objectiveOf(m, found.x()), found.objective(), 1e-7 * (1 + Math.abs(found.objective())));
            MipStarts.check(m, found.x());
            // The bound is on the right side of the point, and each point beats the one before.
            assertTrue(maximize ? found.bestBound() >= found.objective() - 1e-7 : found.bestBound() <= found.objective() + 1e-7,
                    found::toString);
            if (k > 0) {
                double before = seen.get(k - 1).objective();
                assertTrue(maximize ? found.objective() > before : found.objective() < before, () -> objectives(seen).toString());
            }
        }
        Incumbent last = seen.get(seen.size() - 1);
        assertEquals(s.objective(), last.objective());
        assertArrayEquals(s.x(), last.x());
        // The copy is the caller's own.
        last.x()[0] = 1e9;
        assertArrayEquals(s.x(), last.x());
    }

    static List<Double> objectives(List<Incumbent> incumbents) {
        return incumbents.stream().map(Incumbent::objective).toList();
    }

    static final class Stop extends RuntimeException {
        Stop() {
            super("stopped by the consumer");
        }
    }

    static final class DeepTrouble extends Error {
        DeepTrouble() {
            super("an error of the consumer");
        }
    }

    @SuppressWarnings("unchecked")
    static <T extends Throwable> void sneakyThrow(Throwable t) throws T {
        throw (T) t;
    }

    static Stream<Arguments> thrown() {
        return Stream.of(Arguments.of(new Stop(), 1), Arguments.of(new DeepTrouble(), 1),
                Arguments.of(new IOException("a checked exception, thrown unchecked"), 2));
    }

    /**
     * The consumer's exception, whatever it is, reaches the caller as it was thrown; the consumer
     * is called no more, the log stops too, and the next solves on the thread work (GLPK's
     * problem was freed, its environment is whole).
     */
    @ParameterizedTest(name = "{0} at incumbent {1}")
    @MethodSource("thrown")
    void aConsumerThatThrowsStopsTheSolveWithItsException(Throwable problem, int at) {
        Model m = sample("lseu");
        List<Incumbent> seen = new ArrayList<>();
        List<String> log = new ArrayList<>();
        Consumer<Incumbent> consumer = incumbent -> {
            seen.add(incumbent);
            if (seen.size() == at) sneakyThrow(problem);
        };
        for (boolean presolve : new boolean[] {true, false}) {
            seen.clear();
            log.clear();
            Throwable caught = assertThrows(Throwable.class,
                    () -> Solver.solve(m, new Options().presolve(presolve).onIncumbent(consumer).log(log::add)));
            assertSame(problem, caught);
            assertEquals(at, seen.size());
            assertFalse(log.stream().anyMatch(line -> line.contains("tree is empty")), log::toString);
            Solution next = Solver.solve(m, new Options().presolve(presolve));
            assertEquals(Status.OPTIMAL, next.status());
            assertEquals(1120, next.objective(), 1e-9);
        }
    }

    @Test
    void manyStoppedSolvesLeaveTheThreadWhole() {
        Model m = sample("p0033");
        Options stopping = new Options().onIncumbent(incumbent -> {
            throw new Stop();
        });
        for (int k = 0; k < 300; k++) assertThrows(Stop.class, () -> Solver.solve(m, stopping));
        assertEquals(3089, Solver.solve(m).objective(), 1e-9);
    }

    @Test
    void aSolveFromTheIncumbentConsumerIsRefusedAndTheOuterSolveGoesOn() {
        Model m = sample("p0033"), afiro = sample("afiro");
        List<String> inner = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().onIncumbent(incumbent -> {
            try {
                Solver.solve(afiro);
                inner.add("ran");
            } catch (IllegalStateException e) {
                inner.add(e.getMessage().contains("from inside another solve on the same thread") ? "refused" : e.getMessage());
            }
        }));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(3089, s.objective(), 1e-9);
        assertFalse(inner.isEmpty());
        assertTrue(inner.stream().allMatch("refused"::equals), inner::toString);
    }

    @Test
    void nodesAreCountedForAMipThatBranches() {
        Solution p0033 = Solver.solve(sample("p0033"));
        assertEquals(Status.OPTIMAL, p0033.status());
        assertTrue(p0033.nodes() > 1, p0033::toString);
        assertTrue(Solver.solve(sample("lseu")).nodes() > p0033.nodes());
    }
}
