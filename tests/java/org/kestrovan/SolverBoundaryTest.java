// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.EnumSet;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import java.util.function.Supplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.junit.jupiter.api.Test;

/**
 * The native boundary of the solver: every status crosses from a real solve and comes back as
 * itself (the codes are constants of Solver that the native side checks its own against), a code
 * that is none of them is refused rather than read as another status, and GLPK's version comes
 * from a native call of its own.
 */
class SolverBoundaryTest {
    static final double INF = Double.POSITIVE_INFINITY;

    /** A model and options whose solve must end with one status. */
    record Case(Supplier<Model> model, Options options) {
    }

    // a + b with a, b >= 0 and one row over them: a + b <= -1 (nothing feasible) or a - b <= 1
    // maximised (unbounded).
    static Model twoColumns(double rowUpper, double coefficientB, boolean maximize) {
        Model m = new Model();
        m.addColumn(0, INF, 1);
        m.addColumn(0, INF, 1);
        int r = m.addRow(-INF, rowUpper);
        m.set(r, 0, 1);
        m.set(r, 1, coefficientB);
        m.setMaximize(maximize);
        return m;
    }

    // A start that is infeasible: x >= 1 through a row, so the slack basis (x = 0) breaks it.
    static Model infeasibleStart() {
        Model m = new Model();
        m.addColumn(0, 10, 1);
        m.addColumn(0, 10, 1);
        int r = m.addRow(1, INF);
        m.set(r, 0, 1);
        m.set(r, 1, 1);
        return m;
    }

    // One case per status, each a small model that ends with it for a reason of GLPK's own.
    static final Map<Status, Case> CASES = Map.of(
            Status.OPTIMAL, new Case(() -> twoColumns(1, -1, false), new Options()),
            // The slack start is feasible and no iteration is allowed: the start is the point.
            Status.FEASIBLE, new Case(() -> SolverStatusTest.feasibleStartChain(20),
                    new Options().presolve(false).iterationLimit(0)),
            Status.INFEASIBLE, new Case(() -> twoColumns(-1, 1, false), new Options()),
            Status.UNBOUNDED, new Case(() -> twoColumns(1, -1, true), new Options()),
            Status.NO_SOLUTION, new Case(SolverBoundaryTest::infeasibleStart,
                    new Options().presolve(false).iterationLimit(0)),
            // The interior-point method has no verdict on an infeasible model.
            Status.UNDEFINED, new Case(() -> twoColumns(-1, 1, false), new Options().method(Method.INTERIOR)));

    @Test
    void everyStatusCrossesFromARealSolveAsItself() {
        assertEquals(EnumSet.allOf(Status.class), EnumSet.copyOf(CASES.keySet()), "a status without a case");
        for (Map.Entry<Status, Case> e : CASES.entrySet()) {
            Solution s = Solver.solve(e.getValue().model().get(), e.getValue().options());
            assertEquals(e.getKey(), s.status(), () -> e.getKey() + " case: " + s);
            // The values that come with the status, as Status documents: a point only with a
            // solution.
            boolean point = e.getKey() == Status.OPTIMAL || e.getKey() == Status.FEASIBLE;
            assertEquals(point, !Double.isNaN(s.objective()), () -> e.getKey() + " objective " + s.objective());
        }
    }

    @Test
    void theStatusCodesAreOneEachAndNothingElseIsAStatus() {
        Set<Status> decoded = EnumSet.noneOf(Status.class);
        int[] codes = {Solver.STATUS_OPTIMAL, Solver.STATUS_FEASIBLE, Solver.STATUS_INFEASIBLE, Solver.STATUS_UNBOUNDED,
                Solver.STATUS_NO_SOLUTION, Solver.STATUS_UNDEFINED};
        for (int code : codes) assertTrue(decoded.add(Solver.status(code)), "code " + code + " decoded twice");
        assertEquals(EnumSet.allOf(Status.class), decoded);
        for (int code : new int[] {-1, codes.length, Integer.MAX_VALUE})
            assertThrows(IllegalStateException.class, () -> Solver.status(code), "code " + code);
    }

    @Test
    void glpksVersionIsTheOneGlpsolReports() throws Exception {
        Process p = new ProcessBuilder("glpsol", "--version").redirectErrorStream(true).start();
        String first;
        try (BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
            first = r.readLine();
            while (r.readLine() != null) {
                // drained, so glpsol can end
            }
        }
        assertTrue(p.waitFor(60, TimeUnit.SECONDS), "glpsol did not end");
        Matcher m = Pattern.compile("GLPK LP/MIP Solver (\\d+\\.\\d+)").matcher(first == null ? "" : first);
        assertTrue(m.find(), "glpsol --version: " + first);
        // The same on every call, and on any thread.
        assertEquals(m.group(1), Solver.glpkVersion());
        String[] fromThread = new String[1];
        Thread t = new Thread(() -> fromThread[0] = Solver.glpkVersion());
        t.start();
        t.join();
        assertEquals(m.group(1), fromThread[0]);
    }
}
