// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;
import org.kestrovan.Model;
import org.kestrovan.ModelFormat;
import org.kestrovan.Solution;
import org.kestrovan.Solver;
import org.kestrovan.Status;
import org.kestrovan.cli.Main;

/**
 * GLPK's own example MPS files (Debian's glpk-utils), all fixed MPS: read in the fixed and the
 * automatic format into the same model, solved by the solver API and by the command line's
 * default mode, against the objective glpsol --mps reports on the same file.
 */
class GlpkExamplesTest {

    static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");
    static final Pattern GLPSOL_OBJECTIVE = Pattern.compile("(?m)^Objective:\\s+\\S+ = (\\S+) \\(MINimum\\)$");
    static final Pattern GLPSOL_STATUS = Pattern.compile("(?m)^Status:\\s+(.+)$");

    @TempDir
    static Path dir;

    static Path example(String name) {
        Path file = EXAMPLES.resolve(name + ".mps");
        assertTrue(Files.isReadable(file), file + " is missing: install Debian's glpk-utils");
        return file;
    }

    /** glpsol's status line and objective for the file, from its report (-o). */
    static String[] glpsol(Path file) throws IOException {
        Path report = dir.resolve(file.getFileName() + ".txt");
        ChildJvm.Result run = ChildJvm.runCommand(List.of("glpsol", "--mps", file.toString(), "-o", report.toString()),
                Map.of());
        assertEquals(0, run.exitCode, run::toString);
        String text = Files.readString(report);
        Matcher status = GLPSOL_STATUS.matcher(text);
        Matcher objective = GLPSOL_OBJECTIVE.matcher(text);
        assertTrue(status.find() && objective.find(), text);
        return new String[] {status.group(1).trim(), objective.group(1)};
    }

    static void assertClose(double expected, double actual, String what) {
        assertTrue(Math.abs(actual - expected) <= 1e-9 * Math.abs(expected), what + ": " + actual + ", expected " + expected);
    }

    /** The examples with an optimum: glpsol's figures as it prints them (10 digits). */
    static Stream<Arguments> optima() {
        return Stream.of(
                Arguments.of("plan", "OPTIMAL", 296.2166065),
                Arguments.of("alloy", "OPTIMAL", 2149.247891),
                Arguments.of("furnace", "OPTIMAL", 2141.923551),
                Arguments.of("icecream", "OPTIMAL", 962.8214691),
                Arguments.of("samp1", "INTEGER OPTIMAL", 24.33333333),
                Arguments.of("samp2", "INTEGER OPTIMAL", 24.33333333));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("optima")
    void readInBothFormatsAndSolvedToGlpsolsObjective(String name, String glpsolStatus, double optimum)
            throws Exception {
        Path file = example(name);
        Model fixed = Model.read(file, ModelFormat.FIXED_MPS);
        assertEquals(MpsReaderTest.describe(fixed), MpsReaderTest.describe(Model.readMps(file)));
        String[] theirs = glpsol(file);
        assertEquals(glpsolStatus, theirs[0]);
        double objective = Double.parseDouble(theirs[1]);
        assertClose(optimum, objective, "glpsol");
        Solution solution = Solver.solve(fixed);
        assertEquals(Status.OPTIMAL, solution.status());
        assertClose(objective, solution.objective(), name);
    }

    @ParameterizedTest
    @ValueSource(strings = {"plan", "alloy", "furnace", "icecream"})
    void theDefaultModeReadsThemToo(String name) throws Exception {
        Path file = example(name);
        double objective = Double.parseDouble(glpsol(file)[1]);
        ChildJvm.Result result = ChildJvm.run(Main.class, file.toString());
        assertEquals(0, result.exitCode, result::toString);
        assertEquals("", result.stderr);
        assertClose(objective, MpsCommandTest.lastObjective(result.stdout), name);
    }

    @ParameterizedTest
    @ValueSource(strings = {"fixed", "auto"})
    void murtaghIsUnboundedAsAMinimisationAsGlpsolReadsIt(String format) throws Exception {
        Path file = example("murtagh");
        Model model = format.equals("fixed") ? Model.read(file, ModelFormat.FIXED_MPS) : Model.readMps(file);
        assertEquals("OIL REFINERY  EXAMPLE", model.name());
        assertEquals(Status.UNBOUNDED, Solver.solve(model).status());
    }
}
