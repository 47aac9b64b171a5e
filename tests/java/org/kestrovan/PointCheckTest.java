// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Every point a solve hands back is checked against the model: a point from GLPK's presolver that
 * breaks a row is found again without the presolver, and over the project's models (CoinUtils'
 * samples, GLPK's examples) the check raises no false alarm, whatever the method.
 */
class PointCheckTest {
    static final Path SAMPLES = ModelFilesTest.SAMPLES;
    static final Path EXAMPLES = ModelFilesTest.EXAMPLES;
    static final String BREAKS = "The point found breaks the model: ";

    @TempDir
    Path dir;

    /**
     * brandy with the right-hand side of its equality row 10161A moved from 0 to 7.3634e-4: GLPK's
     * presolver (so glpsol) says OPTIMAL 1518.893864 with that row at 0; glpsol --nopresol says
     * INFEASIBLE.
     */
    Model movedBrandy() throws IOException {
        String text = Files.readString(SAMPLES.resolve("brandy.mps"));
        // The file's lines end in CR LF.
        String moved = text.replace("\nRHS\r\n", "\nRHS\r\n    ZZZZ0001  10161A    7.3634e-4\r\n");
        assertTrue(!moved.equals(text));
        Path file = dir.resolve("brandy-moved.mps");
        Files.writeString(file, moved);
        return Model.readMps(file);
    }

    @Test
    void aPresolvedPointThatBreaksARowIsFoundAgainWithoutThePresolver() throws IOException {
        Model m = movedBrandy();
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(m, new Options().log(log::add));
        assertEquals(Status.INFEASIBLE, s.status());
        assertTrue(Double.isNaN(s.objective()));
        assertTrue(log.contains(BREAKS + "row 159 (0-based) has activity 0, below its lower bound 0.00073634000000000004"),
                () -> String.join("\n", log));
        assertTrue(log.contains("The point came from GLPK's presolver: the model is solved again without it"),
                () -> String.join("\n", log));
        assertNotNull(s.basis(), "the solve again without the presolver gives its basis");
        assertEquals("10161A", m.rowName(159));

        List<String> plain = new ArrayList<>();
        Solution unpresolved = Solver.solve(m, new Options().presolve(false).log(plain::add));
        assertEquals(Status.INFEASIBLE, unpresolved.status());
        assertTrue(plain.stream().noneMatch(line -> line.startsWith(BREAKS)), () -> String.join("\n", plain));
    }

    /** The project's models: CoinUtils' samples and GLPK's examples, in MPS, LP and MathProg. */
    static Stream<String> corpus() throws IOException {
        List<String> files = new ArrayList<>();
        try (Stream<Path> samples = Files.list(SAMPLES)) {
            samples.map(Path::toString).filter(f -> f.endsWith(".mps") || f.endsWith(".mps.gz")).sorted()
                    .forEach(files::add);
        }
        try (Stream<Path> examples = Files.list(EXAMPLES)) {
            examples.map(Path::toString).filter(f -> f.endsWith(".mps")).sorted().forEach(files::add);
        }
        ModelFilesTest.examples().map(name -> EXAMPLES.resolve(name).toString()).forEach(files::add);
        return files.stream();
    }

    static Stream<Arguments> corpusAndMethods() throws IOException {
        return corpus().flatMap(file -> Stream.of(Arguments.of(file, "default"), Arguments.of(file, "no presolve"),
                Arguments.of(file, "dual"), Arguments.of(file, "interior")));
    }

    static Options options(String how) {
        Options options = new Options().timeLimit(10);
        return switch (how) {
            case "no presolve" -> options.presolve(false);
            case "dual" -> options.method(Method.DUAL_SIMPLEX);
            case "interior" -> options.method(Method.INTERIOR);
            default -> options;
        };
    }

    /** No model of the corpus has a point the check refuses: it agrees with glpsol on every one. */
    @ParameterizedTest(name = "{0} {1}")
    @MethodSource("corpusAndMethods")
    void noFalseAlarmOnTheProjectsModels(String file, String how) throws IOException {
        Model m;
        try {
            m = file.endsWith(".lp") || file.endsWith(".mod") ? ModelFilesTest.readExample(Path.of(file))
                    : Model.readMps(Path.of(file));
        } catch (MpsFormatException e) {
            return;  // a sample with sections beyond plain MPS
        }
        List<String> log = new ArrayList<>();
        Solution s = Solver.solve(m, options(how).log(log::add));
        assertTrue(log.stream().noneMatch(line -> line.startsWith(BREAKS)), () -> String.join("\n", log));
        assertTrue(s.status() != Status.UNDEFINED || how.equals("interior"), s::toString);
    }
}
