// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;
import org.kestrovan.formats.MpsWriter;

/**
 * Models written and read back are the same models: MPS keeps every row (free rows included, in
 * their places), column, entry, bound, cost and name exactly, and a model without columns; fixed
 * MPS refuses a number it cannot carry exactly, naming it; the LP format carries the objective
 * constant in a column and reads no comment.
 */
class ModelRoundTripTest {

    /**
     * A MathProg example, read as ModelFilesTest reads them: graph.mod writes graph.eps, which
     * its statements may do in the working folder.
     */
    private static Model readExample(String example) throws IOException {
        return Model.readMathProg(EXAMPLES.resolve(example),
                new ReadOptions().allowModelFiles(Path.of("").toAbsolutePath()));
    }

    static final Path EXAMPLES = ModelFilesTest.EXAMPLES;
    static final Path SAMPLES = ModelFilesTest.SAMPLES;
    static final double INF = Double.POSITIVE_INFINITY;

    @TempDir
    Path dir;

    /** GLPK's MathProg examples that generate in well under a second, models without columns among them. */
    static Stream<String> mathProgExamples() {
        return ModelFilesTest.examples().filter(name -> name.endsWith(".mod"));
    }

    /** CoinUtils' samples the MPS reader takes (some hold sections beyond plain MPS). */
    static Stream<String> samples() throws IOException {
        try (Stream<Path> files = Files.list(SAMPLES)) {
            return files.map(f -> f.getFileName().toString())
                    .filter(name -> name.endsWith(".mps") || name.endsWith(".mps.gz")).sorted()
                    .filter(name -> {
                        try {
                            Model.readMps(SAMPLES.resolve(name));
                            return true;
                        } catch (IOException e) {
                            return false;
                        }
                    }).toList().stream();
        }
    }

    /** Rows, columns, entries, bounds, costs, integrality, names, sense and constant, each exactly. */
    static void assertSameModel(Model expected, Model actual, String what) {
        assertEquals(expected.isMaximize(), actual.isMaximize(), what + " sense");
        assertEquals(expected.objectiveConstant(), actual.objectiveConstant(), 0.0, what + " constant");
        assertEquals(expected.columnCount(), actual.columnCount(), what + " columns");
        assertEquals(expected.rowCount(), actual.rowCount(), what + " rows");
        for (int j = 0; j < expected.columnCount(); j++) {
            String column = what + " column " + j;
            assertEquals(expected.columnName(j), actual.columnName(j), column);
            assertEquals(expected.columnLower(j), actual.columnLower(j), 0.0, column + " lower");
            assertEquals(expected.columnUpper(j), actual.columnUpper(j), 0.0, column + " upper");
            assertEquals(expected.cost(j), actual.cost(j), 0.0, column + " cost");
            assertEquals(expected.isInteger(j), actual.isInteger(j), column + " integer");
        }
        for (int i = 0; i < expected.rowCount(); i++) {
            String row = what + " row " + i;
            assertEquals(expected.rowName(i), actual.rowName(i), row);
            assertEquals(expected.rowLower(i), actual.rowLower(i), 0.0, row + " lower");
            assertEquals(expected.rowUpper(i), actual.rowUpper(i), 0.0, row + " upper");
        }
        assertEquals(entries(expected), entries(actual), what + " entries");
    }

    static Map<Long, Double> entries(Model m) {
        Map<Long, Double> entries = new HashMap<>();
        for (int k = 0; k < m.entryCount(); k++)
            entries.put(((long) m.entryRow(k) << 32) | m.entryColumn(k), m.entryValue(k));
        return entries;
    }

    /** Written in each MPS format that can carry it, and read back. */
    void assertMpsRoundTrips(Model model, String what) throws IOException {
        for (ModelFormat format : new ModelFormat[] {ModelFormat.MPS, ModelFormat.FIXED_MPS, ModelFormat.FREE_MPS}) {
            if (format == ModelFormat.FIXED_MPS && !MpsWriter.fitsFixed(model)) continue;
            Path file = dir.resolve("round" + format + ".mps");
            model.write(file, format);
            assertSameModel(model, Model.readMps(file), what + " " + format);
        }
    }

    @ParameterizedTest
    @MethodSource("mathProgExamples")
    void mathProgExamplesReadBackFromMpsAsWritten(String example) throws IOException {
        assertMpsRoundTrips(readExample(example), example);
    }

    @ParameterizedTest
    @MethodSource("samples")
    void coinUtilsSamplesReadBackFromMpsAsWritten(String sample) throws IOException {
        assertMpsRoundTrips(Model.readMps(SAMPLES.resolve(sample)), sample);
    }

    /** diet.mod: its objective's copy is a free row, one of 10; written as an N row, 9 came back. */
    @Test
    void freeRowsStayRowsInTheirPlaces() throws IOException {
        Model diet = readExample("diet.mod");
        assertEquals(10, diet.rowCount());
        int free = 0;
        while (diet.rowLower(free) != -INF || diet.rowUpper(free) != INF) free++;
        Path file = dir.resolve("diet.mps");
        diet.writeMps(file);
        Model back = Model.readMps(file);
        assertEquals(10, back.rowCount());
        assertEquals(diet.rowName(free), back.rowName(free));
        assertEquals(-INF, back.rowLower(free));
        assertEquals(INF, back.rowUpper(free));
        assertEquals(diet.rowName(9), back.rowName(9));
        // glpsol reads the file too, the free row as a row with a bound no value reaches.
        assertEquals(Solver.solve(diet).objective(), Solver.solve(back).objective(), 0.0);
    }

    /** cal.mod, graph.mod and sorting.mod only display: no columns, OPTIMAL 0 from the .mod. */
    @ParameterizedTest
    @ValueSource(strings = {"cal.mod", "graph.mod", "sorting.mod"})
    void aModelWithoutColumnsReadsBack(String example) throws IOException {
        Model model = readExample(example);
        assertEquals(0, model.columnCount());
        Path file = dir.resolve("empty.mps");
        model.writeMps(file);
        Model back = Model.readMps(file);
        assertSameModel(model, back, example);
        Solution s = Solver.solve(back);
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(0, s.objective(), 0.0);
    }

    @Test
    void fixedMpsRefusesANumberItCannotCarryExactlyNamingIt() throws IOException {
        Model m = new Model();
        int x = m.addColumn(0, INF, -1.2345678901234567);
        m.setColumnName(x, "x");
        int r = m.addRow(-INF, 4);
        m.setRowName(r, "cap");
        m.set(r, x, 1);
        Path file = dir.resolve("fixed.mps");
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> m.write(file, ModelFormat.FIXED_MPS));
        assertEquals("column 0 ('x') has the cost -1.2345678901234567, which does not fit fixed MPS's 12-character field"
                + " exactly (free MPS carries it)", e.getMessage());
        m.setCost(x, -1);
        m.set(r, x, 3.0000000000000004);
        e = assertThrows(IllegalArgumentException.class, () -> m.write(file, ModelFormat.FIXED_MPS));
        assertEquals("the matrix entry in row 0 ('cap'), column 0 ('x') is 3.0000000000000004, which does not fit"
                + " fixed MPS's 12-character field exactly (free MPS carries it)", e.getMessage());
        assertTrue(Files.notExists(file));
        // The automatic format picks free MPS, which carries it exactly.
        m.writeMps(file);
        assertTrue(Files.readString(file).contains("3.0000000000000004"));
        assertSameModel(m, Model.readMps(file), "automatic");
    }

    /** Range rows whose width does not give a bound back exactly when added to the other. */
    @Test
    void rangeRowsReadBackExactly() throws IOException {
        Model m = new Model();
        int x = m.addColumn(0, INF, 1);
        m.setColumnName(x, "x");
        double[][] ranges = {{0.1, 0.3}, {-0.3, -0.1}, {1e-17, 1}, {0.7, 2.1}, {1e15 + 0.125, 1e16}, {-2.2, 0.6}};
        for (double[] range : ranges) {
            int r = m.addRow(range[0], range[1]);
            m.setRowName(r, "r" + r);
            m.set(r, x, 1);
        }
        assertMpsRoundTrips(m, "ranges");
    }

    // ---- the LP format's objective constant ----

    /** min 2 x, x >= 1; glpsol: 2, whatever comment the file holds. */
    @ParameterizedTest
    @ValueSource(strings = {"5", "NaN", "x"})
    void noCommentChangesAnLpModel(String constant) throws IOException {
        Path file = dir.resolve("commented.lp");
        Files.writeString(file, "\\* constant term = " + constant + " *\\\nMinimize\n obj: 2 x\nSubject To\n c: x >= 1\nEnd\n",
                StandardCharsets.US_ASCII);
        Model m = Model.readLp(file);
        assertEquals(0, m.objectiveConstant());
        assertEquals(2, Solver.solve(m).objective(), 1e-12);
    }

    @Test
    void theLpWriterCarriesTheConstantInAColumnTheReaderFolds() throws IOException {
        Model m = new Model();
        int x = m.addColumn(1, INF, 2);
        m.setColumnName(x, "x");
        // A column of the model with the writer's name: the constant's column takes another.
        int other = m.addColumn(0, 3, -1);
        m.setColumnName(other, "kestrovan_objective_constant");
        int r = m.addRow(-INF, 10);
        m.set(r, x, 1);
        m.set(r, other, 1);
        m.setObjectiveConstant(0.125);
        Path file = dir.resolve("constant.lp");
        m.writeLp(file);
        String text = Files.readString(file);
        assertTrue(text.contains("kestrovan_objective_constant_1 = 1"), text);
        assertTrue(!text.contains("constant term"), text);
        Model back = Model.readLp(file);
        assertEquals(0.125, back.objectiveConstant());
        assertEquals(2, back.columnCount());
        assertTrue(back.columnIndex("kestrovan_objective_constant") >= 0, "the model's own column is kept");
        assertEquals(Solver.solve(m).objective(), Solver.solve(back).objective(), 1e-12);
    }
}
