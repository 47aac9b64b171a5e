// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Set;
import java.util.function.Function;
import java.util.function.IntFunction;
import java.util.function.IntToDoubleFunction;
import java.util.stream.Stream;

import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Every getter of {@link Solution} against the rule for "no value" of its class comment (and of
 * docs/java-api.md), over LP and MIP solves that end optimal, infeasible, unbounded, stopped by a
 * limit with and without a point, by either method, with and without ranging asked for: a value
 * this kind of solve never produces throws IllegalStateException from the array getter and from
 * the getters of one entry alike; a number it has none of this time is NaN; an index out of range
 * names the index and the count.
 */
class SolutionGettersTest {

    static Stream<SolverVerdictTest.Case> cases() {
        return Stream.concat(SolverVerdictTest.cases(), Stream.of(
                new SolverVerdictTest.Case("LP optimal, ranging asked", () -> SolverVerdictTest.sample("afiro.mps"),
                        new Options().ranging(true), Set.of(Status.OPTIMAL)),
                new SolverVerdictTest.Case("LP infeasible, ranging asked",
                        () -> SolverVerdictTest.sample("galenet.mps"), new Options().ranging(true),
                        Set.of(Status.INFEASIBLE)),
                new SolverVerdictTest.Case("LP stopped by a limit, ranging asked",
                        () -> SolverStatusTest.feasibleStartChain(200),
                        new Options().presolve(false).iterationLimit(2).ranging(true), Set.of(Status.FEASIBLE)),
                new SolverVerdictTest.Case("LP optimal, interior point, ranging asked",
                        () -> SolverVerdictTest.sample("afiro.mps"),
                        new Options().method(Method.INTERIOR).ranging(true), Set.of(Status.OPTIMAL)),
                new SolverVerdictTest.Case("MIP optimal, ranging asked", () -> SolverVerdictTest.sample("p0033.mps"),
                        new Options().ranging(true), Set.of(Status.OPTIMAL)),
                new SolverVerdictTest.Case("MIP relaxed, ranging asked", () -> SolverVerdictTest.sample("p0033.mps"),
                        new Options().relaxIntegers(true).ranging(true), Set.of(Status.OPTIMAL))));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void everyGetterFollowsTheRuleForNoValue(SolverVerdictTest.Case c) {
        Model model = c.model().get();
        Options options = c.options();
        Solution s = Solver.solve(model, options);
        assertTrue(c.statuses().contains(s.status()), () -> c + ": " + s.status());
        boolean mip = s.isMip(), interior = options.method() == Method.INTERIOR;
        boolean point = s.status() == Status.OPTIMAL || s.status() == Status.FEASIBLE;
        boolean optimum = s.status() == Status.OPTIMAL;
        int n = model.columnCount(), m = model.rowCount();

        assertEquals(point, !Double.isNaN(s.objective()), "objective " + s.objective());
        values("column", n, point, s.x(), s::x, s::x, model::columnName);
        values("row", m, point, s.rowActivity(), s::rowActivity, s::rowActivity, model::rowName);
        if (mip) {
            String why = "integer columns";
            refused(why, s::rowDual, () -> s.rowDual(0), () -> s.rowDual(m), () -> s.rowDual("no such name"));
            refused(why, s::reducedCost, () -> s.reducedCost(0), () -> s.reducedCost(n),
                    () -> s.reducedCost("no such name"));
            refused(why, s::basis, s::ranging);
            s.bestBound();
            assertEquals(point, !Double.isNaN(s.gap()), "gap " + s.gap());
        } else {
            values("row", m, optimum, s.rowDual(), s::rowDual, s::rowDual, model::rowName);
            values("column", n, optimum, s.reducedCost(), s::reducedCost, s::reducedCost, model::columnName);
            refused("as an LP", s::bestBound, s::gap);
            if (interior) {
                refused("interior-point", s::basis, s::ranging);
            } else {
                s.basis();
                if (!options.ranging) refused("not asked", s::ranging);
                else if (optimum) assertNotNull(s.ranging(), "ranging at an optimum");
                else assertNull(s.ranging(), "ranging without an optimum");
            }
        }
    }

    /**
     * The array and the getters of one entry agree, bit for bit; the values are all finite where
     * the solve has them and all NaN where it has none; an index out of range and a name no row or
     * column has are refused with a message that says which.
     */
    static void values(String what, int count, boolean present, double[] all, IntToDoubleFunction byIndex,
            Function<String, Double> byName, IntFunction<String> names) {
        assertEquals(count, all.length, what + " values");
        for (int k = 0; k < count; k++) {
            assertEquals(present, Double.isFinite(all[k]), what + " " + k + ": " + all[k]);
            assertTrue(present || Double.isNaN(all[k]), what + " " + k + ": " + all[k]);
            assertEquals(all[k], byIndex.applyAsDouble(k), 0, what + " " + k + " by index");
            String name = names.apply(k);
            if (name != null) assertEquals(all[k], byName.apply(name), 0, what + " " + k + " by name");
        }
        for (int k : new int[] {count, -1, Integer.MAX_VALUE}) {
            IndexOutOfBoundsException e = assertThrows(IndexOutOfBoundsException.class, () -> byIndex.applyAsDouble(k));
            assertEquals(what + " " + k + " does not exist: the model has " + count + " " + what + "s", e.getMessage());
        }
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> byName.apply("no such name"));
        assertEquals("no " + what + " named 'no such name'", e.getMessage());
    }

    /** Each getter throws IllegalStateException with a message that says why. */
    static void refused(String why, Executable... getters) {
        for (Executable getter : getters) {
            IllegalStateException e = assertThrows(IllegalStateException.class, getter);
            assertTrue(e.getMessage().contains(why), e.getMessage());
        }
    }

    /**
     * The getters by name on a model of many named rows and columns (names that differ in one
     * character, so that their hashes crowd): each name finds its own index in the solution and in
     * the ranging. The names are those of the solve: renaming the model afterwards changes nothing.
     */
    @org.junit.jupiter.api.Test
    void namedGettersFindEachRowAndColumnAsOfTheSolve() {
        int n = 3000;
        Model model = new Model();
        for (int j = 0; j < n; j++) {
            model.addColumn(0, 10 + j % 7, -1 - (j % 5));
            model.setColumnName(j, "x" + j);
        }
        for (int i = 0; i < n; i++) {
            model.addRow(Double.NEGATIVE_INFINITY, 20 + i % 3);
            model.setRowName(i, "x" + i);  // a row may have a column's name
            model.set(i, i, 1);
            model.set(i, (i + 1) % n, 1);
        }
        Solution s = Solver.solve(model, new Options().ranging(true));
        assertEquals(Status.OPTIMAL, s.status());
        Ranging r = s.ranging();
        model.setColumnName(5, "renamed");
        model.setRowName(7, "renamed");
        for (int k = 0; k < n; k++) {
            String name = "x" + k;
            assertEquals(s.x(k), s.x(name), name);
            assertEquals(s.reducedCost(k), s.reducedCost(name), name);
            assertEquals(s.rowActivity(k), s.rowActivity(name), name);
            assertEquals(s.rowDual(k), s.rowDual(name), name);
            assertEquals(r.costRange(k), r.costRange(name), name);
            assertEquals(r.columnActivityRange(k), r.columnActivityRange(name), name);
            assertEquals(r.rowActivityRange(k), r.rowActivityRange(name), name);
        }
        for (Executable unknown : new Executable[] {() -> s.x("renamed"), () -> s.rowDual("renamed"),
                () -> s.x("x" + n), () -> r.rowActivityRange("x-1"), () -> r.costRange("")})
            assertThrows(IllegalArgumentException.class, unknown);
        assertThrows(NullPointerException.class, () -> s.x(null));
        assertThrows(NullPointerException.class, () -> r.rowActivityRange(null));
        Model unnamed = new Model();
        unnamed.addColumn(0, 1, 1);
        Solution none = Solver.solve(unnamed, new Options());
        assertThrows(IllegalArgumentException.class, () -> none.x("x0"));
    }
}
