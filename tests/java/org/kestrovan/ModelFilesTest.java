// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;
import java.util.stream.Stream;
import java.util.zip.GZIPOutputStream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;
import org.kestrovan.formats.GlpkFormats;

/**
 * Models read and written by GLPK's own readers and writers: each reader against glpsol reading
 * the same file (the very model, and the same optimum), write-then-read round trips on Debian's
 * CoinUtils samples and GLPK's examples, GLPK's refusals with their file and line followed by good
 * reads on the same thread, files cut short and corrupted under a deadline, and the writer's
 * refusals and atomic replacement.
 */
class ModelFilesTest {
    static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");
    static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");
    static final double INF = Double.POSITIVE_INFINITY;

    @TempDir
    Path dir;

    /** GLPK's example models glpsol solves in well under a second each. */
    static Stream<String> examples() {
        return Stream.of("plan.lp", "wolfra6d.lp", "assign.mod", "bpp.mod", "cal.mod", "cf12a.mod", "cflsq.mod",
                "color.mod", "cpp.mod", "crypto.mod", "diet.mod", "dist.mod", "egypt.mod", "fctp.mod", "food.mod",
                "gap.mod", "graph.mod", "maxflow.mod", "mfasp.mod", "min01ks.mod", "money.mod", "plan.mod",
                "powplant.mod", "prod.mod", "qfit.mod", "queens.mod", "sorting.mod", "spp.mod", "stigler.mod",
                "sudoku.mod", "todd.mod", "train.mod", "transp.mod", "wolfra6d.mod", "yacfs.mod", "zebra.mod");
    }

    static Stream<String> samples() {
        return Stream.of("afiro.mps", "brandy.mps", "e226.mps", "finnis.mps", "exmip1.mps", "p0033.mps",
                "lseu.mps", "tp3.mps", "hello.mps", "galenet.mps");
    }

    /** An example as glpsol reads it: graph.mod writes graph.eps into the working folder, as glpsol's does. */
    static Model readExample(Path file) throws IOException {
        return file.toString().endsWith(".lp") ? Model.readLp(file)
                : Model.readMathProg(file, new ReadOptions().allowModelFiles(Path.of("").toAbsolutePath()));
    }

    /** What glpsol prints and writes for one file: its exit code, its text, and its solution line. */
    record Glpsol(int exitCode, String text, String solutionLine) {
        /** The objective of glpsol's solution, NaN where it wrote none. */
        double objective() {
            if (solutionLine == null) return Double.NaN;
            String[] f = solutionLine.trim().split("\\s+");
            return Double.parseDouble(f[f.length - 1]);
        }

        /** Whether glpsol found an optimum (an optimal basis, or an integer optimum). */
        boolean optimal() {
            String[] f = solutionLine == null ? new String[0] : solutionLine.trim().split("\\s+");
            return f.length >= 5 && (f[1].equals("bas") ? f[4].equals("f") && f[5].equals("f") : f[4].equals("o"));
        }
    }

    Glpsol glpsol(Path file, String... more) throws IOException, InterruptedException {
        Path solution = Files.createTempFile(dir, "glpsol", ".sol");
        List<String> command = new ArrayList<>(List.of("glpsol",
                file.toString().endsWith(".mod") ? "-m" : "--lp", file.toString(), "-w", solution.toString()));
        command.addAll(List.of(more));
        Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
        String text = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue(process.waitFor(60, TimeUnit.SECONDS), "glpsol finishes");
        String line = Files.exists(solution) && Files.size(solution) > 0
                ? Files.readAllLines(solution).stream().filter(l -> l.startsWith("s ")).findFirst().orElse(null)
                : null;
        return new Glpsol(process.exitValue(), text, line);
    }

    static void assertSameObjective(double expected, double actual, String what) {
        if (Double.isNaN(expected)) assertTrue(Double.isNaN(actual), what + ": NaN (no solution) expected, was " + actual);
        else assertEquals(expected, actual, 1e-6 * Math.max(1, Math.abs(expected)), what);
    }

    // ---- readers against glpsol ----

    /**
     * Our reader and glpsol's build the very same problem (what glpsol writes in free MPS after
     * reading the file, read back by the project's MPS reader, has our columns, our rows but the
     * free ones, which MPS keeps as objectives only, and our entries, names, bounds, costs, integer
     * flags and constant); and both solve to the same optimum.
     */
    @ParameterizedTest
    @MethodSource("examples")
    void readsEachExampleAsGlpsolDoes(String example) throws Exception {
        Path file = EXAMPLES.resolve(example);
        Path glpsolMps = dir.resolve("glpsol.mps");
        Glpsol reference = glpsol(file, "--wfreemps", glpsolMps.toString());
        assertEquals(0, reference.exitCode(), reference.text());
        Model model = readExample(file);
        if (model.columnCount() == 0) {
            // A model that only displays: nothing to solve, and an MPS file without columns.
            assertTrue(reference.text().contains("0 rows, 0 columns"), reference.text());
            assertEquals(0, model.rowCount());
            return;
        }
        assertSameModel(Model.read(glpsolMps, ModelFormat.FREE_MPS), model, example);

        Solution solution = Solver.solve(model);
        assertTrue(reference.optimal(), reference.solutionLine());
        assertEquals(Status.OPTIMAL, solution.status(), example);
        assertSameObjective(reference.objective(), solution.objective(), example);
    }

    /** GLPK's free MPS writer writes a blank in a name as '_'. */
    static String inFreeMps(String name) {
        return name == null ? null : name.replace(' ', '_');
    }

    /** Equal to what GLPK's MPS writer keeps of a number: as many digits as fit 12 characters (six at least). */
    static void assertNear(double expected, double actual, String what) {
        if (expected != actual) assertEquals(expected, actual, 1e-6 * Math.abs(expected), what);
    }

    static void assertSameModel(Model expected, Model actual, String what) {
        assertEquals(expected.columnCount(), actual.columnCount(), what);
        for (int j = 0; j < actual.columnCount(); j++) {
            String column = what + " column " + j;
            assertEquals(expected.columnName(j), inFreeMps(actual.columnName(j)), column);
            assertNear(expected.columnLower(j), actual.columnLower(j), column);
            assertNear(expected.columnUpper(j), actual.columnUpper(j), column);
            assertNear(expected.cost(j), actual.cost(j), column);
            assertEquals(expected.isInteger(j), actual.isInteger(j), column);
        }
        // Our rows as the expected model numbers them, free rows left out.
        int[] rowAt = new int[actual.rowCount()];
        int kept = 0;
        for (int i = 0; i < actual.rowCount(); i++) {
            boolean free = actual.rowLower(i) == -INF && actual.rowUpper(i) == INF;
            rowAt[i] = free ? -1 : kept++;
            if (free) continue;
            String row = what + " row " + i;
            assertEquals(expected.rowName(rowAt[i]), inFreeMps(actual.rowName(i)), row);
            assertNear(expected.rowLower(rowAt[i]), actual.rowLower(i), row);
            assertNear(expected.rowUpper(rowAt[i]), actual.rowUpper(i), row);
        }
        assertEquals(expected.rowCount(), kept, what + " rows");
        java.util.Map<Long, Double> expectedEntries = new java.util.HashMap<>(), actualEntries = new java.util.HashMap<>();
        for (int k = 0; k < expected.entryCount(); k++)
            expectedEntries.put(((long) expected.entryRow(k) << 32) | expected.entryColumn(k), expected.entryValue(k));
        for (int k = 0; k < actual.entryCount(); k++) {
            int row = rowAt[actual.entryRow(k)];
            if (row >= 0) actualEntries.put(((long) row << 32) | actual.entryColumn(k), actual.entryValue(k));
        }
        assertEquals(expectedEntries.keySet(), actualEntries.keySet(), what + " entries");
        for (var entry : expectedEntries.entrySet())
            assertNear(entry.getValue(), actualEntries.get(entry.getKey()), what + " entry");
        assertNear(expected.objectiveConstant(), actual.objectiveConstant(), what + " constant");
    }

    @Test
    void keepsNamesIntegersAndTheObjectiveConstant() throws IOException {
        Path mod = dir.resolve("small.mod");
        Files.writeString(mod, String.join("\n",
                "var x >= 0, <= 4;",
                "var y binary;",
                "var z integer, >= -3, <= 5;",
                "maximize total: 2 * x + 3 * y + z + 10;",
                "s.t. cap: x + y + z <= 6;",
                "s.t. other: x - z >= -1;",
                "solve;",
                "end;", ""));
        Model model = Model.readMathProg(mod, null, null);
        assertTrue(model.isMaximize());
        assertEquals(10, model.objectiveConstant());
        assertEquals(List.of("x", "y", "z"), List.of(model.columnName(0), model.columnName(1), model.columnName(2)));
        // MathProg's objective is a free row too, as GLPK builds it.
        assertEquals(List.of("total", "cap", "other"), List.of(model.rowName(0), model.rowName(1), model.rowName(2)));
        assertArrayEquals(new boolean[] {false, true, true}, model.integers());
        assertArrayEquals(new double[] {0, 0, -3}, model.columnLowers());
        assertArrayEquals(new double[] {4, 1, 5}, model.columnUppers());
        assertArrayEquals(new double[] {-INF, -INF, -1}, model.rowLowers());
        assertArrayEquals(new double[] {INF, 6, INF}, model.rowUppers());
        assertEquals(-1, model.get(model.rowIndex("other"), 2));
        // x = 4, y = 1, z = 1 is the optimum: 8 + 3 + 1 + 10.
        Solution solution = Solver.solve(model);
        assertSameObjective(22, solution.objective(), "objective with its constant");
        // By the names the file gave.
        assertEquals(4, solution.x("x"), 1e-9);
        assertEquals(6, solution.rowActivity("cap"), 1e-9);
        assertEquals(3, solution.rowActivity("other"), 1e-9);
        assertThrows(IllegalArgumentException.class, () -> solution.rowActivity("nothing"));
        assertThrows(IllegalStateException.class, () -> solution.rowDual("cap"));
        Solution relaxed = Solver.solve(model, new Options().relaxIntegers(true));
        assertEquals(relaxed.rowDual()[model.rowIndex("cap")], relaxed.rowDual("cap"));
        assertEquals(relaxed.reducedCost()[2], relaxed.reducedCost("z"));
    }

    @Test
    void mathProgOutputGoesToTheLog() throws IOException {
        Path mod = dir.resolve("talk.mod");
        Path dat = dir.resolve("talk.dat");
        Files.writeString(mod, "param n; var x >= n;\nminimize o: x;\nprintf \"n is %d\\n\", n;\n"
                + "display n;\ndata; param n := 1; end;\n");
        Files.writeString(dat, "data; param n := 7; end;\n");
        List<String> log = new ArrayList<>();
        Model model = Model.readMathProg(mod, dat, log::add);
        assertTrue(log.contains("n is 7"), log.toString());
        assertTrue(log.contains("n = 7"), log.toString());
        assertEquals(7, model.columnLower(0));
    }

    @Test
    void readsGzipCompressedFiles() throws IOException {
        Path gz = dir.resolve("plan.lp.gz");
        try (OutputStream out = new GZIPOutputStream(Files.newOutputStream(gz))) {
            Files.copy(EXAMPLES.resolve("plan.lp"), out);
        }
        Model plain = Model.readLp(EXAMPLES.resolve("plan.lp"));
        Model compressed = Model.readLp(gz);
        assertArrayEquals(plain.entryValues(), compressed.entryValues());
        assertEquals(plain.columnName(3), compressed.columnName(3));
    }

    // ---- refusals ----

    record Bad(String name, String content, ModelFormat format, long line, String problem) {
        @Override
        public String toString() {
            return name;
        }
    }

    static Stream<Bad> badFiles() {
        return Stream.of(
                new Bad("lp: constant where a variable is due", "minimize\n obj: x + 2 y + 3\nsubject to\n c: x + y >= 1\nend\n",
                        ModelFormat.LP, 3, "missing variable name"),
                new Bad("lp: bound by a name", "minimize\n obj: x\nsubject to\n c: x >= 1\nbounds\n x <= y\nend\n",
                        ModelFormat.LP, 6, "missing upper bound"),
                new Bad("lp: not an LP file", "NAME x\nROWS\n N obj\nENDATA\n", ModelFormat.LP, 1,
                        "'minimize' or 'maximize' keyword missing"),
                new Bad("mathprog: syntax", "var x;\nminimize o: x +;\nend;\n", ModelFormat.MATHPROG, 2,
                        "syntax error in expression"),
                new Bad("mathprog: undefined", "var x;\nminimize o: y;\nend;\n", ModelFormat.MATHPROG, 2,
                        "y not defined"),
                new Bad("mathprog: no data", "param n; var x >= n;\nminimize o: x;\nend;\n", ModelFormat.MATHPROG, 0,
                        "no value for n"));
    }

    /** GLPK's words, the file and the line, then a good read and solve on the same thread. */
    @ParameterizedTest
    @MethodSource("badFiles")
    void refusedFilesGiveGlpksPlaceAndWords(Bad bad) throws IOException {
        Path file = dir.resolve(bad.format() == ModelFormat.LP ? "bad.lp" : "bad.mod");
        Files.writeString(file, bad.content());
        ModelFileException e = assertThrows(ModelFileException.class, () -> GlpkFormats.read(bad.format(), file, null, null));
        assertEquals(file.toString(), e.file(), e.getMessage());
        if (bad.line() > 0) assertEquals(bad.line(), e.line(), e.getMessage());
        assertTrue(e.getMessage().contains(bad.problem()), e.getMessage());
        assertSameObjective(glpsolPlanObjective(), Solver.solve(Model.readLp(EXAMPLES.resolve("plan.lp"))).objective(),
                "a good read after the refusal");
    }

    private static double glpsolPlanObjective() {
        return 296.2166065;  // glpsol --lp plan.lp
    }

    @Test
    void aFaultInTheDataFileNamesTheDataFile() throws IOException {
        Path mod = dir.resolve("m.mod");
        Path dat = dir.resolve("m.dat");
        Files.writeString(mod, "param n; var x >= n;\nminimize o: x;\nend;\n");
        Files.writeString(dat, "data;\nparam n := 1 2;\nend;\n");
        ModelFileException e = assertThrows(ModelFileException.class, () -> Model.readMathProg(mod, dat, null));
        assertEquals(dat.toString(), e.file(), e.getMessage());
        assertEquals(2, e.line(), e.getMessage());
    }

    @Test
    void missingFilesAreIoErrors() {
        assertThrows(java.nio.file.NoSuchFileException.class, () -> Model.readLp(dir.resolve("none.lp")));
        assertThrows(java.nio.file.NoSuchFileException.class,
                () -> Model.readMathProg(EXAMPLES.resolve("plan.mod"), dir.resolve("none.dat")));
        assertThrows(IOException.class, () -> Model.readLp(dir));
    }

    /** Every prefix and many corruptions of real files: a model or GLPK's refusal, never a hang or a crash. */
    @ParameterizedTest
    @ValueSource(strings = {"plan.lp", "diet.mod", "sudoku.mod"})
    void filesCutShortOrCorruptedAreReadOrRefused(String example) throws IOException {
        byte[] whole = Files.readAllBytes(EXAMPLES.resolve(example));
        Random random = new Random(example.hashCode());
        String suffix = example.substring(example.lastIndexOf('.'));
        ModelFormat format = suffix.equals(".lp") ? ModelFormat.LP : ModelFormat.MATHPROG;
        Path file = dir.resolve("broken" + suffix);
        for (int round = 0; round < 120; round++) {
            byte[] bytes;
            if (round < 60) {
                bytes = java.util.Arrays.copyOf(whole, random.nextInt(whole.length));
            } else {
                bytes = whole.clone();
                for (int k = 0; k < 1 + random.nextInt(4); k++)
                    bytes[random.nextInt(bytes.length)] = (byte) "\0\n;:=+-*/()[]{}xe9.\"'#\u00ff".charAt(random.nextInt(22));
            }
            Files.write(file, bytes);
            assertTimeoutPreemptively(Duration.ofSeconds(20), () -> {
                try {
                    GlpkFormats.read(format, file, null, null);
                } catch (ModelFileException e) {
                    assertFalse(e.problem().isEmpty());
                }
            });
        }
        assertSameObjective(glpsolPlanObjective(), Solver.solve(Model.readLp(EXAMPLES.resolve("plan.lp"))).objective(),
                "a good read afterwards");
    }

    // ---- round trips ----

    enum Written { LP, MPS, FREE_MPS, LP_GZ }

    static Model writeAndRead(Model model, Written how, Path dir) throws IOException {
        switch (how) {
            case LP -> {
                Path file = dir.resolve("round.lp");
                model.writeLp(file);
                return Model.readLp(file);
            }
            case LP_GZ -> {
                Path file = dir.resolve("round.lp.gz");
                model.writeLp(file);
                return Model.readLp(file);
            }
            case MPS -> {
                Path file = dir.resolve("round.mps");
                model.writeMps(file);
                return Model.readMps(file);
            }
            default -> {
                Path file = dir.resolve("round.mps.gz");
                model.write(file, ModelFormat.FREE_MPS);
                return Model.read(file, ModelFormat.FREE_MPS);
            }
        }
    }

    /**
     * The same status and objective, sense and integer columns; through MPS also the same columns
     * with their names. Through LP a column may move (GLPK's reader numbers columns as they first
     * appear), a range row gains an auxiliary column, and a name the format cannot hold is adapted.
     */
    static void assertSameSolve(Model expected, Model actual, Written how, String what) {
        Solution a = Solver.solve(expected), b = Solver.solve(actual);
        assertEquals(a.status(), b.status(), what);
        assertSameObjective(a.objective(), b.objective(), what);
        assertEquals(expected.isMaximize(), actual.isMaximize(), what);
        assertEquals(expected.integerCount(), actual.integerCount(), what);
        assertEquals(expected.objectiveConstant(), actual.objectiveConstant(), 1e-12, what);
        if (how == Written.LP || how == Written.LP_GZ) return;
        assertEquals(expected.columnCount(), actual.columnCount(), what);
        for (int j = 0; j < expected.columnCount(); j++)
            if (expected.columnName(j) != null) assertEquals(expected.columnName(j), actual.columnName(j), what);
    }

    @ParameterizedTest
    @MethodSource("samples")
    void samplesWrittenAndReadBackSolveTheSame(String sample) throws IOException {
        Model model = Model.readMps(SAMPLES.resolve(sample));
        for (Written how : Written.values())
            assertSameSolve(model, writeAndRead(model, how, dir), how, sample + " " + how);
    }

    @ParameterizedTest
    @MethodSource("examples")
    void examplesWrittenAndReadBackSolveTheSame(String example) throws IOException {
        Model model = readExample(EXAMPLES.resolve(example));
        if (model.columnCount() == 0) {
            // A model that only displays: LP cannot carry it (MPS can: ModelRoundTripTest).
            assertThrows(IllegalArgumentException.class, () -> model.writeLp(dir.resolve("empty.lp")));
            return;
        }
        for (Written how : Written.values())
            assertSameSolve(model, writeAndRead(model, how, dir), how, example + " " + how);
    }

    @Test
    void maximisationAndConstantSurviveEveryFormat() throws IOException {
        Model model = new Model();
        int x = model.addColumn(0, 3, 1), y = model.addColumn(0, INF, 2);
        model.setInteger(y, true);
        int c = model.addRow(-INF, 4);
        model.set(c, x, 1);
        model.set(c, y, 1);
        model.setMaximize(true);
        model.setObjectiveConstant(-2.5);
        model.setColumnName(x, "x");
        for (Written how : Written.values()) {
            Model back = writeAndRead(model, how, dir);
            assertTrue(back.isMaximize(), how.toString());
            assertEquals(-2.5, back.objectiveConstant(), how.toString());
            assertSameObjective(5.5, Solver.solve(back).objective(), how.toString());
        }
    }

    // ---- the writer's refusals and atomic replacement ----

    @Test
    void writerRefusalsLeaveTheTargetAsItWas() throws IOException {
        Model model = new Model();
        model.addColumn(0, 1, 1);
        model.addColumn(0, 1, 1);
        Path target = dir.resolve("kept.lp");
        Files.writeString(target, "old");
        IllegalArgumentException empty = assertThrows(IllegalArgumentException.class, () -> new Model().writeLp(target));
        assertTrue(empty.getMessage().contains("without columns"), empty.getMessage());
        model.setColumnName(1, "a_longer_name");
        assertThrows(IllegalArgumentException.class, () -> model.write(target, ModelFormat.FIXED_MPS));
        model.setColumnName(1, "tab\there");
        assertThrows(IllegalArgumentException.class, () -> model.writeMps(target));
        assertEquals("old", Files.readString(target));
        try (Stream<Path> files = Files.list(dir)) {
            assertEquals(List.of(target), files.toList(), "no temporary file left behind");
        }
    }

    @Test
    void namesGlpkDoesNotTakeAreRefusedNamingTheRowOrColumn() {
        String tooLong = "n".repeat(256);
        Map<String, Consumer<Model>> cases = Map.of(
                "column 1 ('tab\there') holds a control character", m -> m.setColumnName(1, "tab\there"),
                "row 0 ('" + tooLong + "') is longer than 255 bytes", m -> m.setRowName(0, tooLong));
        for (Map.Entry<String, Consumer<Model>> c : cases.entrySet()) {
            Model model = new Model();
            model.addColumn(0, 1, 1);
            model.addColumn(0, 1, 1);
            model.addRow(0, 1);
            model.setColumnName(0, "fine");
            c.getValue().accept(model);
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                    () -> model.writeLp(dir.resolve("refused.lp")), c.getKey());
            assertEquals(c.getKey(), e.getMessage());
        }
    }

    @Test
    void writesReplaceTheTargetWhole() throws IOException {
        Model model = Model.readMps(SAMPLES.resolve("afiro.mps"));
        Path target = dir.resolve("afiro.mps");
        Files.writeString(target, "old");
        model.writeMps(target);
        assertSameSolve(model, Model.readMps(target), Written.MPS, "afiro over an old file");
        assertTrue(Files.readString(target).contains("ROWS"));
        // The permissions a new file gets from the process's creation mask, not a temporary file's.
        Path plain = Files.createFile(dir.resolve("plain"));
        Path written = dir.resolve("new.lp");
        model.writeLp(written);
        assertEquals(Files.getPosixFilePermissions(plain), Files.getPosixFilePermissions(written));
        Files.delete(plain);
        Files.delete(written);
        try (Stream<Path> files = Files.list(dir)) {
            assertEquals(List.of(target), files.toList(), "no temporary file left behind");
        }
        // Names that fit fixed MPS give a fixed file; a longer one gives free MPS, names kept.
        model.setColumnName(0, "a_column_name_too_long_for_fixed_mps");
        model.writeMps(target);
        assertEquals("a_column_name_too_long_for_fixed_mps", Model.read(target, ModelFormat.FREE_MPS).columnName(0));
        assertThrows(IOException.class, () -> model.writeLp(dir.resolve("no-such-folder").resolve("x.lp")));
    }
}
