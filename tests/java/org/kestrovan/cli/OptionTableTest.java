// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.time.Duration;
import java.util.ArrayList;
import java.util.EnumSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.kestrovan.Backtracking;
import org.kestrovan.Branching;
import org.kestrovan.Cut;
import org.kestrovan.Method;
import org.kestrovan.Options;
import org.kestrovan.Pricing;
import org.kestrovan.RatioTest;

/**
 * The command line's option tables in process: arguments in, the settings they make (the solve
 * mode's Options among them) or the usage error out; and --help written from the same tables.
 * The child-JVM tests (SolveCommandTest, MpsCommandTest) run the same through the jar.
 */
class OptionTableTest {

    /** Every setting of the solve mode by name, the solver API's through its getters. */
    static Map<String, Object> settings(SolveArguments given) {
        Options o = given.options;
        Map<String, Object> all = new LinkedHashMap<>();
        all.put("method", o.method());
        all.put("presolve", o.presolve());
        all.put("scale", o.scale());
        all.put("timeLimit", o.timeLimit());
        all.put("iterationLimit", o.iterationLimit());
        all.put("mipGap", o.mipGap());
        all.put("relaxIntegers", o.relaxIntegers());
        all.put("mipPresolve", o.mipPresolve());
        all.put("cuts", o.cuts());
        all.put("branching", o.branching());
        all.put("backtracking", o.backtracking());
        all.put("feasibilityPump", o.feasibilityPump());
        all.put("proximitySearch", o.proximitySearch());
        all.put("rounding", o.roundingHeuristic());
        all.put("pricing", o.pricing());
        all.put("ratioTest", o.ratioTest());
        all.put("primalTolerance", o.primalTolerance());
        all.put("dualTolerance", o.dualTolerance());
        all.put("pivotTolerance", o.pivotTolerance());
        all.put("race", given.race);
        all.put("log", given.log);
        all.put("jobs", given.jobs);
        all.put("output", given.output);
        all.put("inputFormat", given.inputFormat == null ? null : given.inputFormat.word());
        all.put("outputFormat", given.outputFormat);
        all.put("data", given.data);
        all.put("modelFiles", given.modelFiles);
        all.put("inputs", List.copyOf(given.inputs));
        return all;
    }

    static SolveArguments parsed(String... args) throws OptionTable.UsageError {
        SolveArguments given = new SolveArguments();
        assertTrue(given.parse(args), "parse() took the arguments for --help");
        return given;
    }

    static Stream<Arguments> accepted() {
        return Stream.of(
                // the arguments, and the settings they change from those of "a.mps" alone
                Arguments.of("a.mps", Map.of()),
                Arguments.of("--jobs 3 a.mps b.lp", Map.of("jobs", 3, "inputs", List.of("a.mps", "b.lp"))),
                Arguments.of("--method=dual a.mps", Map.of("method", Method.DUAL_SIMPLEX)),
                Arguments.of("a.mps --method interior", Map.of("method", Method.INTERIOR)),
                Arguments.of("--time-limit 2.5 --gap 0.01 a.mps", Map.of("timeLimit", 2.5, "mipGap", 0.01)),
                // Options' rule: at least 0 (GLPK's it_lim 0 is no iteration at all).
                Arguments.of("--iteration-limit 0 a.mps", Map.of("iterationLimit", 0)),
                Arguments.of("--iteration-limit=2147483647 a.mps", Map.of("iterationLimit", Integer.MAX_VALUE)),
                // An infinite time limit is the solver API's "no limit".
                Arguments.of("--time-limit Infinity a.mps", Map.of()),
                Arguments.of("--no-presolve --relax --log a.mps",
                        Map.of("presolve", false, "relaxIntegers", true, "log", true)),
                Arguments.of("--presolve a.mps", Map.of()),
                Arguments.of("--format csv --output - --format lp a.mps",
                        Map.of("outputFormat", "csv", "output", "-", "inputFormat", "lp")),
                Arguments.of("--format mathprog --data d.dat --allow-model-files out m.mod",
                        Map.of("inputFormat", "mathprog", "data", "d.dat", "modelFiles", "out", "inputs",
                                List.of("m.mod"))),
                // "--" ends the options; "-" alone is an operand.
                Arguments.of("-- --jobs -", Map.of("inputs", List.of("--jobs", "-"))),
                Arguments.of("--output=--x a.mps", Map.of("output", "--x")),
                // Branch and bound's settings, named as glpsol names them where it has a name.
                Arguments.of("--cuts a.mps", Map.of("cuts", EnumSet.allOf(Cut.class))),
                Arguments.of("--mir --clique a.mps", Map.of("cuts", EnumSet.of(Cut.MIR, Cut.CLIQUE))),
                Arguments.of("--gomory --cover a.mps", Map.of("cuts", EnumSet.of(Cut.GOMORY, Cut.COVER))),
                Arguments.of("--gomory --cuts a.mps", Map.of("cuts", EnumSet.allOf(Cut.class))),
                Arguments.of("--branching pseudocost --backtracking depth a.mps",
                        Map.of("branching", Branching.PSEUDOCOST, "backtracking", Backtracking.DEPTH_FIRST)),
                Arguments.of("--branching=most-fractional --backtracking=best-projection a.mps",
                        Map.of("branching", Branching.MOST_FRACTIONAL, "backtracking", Backtracking.BEST_PROJECTION)),
                Arguments.of("--fpump --proxy 2.5 --no-rounding a.mps",
                        Map.of("feasibilityPump", true, "proximitySearch", 2.5, "rounding", false)),
                Arguments.of("--no-mip-presolve --race a.mps", Map.of("mipPresolve", false, "race", true)),
                Arguments.of("--pricing textbook --ratio-test textbook a.mps",
                        Map.of("pricing", Pricing.TEXTBOOK, "ratioTest", RatioTest.TEXTBOOK)),
                Arguments.of("--primal-tolerance 1e-6 --dual-tolerance 0.5 --pivot-tolerance 1e-12 a.mps",
                        Map.of("primalTolerance", 1e-6, "dualTolerance", 0.5, "pivotTolerance", 1e-12)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("accepted")
    void argumentsSetTheirSettingsAndNoOther(String args, Map<String, Object> changed) throws Exception {
        Map<String, Object> expected = settings(parsed("a.mps"));
        expected.putAll(changed);
        assertEquals(expected, settings(parsed(args.split(" "))));
    }

    static Stream<Arguments> refused() {
        return Stream.of(
                // the arguments, the usage error
                Arguments.of("", "no model file given"),
                Arguments.of("--verbose a.mps", "Unknown option: --verbose"),
                Arguments.of("--no-relax a.mps", "Unknown option: --no-relax"),
                Arguments.of("a.mps --jobs", "Missing required parameter for option --jobs (N)"),
                Arguments.of("--jobs 0 a.mps", "Invalid value for option --jobs: models at once must be at least 1: 0"),
                Arguments.of("--jobs two a.mps", "Invalid value for option --jobs: two is not a whole number"),
                Arguments.of("--iteration-limit 2147483648 a.mps",
                        "Invalid value for option --iteration-limit: 2147483648 is out of range (at most 2147483647)"),
                // The limits' rules and messages are Options' own.
                Arguments.of("--iteration-limit -1 a.mps",
                        "Invalid value for option --iteration-limit: iteration limit must not be negative: -1"),
                Arguments.of("--time-limit 0 a.mps",
                        "Invalid value for option --time-limit: time limit must be above 0 seconds: 0.0"),
                Arguments.of("--time-limit -Infinity a.mps",
                        "Invalid value for option --time-limit: time limit must be above 0 seconds: -Infinity"),
                Arguments.of("--time-limit 1s a.mps", "Invalid value for option --time-limit: 1s is not a number"),
                Arguments.of("--gap NaN a.mps",
                        "Invalid value for option --gap: MIP gap must be finite and at least 0: NaN"),
                Arguments.of("--gap Infinity a.mps",
                        "Invalid value for option --gap: MIP gap must be finite and at least 0: Infinity"),
                Arguments.of("--method primal a.mps", "bad --method value 'primal': use simplex, dual or interior"),
                Arguments.of("--method simplex --method dual a.mps", "option --method should be given only once"),
                Arguments.of("--presolve --no-presolve a.mps", "option --presolve should be given only once"),
                Arguments.of("--relax=yes a.mps", "option --relax takes no value"),
                Arguments.of("--no-presolve=1 a.mps", "option --no-presolve takes no value"),
                Arguments.of("--format xml a.mps",
                        "bad --format value 'xml': use json or csv for the output, mps, fixed-mps, free-mps, lp or mathprog for the"
                                + " models"),
                Arguments.of("--format json --format csv a.mps", "--format csv given after another output format"),
                Arguments.of("--format lp --data d.dat a.lp", "--data is for MathProg models, not --format lp"),
                // Values GLPK would stop the process on, refused with the rule they break.
                Arguments.of("--primal-tolerance 0 a.mps",
                        "Invalid value for option --primal-tolerance: primal tolerance must be above 0 and below 1: 0.0"),
                Arguments.of("--dual-tolerance 1 a.mps",
                        "Invalid value for option --dual-tolerance: dual tolerance must be above 0 and below 1: 1.0"),
                Arguments.of("--pivot-tolerance NaN a.mps",
                        "Invalid value for option --pivot-tolerance: pivot tolerance must be above 0 and below 1: NaN"),
                Arguments.of("--pivot-tolerance -1e-9 a.mps", "Invalid value for option --pivot-tolerance: pivot"
                        + " tolerance must be above 0 and below 1: -1.0E-9"),
                Arguments.of("--proxy 0 a.mps",
                        "Invalid value for option --proxy: proximity search time must be above 0"),
                Arguments.of("--proxy -5 a.mps", "Invalid value for option --proxy: proximity search time must be 0"
                        + " (off) or from 0.001 to 2000000 seconds: -5.0"),
                Arguments.of("--proxy 3e6 a.mps", "Invalid value for option --proxy: proximity search time must be 0"
                        + " (off) or from 0.001 to 2000000 seconds: 3000000.0"),
                Arguments.of("--branching drtom a.mps", "bad --branching value 'drtom': use first, last,"
                        + " most-fractional, driebeck-tomlin or pseudocost"),
                Arguments.of("--backtracking best a.mps",
                        "bad --backtracking value 'best': use depth, breadth, best-bound or best-projection"),
                Arguments.of("--pricing dantzig a.mps", "bad --pricing value 'dantzig': use steepest-edge or textbook"),
                Arguments.of("--ratio-test flip a.mps", "bad --ratio-test value 'flip': use harris or textbook"),
                Arguments.of("--cuts --cuts a.mps", "option --cuts should be given only once"),
                Arguments.of("--fpump=on a.mps", "option --fpump takes no value"),
                Arguments.of("--no-rounding --rounding a.mps", "option --rounding should be given only once"));
    }

    @ParameterizedTest(name = "[{0}] {1}")
    @MethodSource("refused")
    void badArgumentsAreOneUsageError(String args, String message) {
        String[] split = args.isEmpty() ? new String[0] : args.split(" ");
        OptionTable.UsageError e = assertThrows(OptionTable.UsageError.class, () -> new SolveArguments().parse(split));
        assertEquals(message, e.getMessage());
    }

    @Test
    void helpStopsTheParseWhereverItComes() throws Exception {
        for (String[] args : List.of(new String[] {"--help"}, new String[] {"a.mps", "-h"},
                new String[] {"--jobs", "2", "--help", "--verbose"}))
            assertFalse(new SolveArguments().parse(args), String.join(" ", args));
        // After "--" it is a model's name.
        assertEquals(List.of("--help"), parsed("--", "--help").inputs);
    }

    static Stream<Arguments> callArguments() {
        return Stream.of(
                // the default mode's arguments, its selector, its operands
                Arguments.of(List.of(), 0, List.of()),
                Arguments.of(List.of("--method", "interior", "a.mps"), 1, List.of("a.mps")),
                Arguments.of(List.of("a.mps", "--method=-7"), -7, List.of("a.mps")),
                // The call's --method may come again: the last one counts, as it always did.
                Arguments.of(List.of("--method", "1", "--method", "simplex"), 0, List.of()));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("callArguments")
    void theCallsModeReadsItsArgumentsWithTheSameParser(List<String> args, int selector, List<String> operands)
            throws Exception {
        Main.Call call = new Main.Call();
        OptionTable.Parsed parsed = Main.Call.TABLE.parse(args.toArray(String[]::new), call);
        assertEquals(selector, call.method);
        assertEquals(operands, parsed.operands());
        assertEquals(null, parsed.stop());
    }

    @Test
    void theCallsModeStopsForHelpAndVersionAndRefusesOtherSelectors() throws Exception {
        assertTrue(Main.Call.TABLE.parse(new String[] {"a.mps", "--version"}, new Main.Call()).version());
        assertTrue(Main.Call.TABLE.parse(new String[] {"-h"}, new Main.Call()).help());
        OptionTable.UsageError e = assertThrows(OptionTable.UsageError.class,
                () -> Main.Call.TABLE.parse(new String[] {"--method", "dual"}, new Main.Call()));
        assertEquals("bad --method value 'dual': use simplex, interior or an integer", e.getMessage());
        e = assertThrows(OptionTable.UsageError.class,
                () -> Main.Call.TABLE.parse(new String[] {"--version=2"}, new Main.Call()));
        assertEquals("option --version takes no value", e.getMessage());
        e = assertThrows(OptionTable.UsageError.class,
                () -> ConvertCommand.TABLE.parse(new String[] {"--jobs", "2", "a.mps", "b.lp"}, new ConvertCommand()));
        assertEquals("Unknown option: --jobs", e.getMessage());
    }

    /**
     * Random arguments made of the tables' own spellings, values good and bad, "=", "--", "-" and
     * empty strings, from a fixed seed: every parse ends, under a deadline, in settings that keep
     * the rules or in a usage error, never in another exception.
     */
    @Test
    void randomArgumentsEndInSettingsThatKeepTheRulesOrInAUsageError() {
        List<String> words = new ArrayList<>(List.of("--", "-", "", "=", "--x", "-x", "--no-", "--no-relax", "0", "-1",
                "1", "2.5", "1e400", "NaN", "Infinity", "-Infinity", "2147483648", "-2147483649", "abc", "a.mps",
                "b.lp", "lp", "mps", "mathprog", "json", "csv", "dual", "interior", "simplex", "\u00e9", "\n"));
        for (OptionTable<?> table : List.of(SolveArguments.TABLE, ConvertCommand.TABLE, Main.Call.TABLE))
            for (OptionTable.Option<?> option : table.options()) {
                words.add(option.name);
                if (option.shortName != null) words.add(option.shortName);
                if (option.negation != null) words.add(option.negation);
            }
        Random random = new Random(20261213);
        assertTimeoutPreemptively(Duration.ofSeconds(120), () -> {
            for (int k = 0; k < 20_000; k++) {
                String[] args = new String[random.nextInt(9)];
                for (int a = 0; a < args.length; a++) {
                    String word = words.get(random.nextInt(words.size()));
                    args[a] = random.nextInt(5) == 0 ? word + "=" + words.get(random.nextInt(words.size())) : word;
                }
                String what = String.join(" ", args);
                try {
                    SolveArguments given = new SolveArguments();
                    if (given.parse(args)) {
                        Options o = given.options;
                        assertFalse(given.inputs.isEmpty(), what);
                        assertTrue(o.timeLimit() > 0 && o.iterationLimit() >= 0 && o.mipGap() >= 0
                                && Double.isFinite(o.mipGap()) && (given.jobs == null || given.jobs >= 1), what);
                    }
                } catch (OptionTable.UsageError e) {
                    assertTrue(e.getMessage() != null && !e.getMessage().isEmpty(), what);
                }
                try {
                    ConvertCommand.TABLE.parse(args, new ConvertCommand());
                } catch (OptionTable.UsageError e) {
                    assertFalse(e.getMessage().isEmpty(), what);
                }
                try {
                    Main.Call.TABLE.parse(args, new Main.Call());
                } catch (OptionTable.UsageError e) {
                    assertFalse(e.getMessage().isEmpty(), what);
                }
            }
        });
    }

    /**
     * Each mode's help lists every row of its table, each entry starting where the entries do, and
     * no line is wider than the table wraps to, whatever the rows' lengths.
     */
    @Test
    void helpListsEveryOptionOfItsTableWithinTheWidth() {
        List<Map.Entry<OptionTable<?>, String>> modes = List.of(Map.entry(SolveArguments.TABLE, SolveHelp.text()),
                Map.entry(ConvertCommand.TABLE, SolveHelp.convert()),
                Map.entry(Main.Call.TABLE, Main.Call.TABLE.help()));
        for (Map.Entry<OptionTable<?>, String> mode : modes) {
            String help = mode.getValue();
            for (OptionTable.Option<?> option : mode.getKey().options()) {
                String shown = option.shown();
                assertTrue(help.lines().map(String::strip).anyMatch(l -> l.startsWith(shown + " ") || l.equals(shown)),
                        shown + " not in\n" + help);
            }
            for (String line : help.lines().toList())
                assertTrue(line.length() <= OptionTable.WIDTH, "wider than " + OptionTable.WIDTH + ": " + line);
        }
        String solve = SolveHelp.text();
        for (String entry : List.of("      --jobs N               models solved at once",
                "      --[no-]presolve        run GLPK's presolver first", "  -h, --help                 this text"))
            assertTrue(solve.contains("\n" + entry), entry);
    }
}
