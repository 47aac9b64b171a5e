// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.function.BiConsumer;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Sensitivity ranging: the numbers of glpsol's report (Debian's glpk-utils, {@code --ranges}) on
 * netlib models, the ranges of a small model worked out by hand, and what the ranges mean, checked
 * by re-solving: a cost or an active bound moved inside its range keeps the optimal basis (a warm
 * re-solve takes no iteration) and moves the objective linearly, and a solve at either end reaches
 * the objective the range gives there.
 */
class RangingTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final double INF = Double.POSITIVE_INFINITY;

    @TempDir
    static Path folder;

    static Model read(String name) throws IOException {
        return Model.readMps(SAMPLES.resolve(name + ".mps"));
    }

    /** One row or column of glpsol's report: its two lines. */
    record Reported(String name, String status, double value1, double value2, double coef1, double coef2,
            double obj1, double obj2) {
    }

    /** The rows and the columns of a report, each in its order. */
    record Report(List<Reported> rows, List<Reported> columns) {
    }

    static Report glpsolRanges(String name, boolean presolve) throws IOException, InterruptedException {
        Path out = folder.resolve(name + (presolve ? "" : "-nopresol") + ".rng");
        List<String> command = new ArrayList<>(
                List.of("glpsol", "--mps", SAMPLES.resolve(name + ".mps").toString(), "--ranges", out.toString()));
        if (!presolve) command.add("--nopresol");
        Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
        String log = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue(p.waitFor(120, TimeUnit.SECONDS), "glpsol did not end");
        assertEquals(0, p.exitValue(), log);
        return parse(Files.readAllLines(out));
    }

    // The report is paged: a heading before every ten items says whether rows or columns follow;
    // an item is a line starting with its number and a line below it.
    static Report parse(List<String> lines) {
        List<Reported> rows = new ArrayList<>(), columns = new ArrayList<>();
        List<Reported> section = null;
        for (int k = 0; k < lines.size(); k++) {
            String line = lines.get(k);
            if (line.contains("Row name")) section = rows;
            else if (line.contains("Column name")) section = columns;
            else if (section != null && line.matches(" *\\d+ .*")) {
                String[] first = line.trim().split(" +"), second = lines.get(++k).trim().split(" +");
                assertTrue(first.length >= 9 && second.length >= 5, "an item of two lines: " + line);
                section.add(new Reported(first[1], first[2], number(first[6]), number(second[2]), number(first[7]),
                        number(second[3]), number(first[8]), number(second[4])));
            }
        }
        return new Report(rows, columns);
    }

    static double number(String text) {
        return switch (text) {
            case "+Inf" -> INF;
            case "-Inf" -> -INF;
            case "." -> 0;
            default -> Double.parseDouble(text);
        };
    }

    // glpsol prints 5 decimals up to 999999.99998 and 6 significant digits beyond: the difference
    // allowed is half the last digit printed, or 1e-6 relative where that is larger.
    static void assertPrinted(double printed, double actual, String what) {
        if (Double.isInfinite(printed)) {
            assertEquals(printed, actual, what);
            return;
        }
        double a = Math.abs(actual);
        double halfDigit = a <= 999999.99998 ? 5e-6 : 0.5 * Math.pow(10, Math.floor(Math.log10(a)) - 5);
        assertEquals(printed, actual, Math.max(1e-6 * Math.abs(printed), halfDigit * (1 + 1e-9)), what);
    }

    static String code(Basis.Status status) {
        return switch (status) {
            case BASIC -> "BS";
            case AT_LOWER -> "NL";
            case AT_UPPER -> "NU";
            case FREE -> "NF";
            case FIXED -> "NS";
        };
    }

    // An activity range against glpsol's pair: glpsol prints a basic variable's two values in the
    // order of its cost range, the range gives them lower first; each keeps its objective.
    static void assertActivity(Reported r, Range range, String what) {
        boolean swapped = r.value1() > r.value2();
        assertPrinted(swapped ? r.value2() : r.value1(), range.lower(), what + " activity lower");
        assertPrinted(swapped ? r.value1() : r.value2(), range.upper(), what + " activity upper");
        assertPrinted(swapped ? r.obj2() : r.obj1(), range.objectiveAtLower(), what + " objective at activity lower");
        assertPrinted(swapped ? r.obj1() : r.obj2(), range.objectiveAtUpper(), what + " objective at activity upper");
    }

    static Stream<Arguments> reports() {
        return Stream.of(Arguments.of("afiro", true), Arguments.of("brandy", true), Arguments.of("e226", true),
                Arguments.of("afiro", false), Arguments.of("brandy", false), Arguments.of("e226", false));
    }

    @ParameterizedTest(name = "{0}, presolve {1}")
    @MethodSource("reports")
    void theRangesAreGlpsols(String name, boolean presolve) throws IOException, InterruptedException {
        Report report = glpsolRanges(name, presolve);
        Model model = read(name);
        Solution s = Solver.solve(model, new Options().presolve(presolve).ranging(true));
        assertEquals(Status.OPTIMAL, s.status());
        Ranging ranging = s.ranging();
        assertNotNull(ranging);
        assertEquals(model.rowCount(), report.rows().size());
        assertEquals(model.columnCount(), report.columns().size());
        for (int i = 0; i < model.rowCount(); i++) {
            Reported r = report.rows().get(i);
            String what = "row " + r.name();
            assertEquals(model.rowName(i), r.name());
            assertEquals(r.status(), code(s.basis().rowStatus(i)), what + " status");
            assertActivity(r, ranging.rowActivityRange(i), what);
        }
        for (int j = 0; j < model.columnCount(); j++) {
            Reported r = report.columns().get(j);
            String what = "column " + r.name();
            assertEquals(model.columnName(j), r.name());
            assertEquals(r.status(), code(s.basis().columnStatus(j)), what + " status");
            Range cost = ranging.costRange(j);
            assertPrinted(r.coef1(), cost.lower(), what + " cost lower");
            assertPrinted(r.coef2(), cost.upper(), what + " cost upper");
            // glpsol's objectives at the break points are those of the cost range for a basic
            // column, of the activity range for a non-basic one.
            if (r.status().equals("BS")) {
                assertPrinted(r.obj1(), cost.objectiveAtLower(), what + " objective at cost lower");
                assertPrinted(r.obj2(), cost.objectiveAtUpper(), what + " objective at cost upper");
            }
            assertActivity(r, ranging.columnActivityRange(j), what);
        }
    }

    // max 5a + 4b + c + 10, 6a + 4b + 6c <= 24, a + 2b + 2c <= 6, a, b, c >= 0: optimum 31 at
    // a = 3, b = 1.5, c = 0 with duals 0.75 and 0.5, and c's reduced cost 1 - 5.5 = -4.5. The basis
    // stays optimal while 5 / 4 lies between the rows' slopes 1 / 2 and 6 / 4; a row's right-hand
    // side may move while a and b stay >= 0.
    static Model textbook() {
        Model m = new Model();
        int a = m.addColumn(0, INF, 5), b = m.addColumn(0, INF, 4), c = m.addColumn(0, INF, 1);
        int r1 = m.addRow(-INF, 24), r2 = m.addRow(-INF, 6);
        m.set(r1, a, 6);
        m.set(r1, b, 4);
        m.set(r1, c, 6);
        m.set(r2, a, 1);
        m.set(r2, b, 2);
        m.set(r2, c, 2);
        m.setMaximize(true);
        m.setObjectiveConstant(10);
        m.setColumnName(a, "a");
        m.setColumnName(b, "b");
        m.setColumnName(c, "c");
        m.setRowName(r1, "wood");
        m.setRowName(r2, "labour");
        return m;
    }

    static void assertRange(Range expected, Range actual, String what) {
        assertEquals(expected.lower(), actual.lower(), 1e-9, what + " lower");
        assertEquals(expected.upper(), actual.upper(), 1e-9, what + " upper");
        assertEquals(expected.objectiveAtLower(), actual.objectiveAtLower(), 1e-9, what + " objective at lower");
        assertEquals(expected.objectiveAtUpper(), actual.objectiveAtUpper(), 1e-9, what + " objective at upper");
    }

    @ParameterizedTest
    @ValueSource(booleans = {true, false})
    void theRangesOfAModelWorkedOutByHand(boolean presolve) {
        Solution s = Solver.solve(textbook(), new Options().presolve(presolve).ranging(true));
        Ranging r = s.ranging();
        // c_a / c_b within [1/2, 3/2]: c_a in [2, 6] (b's cost 4), c_b in [10/3, 10] (a's cost 5).
        assertRange(new Range(2, 6, 10 + 2 * 3 + 6, 10 + 6 * 3 + 6), r.costRange("a"), "cost of a");
        assertRange(new Range(10.0 / 3, 10, 10 + 15 + 5, 10 + 15 + 15), r.costRange("b"), "cost of b");
        // wood: a = (R - 12) / 4 >= 0 and b = (6 - a) / 2 >= 0: R in [12, 36]; labour: R in [4, 12].
        assertRange(new Range(12, 36, 31 - 0.75 * 12, 31 + 0.75 * 12), r.rowActivityRange("wood"), "wood");
        assertRange(new Range(4, 12, 31 - 0.5 * 2, 31 + 0.5 * 6), r.rowActivityRange("labour"), "labour");
        // c, at its lower bound in a maximisation: its cost may fall without end and rise by 4.5
        // (the objective stays, c being 0); its bound may rise to 2 (a = 3 - c / 2 and
        // b = 1.5 - 0.75 c stay >= 0), the objective falling 4.5 a unit, and fall without end.
        assertRange(new Range(-INF, 5.5, 31, 31), r.costRange("c"), "cost of c");
        assertRange(new Range(-INF, 2, INF, 31 - 4.5 * 2), r.columnActivityRange("c"), "activity of c");
        assertEquals(r.costRange(0), r.costRange("a"));
        assertEquals(r.rowActivityRange(1), r.rowActivityRange("labour"));
        assertEquals(r.columnActivityRange(1), r.columnActivityRange("b"));
        assertThrows(IllegalArgumentException.class, () -> r.costRange("d"));
        assertThrows(IllegalArgumentException.class, () -> r.rowActivityRange("a"));
        assertThrows(IndexOutOfBoundsException.class, () -> r.costRange(3));
        assertThrows(IndexOutOfBoundsException.class, () -> r.rowActivityRange(-1));
    }

    // Rows and columns to re-solve for: all of a small model, every k-th of a larger one.
    static int[] sample(int count, int wanted) {
        int step = Math.max(1, count / wanted);
        int[] picked = new int[(count + step - 1) / step];
        for (int k = 0; k < picked.length; k++) picked[k] = k * step;
        return picked;
    }

    static double relative(double value) {
        return 1e-7 * Math.max(1, Math.abs(value));
    }

    // The points between the current value and each finite end of a range, the ends themselves,
    // as (value, isEnd) pairs; none where the range is a single point there.
    static List<double[]> probes(double current, Range range) {
        List<double[]> probes = new ArrayList<>();
        for (double end : new double[] {range.lower(), range.upper()}) {
            if (Double.isInfinite(end) || Math.abs(end - current) <= 1e-9 * Math.max(1, Math.abs(current))) continue;
            probes.add(new double[] {(current + end) / 2, 0});
            probes.add(new double[] {end, end == range.lower() ? -1 : 1});
        }
        return probes;
    }

    @ParameterizedTest
    @ValueSource(strings = {"afiro", "brandy", "e226"})
    void aCostMovedInsideItsRangeKeepsTheOptimalPoint(String name) throws IOException {
        Model model = read(name);
        Solution s = Solver.solve(model, new Options().ranging(true));
        int checked = 0;
        for (int j : sample(model.columnCount(), 25)) {
            double cost = model.cost(j), x = s.x(j);
            Range range = s.ranging().costRange(j);
            for (double[] probe : probes(cost, range)) {
                String what = model.columnName(j) + " cost " + cost + " -> " + probe[0] + " in " + range;
                model.setCost(j, probe[0]);
                Solution cold = Solver.solve(model);
                if (probe[1] == 0) {
                    Solution warm = Solver.solve(model, new Options().warmStart(s.basis()));
                    assertEquals(0, warm.iterations(), what + ": the basis is no longer optimal");
                    for (int k = 0; k < model.columnCount(); k++)
                        assertEquals(s.x(k), warm.x(k), 1e-9 * Math.max(1, Math.abs(s.x(k))), what);
                    double expected = s.objective() + (probe[0] - cost) * x;
                    assertEquals(expected, cold.objective(), relative(expected), what + ": objective");
                } else {
                    double expected = probe[1] < 0 ? range.objectiveAtLower() : range.objectiveAtUpper();
                    assertEquals(expected, cold.objective(), relative(expected), what + ": objective at the end");
                }
                checked++;
            }
            model.setCost(j, cost);
        }
        assertTrue(checked >= 10, "only " + checked + " probes");
    }

    /** A row or column at a bound: its bounds, value, dual value or reduced cost, and range. */
    record AtBound(String what, Basis.Status status, double lower, double upper, double value, double dual,
            Range range, BiConsumer<Double, Double> setBounds) {
    }

    @ParameterizedTest
    @ValueSource(strings = {"afiro", "brandy", "e226"})
    void anActiveBoundMovedInsideItsRangeKeepsTheBasis(String name) throws IOException {
        Model model = read(name);
        Solution s = Solver.solve(model, new Options().ranging(true));
        List<AtBound> atBounds = new ArrayList<>();
        for (int i : sample(model.rowCount(), 25))
            atBounds.add(new AtBound("row " + model.rowName(i), s.basis().rowStatus(i), model.rowLower(i),
                    model.rowUpper(i), s.rowActivity(i), s.rowDual()[i], s.ranging().rowActivityRange(i),
                    (lower, upper) -> model.setRowBounds(i, lower, upper)));
        for (int j : sample(model.columnCount(), 25))
            atBounds.add(new AtBound("column " + model.columnName(j), s.basis().columnStatus(j), model.columnLower(j),
                    model.columnUpper(j), s.x(j), s.reducedCost()[j], s.ranging().columnActivityRange(j),
                    (lower, upper) -> model.setColumnBounds(j, lower, upper)));
        int checked = 0;
        for (AtBound b : atBounds) {
            if (b.status() == Basis.Status.BASIC || b.status() == Basis.Status.FREE) continue;
            for (double[] probe : probes(b.value(), b.range())) {
                String what = b.what() + " at " + b.value() + " -> " + probe[0] + " in " + b.range();
                double lower = b.lower(), upper = b.upper();
                if (lower == upper) lower = upper = probe[0];
                else if (b.status() == Basis.Status.AT_LOWER) lower = probe[0];
                else upper = probe[0];
                if (lower > upper) continue;  // past its other bound
                b.setBounds().accept(lower, upper);
                checkProbe(model, s, probe, b.dual() * (probe[0] - b.value()), b.range(), what);
                checked++;
            }
            b.setBounds().accept(b.lower(), b.upper());
        }
        assertTrue(checked >= 10, "only " + checked + " probes");
    }

    // Inside the range the old basis stays optimal and the objective moves by the dual value times
    // the change; at an end a solve reaches the range's objective there.
    static void checkProbe(Model model, Solution before, double[] probe, double change, Range range, String what) {
        Solution cold = Solver.solve(model);
        assertEquals(Status.OPTIMAL, cold.status(), what);
        if (probe[1] == 0) {
            Solution warm = Solver.solve(model, new Options().method(Method.DUAL_SIMPLEX).warmStart(before.basis()));
            assertEquals(0, warm.iterations(), what + ": the basis is no longer optimal");
            double expected = before.objective() + change;
            assertEquals(expected, cold.objective(), relative(expected), what + ": objective");
        } else {
            double expected = probe[1] < 0 ? range.objectiveAtLower() : range.objectiveAtUpper();
            assertEquals(expected, cold.objective(), relative(expected), what + ": objective at the end");
        }
    }

    @Test
    void rangingComesOnlyWhereAskedAndAnOptimalBasisExists() throws IOException {
        Model afiro = read("afiro");
        Model p0033 = read("p0033");
        assertThrows(IllegalStateException.class, Solver.solve(afiro)::ranging, "not asked");
        assertNotNull(Solver.solve(afiro, new Options().ranging(true).method(Method.DUAL_SIMPLEX)).ranging());
        assertNotNull(Solver.solve(p0033, new Options().ranging(true).relaxIntegers(true)).ranging(), "relaxation");
        assertThrows(IllegalStateException.class, Solver.solve(p0033, new Options().ranging(true))::ranging, "MIP");
        assertThrows(IllegalStateException.class,
                Solver.solve(afiro, new Options().ranging(true).method(Method.INTERIOR))::ranging, "interior");
        Solution stopped = Solver.solve(afiro, new Options().ranging(true).presolve(false).iterationLimit(3));
        assertEquals(Status.FEASIBLE, stopped.status());
        assertNull(stopped.ranging(), "not optimal");
        Model infeasible = read("afiro");
        infeasible.setColumnBounds(0, 1e6, 1e6);
        assertNull(Solver.solve(infeasible, new Options().ranging(true)).ranging(), "infeasible");
        Model empty = new Model();
        empty.addColumn(0, 1, -1);
        Ranging none = Solver.solve(empty, new Options().ranging(true)).ranging();
        assertEquals(new Range(-INF, 0, -INF, 0), none.costRange(0), "a column at its upper bound without rows");
    }
}
