// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.function.UnaryOperator;
import java.util.stream.Stream;

import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * With options equal to glpsol's defaults, GLPK takes the same path as glpsol (Debian's
 * glpk-utils) on the same file: the same simplex iterations and branch-and-bound nodes, seen in
 * the last progress line of both logs, whose node count is also {@link Solution#nodes()}. The
 * models: Debian's CoinUtils samples and models that glpsol writes in MPS from GLPK's MathProg
 * examples.
 */
class GlpsolAgreementTest {
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");

    @TempDir
    static Path folder;

    static List<String> run(List<String> command) throws IOException, InterruptedException {
        Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
        byte[] out = p.getInputStream().readAllBytes();
        assertTrue(p.waitFor(300, TimeUnit.SECONDS), "glpsol did not end");
        List<String> lines = new String(out, StandardCharsets.UTF_8).lines().toList();
        assertEquals(0, p.exitValue(), () -> String.join("\n", lines));
        return lines;
    }

    /** The model file: a sample as it is, or an example written by glpsol in fixed MPS. */
    static Path model(String name) throws IOException, InterruptedException {
        if (name.endsWith(".mps")) return SAMPLES.resolve(name);
        Path source = EXAMPLES.resolve(name + ".mod");
        if (!Files.exists(source)) source = EXAMPLES.resolve(name + ".mod.gz");
        assertTrue(Files.exists(source), "GLPK's example " + source + " is missing: install Debian's glpk-utils");
        Path written = folder.resolve(name + ".mps");
        if (!Files.exists(written)) run(List.of("glpsol", "--check", "--math", source.toString(), "--wmps", written.toString()));
        return written;
    }

    /** The last line of a log that starts with the progress mark ("+" for branch and bound, "*" for an optimum). */
    static String lastProgress(List<String> log, String mark) {
        String last = null;
        for (String line : log)
            if (line.startsWith(mark)) last = line;
        return last;
    }

    static Stream<Arguments> models() {
        return Stream.of(
                Arguments.of("p0033.mps", true),
                Arguments.of("exmip1.mps", true),
                Arguments.of("gap", true),
                Arguments.of("color", true),
                Arguments.of("crypto", true),
                Arguments.of("tsp", true),
                Arguments.of("brandy.mps", true),
                Arguments.of("brandy.mps", false),
                Arguments.of("e226.mps", true));
    }

    @ParameterizedTest(name = "{0}, presolve {1}")
    @MethodSource("models")
    void glpkTakesGlpsolsPath(String name, boolean presolve) throws IOException, InterruptedException {
        Path file = model(name);
        List<String> command = new ArrayList<>(List.of("glpsol", "--mps", file.toString()));
        if (!presolve) command.add("--nopresol");
        List<String> theirs = run(command);

        Model m = Model.readMps(file);
        List<String> ours = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().presolve(presolve).log(ours::add));
        assertTrue(s.status() == Status.OPTIMAL, s::toString);

        // Branch and bound ends on "+ ITER: mip = OBJ >= tree is empty 0.0% (0; NODES)", an LP on
        // its last "* ITER: obj = ..." line.
        String mark = m.integerCount() > 0 ? "+" : "*";
        String expected = lastProgress(theirs, mark);
        assertNotNull(expected, () -> "glpsol's log has no progress line:\n" + String.join("\n", theirs));
        assertEquals(expected, lastProgress(ours, mark));
        // The last number of that line is GLPK's count of the nodes made, which nodes() gives.
        long nodes = mark.equals("+") ? Long.parseLong(expected.replaceAll(".*; *(\\d+)\\)$", "$1")) : 0;
        assertEquals(nodes, s.nodes(), expected);
    }

    static Arguments setting(String model, String flags, UnaryOperator<Options> setting) {
        return Arguments.of(model, flags, setting);
    }

    /**
     * Every setting of branch and bound, and of the simplex method where it solves the relaxation
     * (glpsol's --nointopt), with glpsol's flag for it, on models where glpsol takes under a second
     * with it (p0548 runs for minutes with most, which is what the cuts are for).
     */
    static Stream<Arguments> settings() {
        return Stream.of(
                setting("p0033.mps", "--gomory", o -> o.cuts(Cut.GOMORY)),
                setting("p0033.mps", "--mir", o -> o.cuts(Cut.MIR)),
                setting("p0033.mps", "--cover", o -> o.cuts(Cut.COVER)),
                setting("p0033.mps", "--clique", o -> o.cuts(Cut.CLIQUE)),
                setting("p0033.mps", "--first", o -> o.branching(Branching.FIRST_FRACTIONAL)),
                setting("p0033.mps", "--last", o -> o.branching(Branching.LAST_FRACTIONAL)),
                setting("p0033.mps", "--mostf", o -> o.branching(Branching.MOST_FRACTIONAL)),
                setting("p0033.mps", "--drtom", o -> o.branching(Branching.DRIEBECK_TOMLIN)),
                setting("p0033.mps", "--pcost", o -> o.branching(Branching.PSEUDOCOST)),
                setting("p0033.mps", "--dfs", o -> o.backtracking(Backtracking.DEPTH_FIRST)),
                setting("p0033.mps", "--bfs", o -> o.backtracking(Backtracking.BREADTH_FIRST)),
                setting("p0033.mps", "--bestp", o -> o.backtracking(Backtracking.BEST_PROJECTION)),
                setting("p0033.mps", "--fpump", o -> o.feasibilityPump(true)),
                setting("p0033.mps", "--proxy 1", o -> o.proximitySearch(1)),
                setting("p0033.mps", "--nointopt", o -> o.mipPresolve(false)),
                setting("p0033.mps", "--nointopt --nosteep", o -> o.mipPresolve(false).pricing(Pricing.TEXTBOOK)),
                setting("p0033.mps", "--nointopt --nopresol --norelax",
                        o -> o.mipPresolve(false).presolve(false).ratioTest(RatioTest.TEXTBOOK)),
                setting("lseu.mps", "--cuts", Options::allCuts),
                setting("lseu.mps", "--mir", o -> o.cuts(Cut.MIR)),
                setting("lseu.mps", "--bestp", o -> o.backtracking(Backtracking.BEST_PROJECTION)),
                setting("p0201.mps", "--pcost", o -> o.branching(Branching.PSEUDOCOST)),
                setting("p0201.mps", "--last", o -> o.branching(Branching.LAST_FRACTIONAL)),
                setting("p0201.mps", "--nointopt --nosteep", o -> o.mipPresolve(false).pricing(Pricing.TEXTBOOK)),
                setting("p0548.mps", "--cuts", Options::allCuts),
                setting("p0548.mps", "--gomory --mir", o -> o.cuts(Cut.GOMORY, Cut.MIR)));
    }

    @ParameterizedTest(name = "{0} {1}")
    @MethodSource("settings")
    void eachSettingTakesGlpsolsPath(String name, String flags, UnaryOperator<Options> setting)
            throws IOException, InterruptedException {
        Path file = model(name);
        List<String> command = new ArrayList<>(List.of("glpsol", "--mps", file.toString()));
        command.addAll(List.of(flags.split(" ")));
        List<String> theirs = run(command);

        Model m = Model.readMps(file);
        List<String> ours = new ArrayList<>();
        Solution s = Solver.solve(m, setting.apply(new Options()).log(ours::add));
        assertTrue(s.status() == Status.OPTIMAL, s::toString);
        String expected = lastProgress(theirs, "+");
        assertNotNull(expected, () -> "glpsol's log has no progress line:\n" + String.join("\n", theirs));
        assertEquals(expected, lastProgress(ours, "+"), () -> String.join("\n", ours));
        assertEquals(Long.parseLong(expected.replaceAll(".*; *(\\d+)\\)$", "$1")), s.nodes(), expected);
        // The settings as used: the MIP presolver ran exactly where glpsol's did.
        assertEquals(!flags.contains("--nointopt"), s.settings().get("mipPresolve"), s.settings()::toString);
    }
}
