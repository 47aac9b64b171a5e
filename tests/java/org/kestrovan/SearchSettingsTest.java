// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The settings of branch and bound and of the simplex method: values GLPK would stop the process
 * on refused by Options with the rule they break, and by the native side where a request holds one
 * all the same; the settings as a solve used them in its log and in Solution.settings().
 */
class SearchSettingsTest {

    static Arguments refusal(Consumer<Options> setter, String message) {
        return Arguments.of(message, setter);
    }

    static Stream<Arguments> refused() {
        return Stream.of(
                refusal(o -> o.primalTolerance(0), "primal tolerance must be above 0 and below 1: 0.0"),
                refusal(o -> o.primalTolerance(1), "primal tolerance must be above 0 and below 1: 1.0"),
                refusal(o -> o.dualTolerance(Double.NaN), "dual tolerance must be above 0 and below 1: NaN"),
                refusal(o -> o.dualTolerance(-1e-7), "dual tolerance must be above 0 and below 1: -1.0E-7"),
                refusal(o -> o.pivotTolerance(Double.POSITIVE_INFINITY),
                        "pivot tolerance must be above 0 and below 1: Infinity"),
                refusal(o -> o.proximitySearch(-1),
                        "proximity search time must be 0 (off) or from 0.001 to 2000000 seconds: -1.0"),
                refusal(o -> o.proximitySearch(Double.NaN),
                        "proximity search time must be 0 (off) or from 0.001 to 2000000 seconds: NaN"),
                refusal(o -> o.proximitySearch(1e-4),
                        "proximity search time must be 0 (off) or from 0.001 to 2000000 seconds: 1.0E-4"),
                refusal(o -> o.proximitySearch(2_000_001),
                        "proximity search time must be 0 (off) or from 0.001 to 2000000 seconds: 2000001.0"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refused")
    void valuesGlpkWouldStopOnAreRefused(String message, Consumer<Options> setter) {
        Options options = new Options();
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> setter.accept(options));
        assertEquals(message, e.getMessage());
        // The options keep GLPK's defaults.
        assertEquals(1e-7, options.primalTolerance());
        assertEquals(1e-7, options.dualTolerance());
        assertEquals(1e-9, options.pivotTolerance());
        assertEquals(0, options.proximitySearch());
    }

    @Test
    void nullChoicesAreRefused() {
        Options o = new Options();
        assertThrows(NullPointerException.class, () -> o.branching(null));
        assertThrows(NullPointerException.class, () -> o.backtracking(null));
        assertThrows(NullPointerException.class, () -> o.pricing(null));
        assertThrows(NullPointerException.class, () -> o.ratioTest(null));
        assertThrows(NullPointerException.class, () -> o.cuts(Cut.MIR, null));
    }

    // A value that got past Options (set on the field, as a future setter with a wrong check
    // might) is refused by the native side before GLPK sees it: GLPK would end the process.
    static Stream<Arguments> pastOptions() {
        return Stream.of(Arguments.of("primal tolerance 0", (Consumer<Options>) o -> o.primalTolerance = 0),
                Arguments.of("pivot tolerance 1", (Consumer<Options>) o -> o.pivotTolerance = 1),
                Arguments.of("dual tolerance NaN", (Consumer<Options>) o -> o.dualTolerance = Double.NaN),
                Arguments.of("proximity search -1 s", (Consumer<Options>) o -> o.proximitySeconds = -1),
                Arguments.of("proximity search 1e7 s", (Consumer<Options>) o -> o.proximitySeconds = 1e7));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("pastOptions")
    void theNativeSideRefusesWhatGotPastOptions(String name, Consumer<Options> corrupt) {
        Options options = new Options();
        corrupt.accept(options);
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> Solver.solve(MipSearchTest.sample("p0033"), options));
        assertTrue(e.getMessage().contains("setting that GLPK does not take"), e::getMessage);
    }

    @Test
    void theSettingsAsUsedAreInTheLogAndTheSolution() {
        Model p0033 = MipSearchTest.sample("p0033");
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(p0033, new Options().cuts(Cut.MIR, Cut.COVER).branching(Branching.MOST_FRACTIONAL)
                .backtracking(Backtracking.BREADTH_FIRST).feasibilityPump(true).proximitySearch(2.5)
                .roundingHeuristic(false).log(log::add));
        assertTrue(log.contains("Search settings: MIP presolve on, cuts mir cover, branching most-fractional,"
                + " backtracking breadth, rounding off, feasibility pump on, proximity search 2.5 s"), log::toString);
        Map<String, Object> used = s.settings();
        assertEquals(true, used.get("mipPresolve"));
        assertEquals(false, used.get("presolve"));
        assertEquals(List.of("mir", "cover"), used.get("cuts"));
        assertEquals("most-fractional", used.get("branching"));
        assertEquals("breadth", used.get("backtracking"));
        assertEquals(false, used.get("rounding"));
        assertEquals(true, used.get("feasibilityPump"));
        assertEquals(2.5, used.get("proximitySearch"));

        // An iteration limit keeps the MIP presolver off (its relaxation would run past the
        // limit), and the settings say so.
        List<String> limited = new ArrayList<>();
        Solution l = Solver.solve(p0033, new Options().iterationLimit(100000).pricing(Pricing.TEXTBOOK)
                .primalTolerance(1e-6).log(limited::add));
        assertEquals(false, l.settings().get("mipPresolve"));
        assertEquals("textbook", l.settings().get("pricing"));
        assertTrue(limited.contains("Simplex settings: presolve off, pricing textbook, ratio test harris, primal"
                + " tolerance 1e-06, dual tolerance 1e-07, pivot tolerance 1e-09"), limited::toString);
        assertTrue(limited.stream().anyMatch(line -> line.startsWith("Search settings: MIP presolve off,")),
                limited::toString);

        // An LP names no search setting.
        Solution lp = Solver.solve(p0033, new Options().relaxIntegers(true));
        assertEquals(List.of("method", "presolve", "pricing", "ratioTest", "primalTolerance", "dualTolerance",
                "pivotTolerance"), List.copyOf(lp.settings().keySet()));
        assertEquals(true, lp.settings().get("presolve"));
    }
}
