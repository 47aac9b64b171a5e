// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.function.Function;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Warm start: the basis a solve ends on, and solves started from it. After one change of a netlib
 * model the re-solve from the old optimal basis takes at most a tenth of a solve from scratch and
 * reaches the same optimum; a basis that is no basis of the model falls back to GLPK's advanced
 * basis and still solves right; a basis of another size is refused.
 */
class WarmStartTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final double INF = Double.POSITIVE_INFINITY;

    static Model read(String name) throws IOException {
        return Model.readMps(SAMPLES.resolve(name + ".mps"));
    }

    static void assertSameObjective(double expected, double actual, String what) {
        assertEquals(expected, actual, 1e-9 * Math.max(1, Math.abs(expected)), what);
    }

    @ParameterizedTest
    @ValueSource(strings = {"afiro", "brandy", "e226", "finnis"})
    void theFinalBasisRestartsTheSameModelWithoutAnIteration(String name) throws IOException {
        Model model = read(name);
        Solution cold = Solver.solve(model);
        Basis basis = cold.basis();
        assertNotNull(basis);
        assertEquals(model.rowCount(), basis.rowCount());
        assertEquals(model.columnCount(), basis.columnCount());
        assertEquals(model.rowCount(), basis.count(Basis.Status.BASIC), "a basis has as many basic variables as rows");
        for (Method method : List.of(Method.SIMPLEX, Method.DUAL_SIMPLEX)) {
            Solution warm = Solver.solve(model, new Options().method(method).warmStart(basis));
            assertEquals(Status.OPTIMAL, warm.status());
            assertEquals(0, warm.iterations(), method + " from the optimal basis");
            assertSameObjective(cold.objective(), warm.objective(), method.toString());
            assertEquals(basis, warm.basis());
        }
    }

    /**
     * One change of a netlib model that moves its optimum: the cost of a basic column, re-solved by
     * the default (primal) method, for which the old basis stays feasible; or an active row bound
     * (the row of the largest dual value, moved just past the end of its range, where the basis
     * stops being feasible), re-solved by the dual simplex method, for which it stays dual
     * feasible.
     */
    record Change(String model, String what, Consumer<Model> apply, Method method) {
        @Override
        public String toString() {
            return model + ": " + what + " (" + method + ")";
        }
    }

    static Stream<Change> changes() {
        return Stream.of(
                // The basic column with the largest share of the objective.
                new Change("brandy", "cost of basic column 100002 from 1 to 1.06", m -> m.setCost(m.columnIndex("100002"), 1.06),
                        Method.SIMPLEX),
                new Change("e226", "cost of basic column .EEV0L from -5.348 to -2.3", m -> m.setCost(m.columnIndex(".EEV0L"), -2.3),
                        Method.SIMPLEX),
                new Change("finnis", "cost of basic column 2EXPOIL1 from -22.001038 to -20",
                        m -> m.setCost(m.columnIndex("2EXPOIL1"), -20), Method.SIMPLEX),
                new Change("brandy", "equality row 10104A from 0 to 0.85", m -> fixRow(m, "10104A", 0.85),
                        Method.DUAL_SIMPLEX),
                new Change("e226", "upper bound of row ...271 from 0 to 0.02", m -> {
                    int row = m.rowIndex("...271");
                    m.setRowBounds(row, m.rowLower(row), 0.02);
                }, Method.DUAL_SIMPLEX),
                new Change("finnis", "equality row 3CPTE23 from 2 to -12.5", m -> fixRow(m, "3CPTE23", -12.5),
                        Method.DUAL_SIMPLEX));
    }

    static void fixRow(Model model, String name, double value) {
        model.setRowBounds(model.rowIndex(name), value, value);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("changes")
    void aWarmReSolveAfterOneChangeTakesATenthOfTheIterations(Change change) throws IOException {
        Model model = read(change.model());
        Solution before = Solver.solve(model);
        change.apply().accept(model);
        Solution cold = Solver.solve(model);
        Solution coldSameMethod = Solver.solve(model, new Options().method(change.method()));
        Solution warm = Solver.solve(model, new Options().method(change.method()).warmStart(before.basis()));
        assertEquals(Status.OPTIMAL, cold.status());
        assertEquals(Status.OPTIMAL, warm.status());
        // The change moves the optimum: the old basis is no longer optimal.
        assertTrue(Math.abs(cold.objective() - before.objective()) > 1e-6 * Math.abs(before.objective()),
                "the change leaves the objective where it was");
        assertTrue(warm.iterations() > 0, "the old basis is still optimal: the change does not test a re-solve");
        assertSameObjective(cold.objective(), warm.objective(), "warm against cold");
        int coldIterations = Math.min(cold.iterations(), coldSameMethod.iterations());
        assertTrue(warm.iterations() * 10 <= coldIterations,
                "warm " + warm.iterations() + " iterations, cold " + cold.iterations() + " (default) and "
                        + coldSameMethod.iterations() + " (" + change.method() + ")");
        List<String> faults = SolutionCheck.lpOptimality(model, warm, 1e-6);
        assertTrue(faults.isEmpty(), faults::toString);
    }

    // A basis with the row and column statuses of `basis` changed by the two functions.
    static Basis edited(Basis basis, Function<Basis.Status[], Basis.Status[]> rows,
            Function<Basis.Status[], Basis.Status[]> columns) {
        return Basis.of(rows.apply(basis.rowStatuses()), columns.apply(basis.columnStatuses()));
    }

    static Basis.Status[] allAtLower(Basis.Status[] statuses) {
        Basis.Status[] s = statuses.clone();
        Arrays.fill(s, Basis.Status.AT_LOWER);
        return s;
    }

    static Basis.Status[] allBasic(Basis.Status[] statuses) {
        Basis.Status[] s = statuses.clone();
        Arrays.fill(s, Basis.Status.BASIC);
        return s;
    }

    static Stream<Arguments> invalidBases() {
        return Stream.of(
                Arguments.of("no basic variable", (Function<Basis, Basis>) b -> edited(b, WarmStartTest::allAtLower,
                        WarmStartTest::allAtLower), "0 basic rows and columns, but a basis of 27 rows has 27"),
                Arguments.of("every variable basic", (Function<Basis, Basis>) b -> edited(b, WarmStartTest::allBasic,
                        WarmStartTest::allBasic), "59 basic rows and columns, but a basis of 27 rows has 27"),
                Arguments.of("one basic variable too few", (Function<Basis, Basis>) b -> edited(b, s -> {
                    Basis.Status[] r = s.clone();
                    for (int i = 0; i < r.length; i++)
                        if (r[i] == Basis.Status.BASIC) {
                            r[i] = Basis.Status.AT_LOWER;
                            break;
                        }
                    return r;
                }, s -> s), "26 basic rows and columns, but a basis of 27 rows has 27"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("invalidBases")
    void aStatusListThatIsNoBasisFallsBackToTheAdvancedBasis(String what, Function<Basis, Basis> make, String logLine)
            throws IOException {
        Model model = read("afiro");
        Solution cold = Solver.solve(model);
        List<String> log = new ArrayList<>();
        Solution warm = Solver.solve(model, new Options().warmStart(make.apply(cold.basis())).log(log::add));
        assertEquals(Status.OPTIMAL, warm.status());
        assertSameObjective(cold.objective(), warm.objective(), what);
        assertTrue(log.stream().anyMatch(line -> line.contains(logLine) && line.contains("advanced basis")),
                () -> String.join("\n", log));
        // The same as a solve without the presolver from GLPK's advanced basis.
        assertEquals(Solver.solve(model, new Options().presolve(false)).iterations(), warm.iterations());
    }

    // min x + y + z, x + y >= 1, x + y + z >= 2, all >= 0. Columns x and y are the same in every
    // row, so any basis with both basic is singular.
    static Model twins() {
        Model m = new Model();
        int x = m.addColumn(0, INF, 1), y = m.addColumn(0, INF, 1), z = m.addColumn(0, INF, 1);
        int r1 = m.addRow(1, INF), r2 = m.addRow(2, INF);
        m.set(r1, x, 1);
        m.set(r1, y, 1);
        m.set(r2, x, 1);
        m.set(r2, y, 1);
        m.set(r2, z, 1);
        return m;
    }

    @Test
    void aSingularBasisFallsBackToTheAdvancedBasis() {
        Basis singular = Basis.of(new Basis.Status[] {Basis.Status.AT_LOWER, Basis.Status.AT_LOWER},
                new Basis.Status[] {Basis.Status.BASIC, Basis.Status.BASIC, Basis.Status.AT_LOWER});
        for (Method method : List.of(Method.SIMPLEX, Method.DUAL_SIMPLEX)) {
            List<String> log = new ArrayList<>();
            Solution s = Solver.solve(twins(), new Options().method(method).warmStart(singular).log(log::add));
            assertEquals(Status.OPTIMAL, s.status());
            assertEquals(2, s.objective(), 1e-9);
            assertTrue(log.contains("The starting basis is singular: GLPK's advanced basis is used instead"),
                    () -> String.join("\n", log));
        }
    }

    /**
     * x in [0, 5] in 20 <= 9x <= 22, a free column y in no row; the basis {row AT_LOWER, x AT_LOWER,
     * y BASIC} has a basic column without entries, on which GLPK's factorization stopped with
     * "Assertion failed: k1 < k2" (a SolverException); the solve now falls back as for any
     * singular basis (glpsol --nopresol: x = 20/9).
     */
    @Test
    void aBasicColumnWithoutEntriesFallsBackToTheAdvancedBasis() {
        Model m = new Model();
        int x = m.addColumn(0, 5, 1);
        m.addColumn(Double.NEGATIVE_INFINITY, INF, 0);  // y
        int r = m.addRow(20, 22);
        m.set(r, x, 9);
        Basis empty = Basis.of(new Basis.Status[] {Basis.Status.AT_LOWER},
                new Basis.Status[] {Basis.Status.AT_LOWER, Basis.Status.BASIC});
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().warmStart(empty).log(log::add));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(20.0 / 9, s.x(x), 1e-9);
        assertTrue(log.contains("The starting basis is singular: column 2 is basic but has no matrix entries: GLPK's"
                + " advanced basis is used instead"), () -> String.join("\n", log));
    }

    // A non-basic status that the bounds cannot have and that GLPK maps back to `status`: a
    // variable with one bound or none, or a fixed one, can have one non-basic status only; one with
    // two bounds is at its lower bound unless AT_UPPER is given, so only AT_UPPER is kept there.
    static Basis.Status misfit(Basis.Status status, double lower, double upper) {
        if (status == Basis.Status.BASIC) return status;
        boolean twoBounds = lower > Double.NEGATIVE_INFINITY && upper < INF && lower < upper;
        if (status == Basis.Status.AT_UPPER && twoBounds) return status;
        return status == Basis.Status.AT_LOWER ? Basis.Status.FIXED : Basis.Status.AT_LOWER;
    }

    @ParameterizedTest
    @ValueSource(strings = {"afiro", "e226"})
    void statusesThatDoNotFitTheBoundsAreTakenAsGlpkMapsThem(String name) throws IOException {
        Model model = read(name);
        Solution cold = Solver.solve(model);
        Basis.Status[] rows = cold.basis().rowStatuses(), columns = cold.basis().columnStatuses();
        int swapped = 0;
        for (int i = 0; i < rows.length; i++) {
            Basis.Status wrong = misfit(rows[i], model.rowLower(i), model.rowUpper(i));
            if (wrong != rows[i]) swapped++;
            rows[i] = wrong;
        }
        for (int j = 0; j < columns.length; j++) {
            Basis.Status wrong = misfit(columns[j], model.columnLower(j), model.columnUpper(j));
            if (wrong != columns[j]) swapped++;
            columns[j] = wrong;
        }
        assertTrue(swapped > 20, "swapped " + swapped);
        Solution warm = Solver.solve(model, new Options().warmStart(Basis.of(rows, columns)));
        assertEquals(0, warm.iterations());
        assertEquals(cold.basis(), warm.basis());
        assertSameObjective(cold.objective(), warm.objective(), "objective");
    }

    @Test
    void aBasisOfAnotherSizeIsRefusedNamingBothSizes() throws IOException {
        Model model = read("afiro");
        Basis basis = Solver.solve(model).basis();
        Model moreRows = read("afiro");
        moreRows.addRow(-INF, 100);
        Model moreColumns = read("afiro");
        moreColumns.addColumn(0, 1, 1);
        var rows = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(moreRows, new Options().warmStart(basis)));
        assertEquals("the warm-start basis has 27 rows and 32 columns, but the model has 28 rows and 32 columns",
                rows.getMessage());
        var columns = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(moreColumns, new Options().warmStart(basis)));
        assertEquals("the warm-start basis has 27 rows and 32 columns, but the model has 27 rows and 33 columns",
                columns.getMessage());
        // A basis for the model with a row added: the old statuses and the new row basic.
        Basis.Status[] rowStatuses = Arrays.copyOf(basis.rowStatuses(), 28);
        rowStatuses[27] = Basis.Status.BASIC;
        Solution grown = Solver.solve(moreRows, new Options().warmStart(Basis.of(rowStatuses, basis.columnStatuses())));
        assertEquals(0, grown.iterations(), "the new row is not binding at the old optimum");
    }

    @Test
    void whereABasisComesBack() throws IOException {
        Model afiro = read("afiro");
        Model p0033 = read("p0033");
        assertNotNull(Solver.solve(afiro).basis(), "LP, optimal, presolved");
        assertNotNull(Solver.solve(afiro, new Options().method(Method.DUAL_SIMPLEX)).basis(), "dual simplex");
        assertNotNull(Solver.solve(p0033, new Options().relaxIntegers(true)).basis(), "relaxation");
        assertThrows(IllegalStateException.class, Solver.solve(p0033)::basis, "MIP");
        assertThrows(IllegalStateException.class, Solver.solve(afiro, new Options().method(Method.INTERIOR))::basis,
                "interior point");
        assertNull(Solver.solve(afiro, new Options().iterationLimit(3)).basis(),
                "the presolver gives no basis back without an optimum");
        Solution stopped = Solver.solve(afiro, new Options().iterationLimit(3).presolve(false));
        assertEquals(Status.FEASIBLE, stopped.status());
        assertNotNull(stopped.basis(), "stopped by a limit without the presolver");
        Model infeasible = read("afiro");
        infeasible.setColumnBounds(0, 1e6, 1e6);
        Solution none = Solver.solve(infeasible);
        assertEquals(Status.INFEASIBLE, none.status());
        assertNotNull(none.basis(), "infeasible: the simplex method's last basis");
    }

    @Test
    void aSolveStoppedByItsIterationLimitGoesOnFromItsBasis() throws IOException {
        Model model = read("e226");
        Solution full = Solver.solve(model, new Options().presolve(false));
        Solution part = Solver.solve(model, new Options().presolve(false).iterationLimit(full.iterations() / 2));
        assertEquals(full.iterations() / 2, part.iterations());
        Solution rest = Solver.solve(model, new Options().warmStart(part.basis()));
        assertEquals(Status.OPTIMAL, rest.status());
        assertSameObjective(full.objective(), rest.objective(), "objective");
        assertTrue(rest.iterations() < full.iterations(), "rest " + rest.iterations() + ", whole " + full.iterations());
    }

    @Test
    void theRelaxationOfAMipStartsFromTheBasis() throws IOException {
        Model model = read("p0033");
        Solution relaxed = Solver.solve(model, new Options().relaxIntegers(true));
        assertEquals(0, Solver.solve(model, new Options().relaxIntegers(true).warmStart(relaxed.basis())).iterations());
        List<String> log = new ArrayList<>();
        Solution mip = Solver.solve(model, new Options().warmStart(relaxed.basis()).log(log::add));
        assertEquals(Status.OPTIMAL, mip.status());
        assertEquals(3089, mip.objective(), 1e-6);
        // The relaxation's one progress line is at iteration 0: it started optimal.
        int end = log.indexOf("OPTIMAL LP SOLUTION FOUND");
        assertTrue(end > 0, () -> String.join("\n", log));
        List<String> progress = log.subList(0, end).stream().filter(l -> l.matches("[* ] +\\d+: obj = .*")).toList();
        assertEquals(1, progress.size(), () -> String.join("\n", log));
        assertTrue(progress.get(0).matches("\\* +0: obj = .*"), progress.get(0));
        assertThrows(IllegalStateException.class, mip::basis);
    }

    @Test
    void theInteriorPointMethodLeavesTheBasisAside() throws IOException {
        Model model = read("afiro");
        Solution cold = Solver.solve(model);
        Solution interior = Solver.solve(model, new Options().method(Method.INTERIOR).warmStart(cold.basis()));
        assertEquals(Status.OPTIMAL, interior.status());
        assertEquals(cold.objective(), interior.objective(), 1e-6);
        assertThrows(IllegalStateException.class, interior::basis);
    }

    @Test
    void basisValueSemantics() {
        Basis.Status[] rows = {Basis.Status.BASIC, Basis.Status.AT_UPPER};
        Basis.Status[] columns = {Basis.Status.AT_LOWER, Basis.Status.BASIC, Basis.Status.FIXED};
        Basis a = Basis.of(rows, columns);
        rows[0] = Basis.Status.FREE;
        assertEquals(Basis.Status.BASIC, a.rowStatus(0), "Basis.of copies");
        Basis b = Basis.of(new Basis.Status[] {Basis.Status.BASIC, Basis.Status.AT_UPPER}, columns);
        assertEquals(a, b);
        assertEquals(a.hashCode(), b.hashCode());
        assertNotEquals(a, Basis.of(new Basis.Status[] {Basis.Status.BASIC},
                new Basis.Status[] {Basis.Status.AT_UPPER, Basis.Status.AT_LOWER, Basis.Status.BASIC, Basis.Status.FIXED}),
                "the same statuses split otherwise between rows and columns");
        assertEquals("Basis[2 rows, 3 columns: 2 BASIC, 1 AT_LOWER, 1 AT_UPPER, 1 FIXED]", a.toString());
        assertEquals(Basis.Status.FIXED, a.columnStatus(2));
        assertThrows(IndexOutOfBoundsException.class, () -> a.columnStatus(3));
        assertThrows(IndexOutOfBoundsException.class, () -> a.rowStatus(-1));
        a.columnStatuses()[0] = Basis.Status.FREE;
        assertEquals(Basis.Status.AT_LOWER, a.columnStatus(0), "the arrays handed out are copies");
        var npe = assertThrows(NullPointerException.class,
                () -> Basis.of(new Basis.Status[] {null}, new Basis.Status[0]));
        assertEquals("row 0 has no status", npe.getMessage());
    }
}
