// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.function.Consumer;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Models GLPK cannot take are refused before GLPK sees them, with a message naming the row or
 * column (by name where it has one); GLPK's own fatal errors come back as SolverException. Each is
 * followed by a good solve on the same thread. Faults that Model's methods already refuse are put
 * straight into its storage, the arrays the native call reads, as a model edited behind the
 * methods' back would hold them.
 */
public class SolverRefusalTest {
    static final double INF = Double.POSITIVE_INFINITY;

    /**
     * min x + y over x, y in [0, 4], rows r0: x + y >= 1, r1: x - y <= 2; optimum 1. Named
     * columns x, y and rows r0, r1 when named is set.
     */
    static Model good(boolean named) {
        Model m = new Model();
        m.addColumn(0, 4, 1);
        m.addColumn(0, 4, 1);
        m.addRow(1, INF);
        m.addRow(-INF, 2);
        m.set(0, 0, 1);
        m.set(0, 1, 1);
        m.set(1, 0, 1);
        m.set(1, 1, -1);
        if (named) {
            m.setColumnName(0, "x");
            m.setColumnName(1, "y");
            m.setRowName(0, "r0");
            m.setRowName(1, "r1");
        }
        return m;
    }

    // Bounds written past the model's checks, as a reader's model can hold them.
    static void bounds(double[] lowers, double[] uppers, int index, double lower, double upper) {
        lowers[index] = lower;
        uppers[index] = upper;
    }

    static Arguments refusal(String what, Consumer<Model> breakIt, String unnamed, String named) {
        return Arguments.of(what, breakIt, unnamed, named);
    }

    static Stream<Arguments> refusals() {
        return Stream.of(
                refusal("column lower bound NaN", m -> m.storage().colLower[1] = Double.NaN, "column 1: lower bound NaN",
                        "column y: lower bound NaN"),
                refusal("column upper bound NaN", m -> m.storage().colUpper[0] = Double.NaN, "column 0: upper bound NaN",
                        "column x: upper bound NaN"),
                refusal("column lower bound +inf", m -> bounds(m.storage().colLower, m.storage().colUpper, 1, INF, INF),
                        "column 1: lower bound +inf", "column y: lower bound +inf"),
                refusal("column upper bound -inf", m -> bounds(m.storage().colLower, m.storage().colUpper, 0, -INF, -INF),
                        "column 0: upper bound -inf", "column x: upper bound -inf"),
                refusal("column bounds crossing", m -> bounds(m.storage().colLower, m.storage().colUpper, 1, 3, 2),
                        "column 1: lower bound 3 above upper bound 2", "column y: lower bound 3 above upper bound 2"),
                refusal("row lower bound NaN", m -> m.storage().rowLower[0] = Double.NaN, "row 0: lower bound NaN",
                        "row r0: lower bound NaN"),
                refusal("row upper bound NaN", m -> m.storage().rowUpper[1] = Double.NaN, "row 1: upper bound NaN",
                        "row r1: upper bound NaN"),
                refusal("row lower bound +inf", m -> bounds(m.storage().rowLower, m.storage().rowUpper, 1, INF, INF),
                        "row 1: lower bound +inf", "row r1: lower bound +inf"),
                refusal("row upper bound -inf", m -> bounds(m.storage().rowLower, m.storage().rowUpper, 0, -INF, -INF),
                        "row 0: upper bound -inf", "row r0: upper bound -inf"),
                refusal("row bounds crossing", m -> bounds(m.storage().rowLower, m.storage().rowUpper, 0, 1.5, 0.5),
                        "row 0: lower bound 1.5 above upper bound 0.5", "row r0: lower bound 1.5 above upper bound 0.5"),
                refusal("integer column with a fractional lower bound", m -> {
                    m.setColumnBounds(1, 0.5, 4);
                    m.setInteger(1, true);
                }, "column 1: integer column with bound 0.5", "column y: integer column with bound 0.5"),
                refusal("integer column with a fractional upper bound", m -> {
                    m.setColumnBounds(0, 0, 2.25);
                    m.setInteger(0, true);
                }, "column 0: integer column with bound 2.25", "column x: integer column with bound 2.25"),
                refusal("cost infinite", m -> m.storage().cost[0] = INF, "column 0: cost is +inf", "column x: cost is +inf"),
                refusal("matrix value NaN", m -> m.storage().entryVal[3] = Double.NaN, "row 1, column 1: matrix value NaN",
                        "row r1, column y: matrix value NaN"),
                refusal("entry repeated", m -> {
                    m.storage().entryRow[3] = 1;
                    m.storage().entryCol[3] = 0;
                }, "row 1, column 0: given twice (matrix entries 2 and 3)",
                        "row r1, column x: given twice (matrix entries 2 and 3)"),
                refusal("entry row out of range", m -> m.storage().entryRow[2] = 2, "matrix entry 2: row 2 outside 0..1", null),
                refusal("entry row negative", m -> m.storage().entryRow[0] = -1, "matrix entry 0: row -1 outside 0..1", null),
                refusal("entry column out of range", m -> m.storage().entryCol[1] = 7, "matrix entry 1: column 7 outside 0..1",
                        null),
                refusal("objective constant NaN", m -> m.storage().objectiveConstant = Double.NaN, "objective constant is NaN",
                        null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusals")
    void refusedWithTheRowOrColumnNamedThenTheNextSolveWorks(String what, Consumer<Model> breakIt, String unnamed,
            String named) {
        for (boolean withNames : new boolean[] {false, true}) {
            Model bad = good(withNames);
            breakIt.accept(bad);
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> Solver.solve(bad));
            String expected = withNames && named != null ? named : unnamed;
            assertTrue(e.getMessage().startsWith(expected), "message: " + e.getMessage() + "\nexpected: " + expected);
            Solution next = Solver.solve(good(withNames));
            assertEquals(Status.OPTIMAL, next.status());
            assertEquals(1, next.objective(), 1e-9);
        }
    }

    /** What the solve says of a model whose row or column {@code index} has these bounds. */
    static String solveRefusal(Model model, boolean column, int index, double lower, double upper) {
        if (column) bounds(model.storage().colLower, model.storage().colUpper, index, lower, upper);
        else bounds(model.storage().rowLower, model.storage().rowUpper, index, lower, upper);
        return assertThrows(IllegalArgumentException.class, () -> Solver.solve(model)).getMessage();
    }

    // The good model with this many more columns and rows, unnamed, bounded [0, 1].
    static Model grown(boolean named, int more) {
        Model model = good(named);
        for (int k = 0; k < more; k++) {
            model.addColumn(0, 1, 0);
            model.addRow(0, 1);
        }
        return model;
    }

    static void refusedAsTheSolveRefuses(String expected, Model model, Executable setter) {
        double[] before = model.columnLowers(), rowsBefore = model.rowLowers();
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, setter);
        assertEquals(expected, e.getMessage());
        assertArrayEquals(before, model.columnLowers(), "the columns are left as they were");
        assertArrayEquals(rowsBefore, model.rowLowers(), "the rows are left as they were");
    }

    // Bounds no value can meet, refused by every setter of bounds when set, with the solve's message.
    @ParameterizedTest(name = "lower {0}, upper {1}")
    @CsvSource({"Infinity, Infinity", "-Infinity, -Infinity", "3, 2", "1.5, 0.5", "Infinity, 0", "0, -Infinity"})
    void boundsNoValueCanMeetAreRefusedWhenSetWithTheSolvesMessage(double lower, double upper) {
        for (boolean named : new boolean[] {false, true}) {
            Model m = good(named);
            refusedAsTheSolveRefuses(solveRefusal(good(named), true, 1, lower, upper), m,
                    () -> m.setColumnBounds(1, lower, upper));
            refusedAsTheSolveRefuses(solveRefusal(good(named), false, 1, lower, upper), m,
                    () -> m.setRowBounds(1, lower, upper));
            refusedAsTheSolveRefuses(solveRefusal(grown(named, 1), true, 2, lower, upper), m,
                    () -> m.addColumn(lower, upper, 0));
            refusedAsTheSolveRefuses(solveRefusal(grown(named, 1), false, 2, lower, upper), m,
                    () -> m.addRow(lower, upper));
            refusedAsTheSolveRefuses(solveRefusal(grown(named, 2), true, 3, lower, upper), m,
                    () -> m.addColumns(new double[] {0, lower}, new double[] {1, upper}, new double[] {0, 0}));
            refusedAsTheSolveRefuses(solveRefusal(grown(named, 2), false, 3, lower, upper), m,
                    () -> m.addRows(new double[] {0, lower}, new double[] {1, upper}));
            assertEquals(2, m.columnCount());
            assertEquals(2, m.rowCount());
        }
        Model fixed = good(false);
        fixed.setColumnBounds(0, 1, 1);
        fixed.setRowBounds(0, 1, 1);
        assertEquals(Status.OPTIMAL, Solver.solve(fixed).status(), "lower equal to upper fixes a column or row");
    }

    @Test
    void aFractionalBoundOfAnIntegerColumnIsFineWhenTheIntegersAreRelaxed() {
        Model m = good(false);
        m.setColumnBounds(0, 0.5, 4);
        m.setInteger(0, true);
        Solution s = Solver.solve(m, new Options().relaxIntegers(true));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(1, s.objective(), 1e-9);
    }

    @Test
    void theModelsOwnMethodsRefuseWhatTheyCanSee() {
        Model m = good(false);
        assertThrows(IllegalArgumentException.class, () -> m.addColumn(Double.NaN, 1, 0));
        assertThrows(IllegalArgumentException.class, () -> m.setRowBounds(0, 0, Double.NaN));
        assertThrows(IllegalArgumentException.class, () -> m.set(0, 0, Double.NaN));
        assertThrows(IndexOutOfBoundsException.class, () -> m.set(2, 0, 1));
        assertThrows(IllegalArgumentException.class, () -> m.setMatrix(new int[] {0, 0}, new int[] {1, 1},
                new double[] {1, 2}));
    }

    /**
     * Passes every check, yet GLPK's interior-point method trips an assertion of its own on it:
     * two columns in [0, 1e300], one equality row 1e300 x0 + 1e-300 x1 = 1e300.
     */
    public static Model assertionTrigger() {
        Model m = new Model();
        m.addColumn(0, 1e300, 1e-300);
        m.addColumn(0, 1e300, 1);
        m.addRow(1e300, 1e300);
        m.set(0, 0, 1e300);
        m.set(0, 1, 1e-300);
        return m;
    }

    @Test
    void aFatalGlpkErrorBecomesSolverExceptionAndTheNextSolveWorks() {
        for (int round = 0; round < 3; round++) {
            SolverException e = assertThrows(SolverException.class,
                    () -> Solver.solve(assertionTrigger(), new Options().method(Method.INTERIOR)));
            assertTrue(e.getMessage().startsWith("Assertion failed: "), e.getMessage());
            assertTrue(e.getMessage().contains("Error detected in file"), e.getMessage());
            for (Method method : Method.values()) {
                Solution next = Solver.solve(good(true), new Options().method(method));
                assertEquals(Status.OPTIMAL, next.status());
                assertEquals(1, next.objective(), 1e-7);
            }
        }
    }

    @Test
    void nullArgumentsAreRefused() {
        assertThrows(NullPointerException.class, () -> Solver.solve(null));
        assertThrows(NullPointerException.class, () -> Solver.solve(good(false), null));
    }
}
