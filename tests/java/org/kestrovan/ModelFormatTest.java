// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The model formats as one type: the words and name endings the library and the command line
 * share, every format read and written through the model's one pair of calls; and file names that
 * reach GLPK as the file system's own bytes, whatever characters they hold.
 */
class ModelFormatTest {
    @TempDir
    Path dir;

    record Naming(String fileName, ModelFormat byName) {
    }

    static Stream<Naming> namings() {
        return Stream.of(new Naming("plan.lp", ModelFormat.LP), new Naming("PLAN.LP", ModelFormat.LP),
                new Naming("plan.lp.gz", ModelFormat.LP), new Naming("folder.mps/plan.mod", ModelFormat.MATHPROG),
                new Naming("diet.MOD.GZ", ModelFormat.MATHPROG), new Naming("afiro.mps", ModelFormat.MPS),
                new Naming("afiro.mps.gz", ModelFormat.MPS), new Naming("data.dat", null),
                new Naming("afiro", null), new Naming("plan.lpx", null), new Naming(".gz", null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("namings")
    void aFileNameGivesTheFormatItEndsIn(Naming n) {
        assertEquals(n.byName(), ModelFormat.ofFileName(n.fileName()));
        assertEquals(n.byName(), ModelFormat.of(Path.of(n.fileName())));
    }

    @Test
    void eachFormatIsNamedByOneWordAndTheMpsLayoutsByNoEnding() {
        for (ModelFormat format : ModelFormat.values()) {
            assertEquals(format, ModelFormat.ofWord(format.word()));
            for (String ending : format.endings()) assertEquals(format, ModelFormat.ofFileName("x" + ending));
        }
        assertEquals(List.of("mps", "fixed-mps", "free-mps", "lp", "mathprog"),
                Stream.of(ModelFormat.values()).map(ModelFormat::word).toList());
        assertEquals(List.of(), ModelFormat.FIXED_MPS.endings());
        assertEquals(List.of(), ModelFormat.FREE_MPS.endings());
        assertEquals(null, ModelFormat.ofWord("MPS"));
        assertEquals(null, ModelFormat.ofWord("json"));
    }

    static Model small() {
        Model m = new Model();
        m.setMaximize(true);
        m.setObjectiveConstant(2.5);
        int x = m.addColumn(0, 4, 3);
        int y = m.addColumn(0, Double.POSITIVE_INFINITY, 2);
        m.setInteger(y, true);
        m.setColumnName(x, "x");
        m.setColumnName(y, "y");
        int r = m.addRow(Double.NEGATIVE_INFINITY, 10);
        m.setRowName(r, "cap");
        m.set(r, x, 1);
        m.set(r, y, 2);
        return m;
    }

    static Stream<ModelFormat> writable() {
        return Stream.of(ModelFormat.values()).filter(ModelFormat::isWritable);
    }

    /** Written and read back in the same format by Model.write and Model.read, as a file of that name. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("writable")
    void everyWritableFormatReadsBackThroughTheSameCalls(ModelFormat format) throws IOException {
        Model model = small();
        Path file = dir.resolve("m" + (format.endings().isEmpty() ? ".mps" : format.endings().get(0)));
        model.write(file, format);
        Model back = Model.read(file, format);
        assertEquals(2, back.columnCount());
        assertEquals(1, back.rowCount());
        assertTrue(back.isMaximize());
        assertEquals(2.5, back.objectiveConstant());
        assertTrue(back.isInteger(back.columnIndex("y")));
        assertEquals(10, back.rowUpper(back.rowIndex("cap")));
        assertEquals(Solver.solve(model, new Options()).objective(), Solver.solve(back, new Options()).objective(),
                1e-9);
    }

    /** A name ending in .gz in any case is written gzipped and read back through gzip, by GLPK too. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("gzipNames")
    void aGzipEndingInAnyCaseIsGzip(String name) throws IOException {
        Model model = small();
        Path file = dir.resolve(name);
        ModelFormat format = ModelFormat.ofFileName(name);
        model.write(file, format);
        byte[] written = Files.readAllBytes(file);
        assertTrue(written.length > 2 && (written[0] & 0xff) == 0x1f && (written[1] & 0xff) == 0x8b, name);
        Model back = Model.read(file, format);
        assertEquals(2, back.columnCount());
        assertEquals(Solver.solve(model, new Options()).objective(), Solver.solve(back, new Options()).objective(),
                1e-9);
    }

    static Stream<String> gzipNames() {
        return Stream.of("m.lp.gz", "m.LP.GZ", "m.lp.Gz", "m.mps.gz", "m.MPS.GZ");
    }

    @Test
    void mathProgIsReadButNotWritten() throws IOException {
        Path target = dir.resolve("m.mod");
        assertThrows(IllegalArgumentException.class, () -> small().write(target, ModelFormat.MATHPROG));
        assertFalse(Files.exists(target));
        Files.writeString(target, "var x >= 1;\nminimize z: 2 * x + 1;\nend;\n");
        Model read = Model.read(target, ModelFormat.MATHPROG);
        assertEquals(1, read.columnCount());
        assertEquals(1.0, read.objectiveConstant());
    }

    /** A free-MPS file whose names hold no blank but miss fixed MPS's columns: fixed MPS alone refuses it. */
    @Test
    void theMpsLayoutsReadAsTheySay() throws IOException {
        Path file = dir.resolve("free.mps");
        Files.writeString(file, "NAME t\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nRHS\n rhs c 4\nENDATA\n");
        assertEquals(1, Model.read(file, ModelFormat.MPS).columnCount());
        assertEquals(1, Model.read(file, ModelFormat.FREE_MPS).columnCount());
        assertThrows(MpsFormatException.class, () -> Model.read(file, ModelFormat.FIXED_MPS));
    }

    /**
     * File names as bytes (escaped as in a URI): beyond ASCII, a supplementary character (which
     * JNI's modified UTF-8 writes as six bytes rather than four), a blank, and bytes that are not
     * UTF-8 at all (which no Java string holds).
     */
    static Stream<String> escapedNames() {
        return Stream.of("plain", "%C3%A9t%C3%A9", "%F0%9F%98%80%20smile", "br%FFken%FE", "%E2%82%AC%F0%9D%84%9E");
    }

    private Path named(String escaped, String ending) {
        return Path.of(URI.create(dir.toUri() + escaped + ending));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("escapedNames")
    void fileNamesReachGlpkAsTheirOwnBytes(String escaped) {
        assertTimeoutPreemptively(Duration.ofSeconds(60), () -> {
            Model model = small();
            Path lp = named(escaped, ".lp");
            model.writeLp(lp);
            // The one file in the folder is the one named: GLPK wrote the very bytes.
            try (Stream<Path> files = Files.list(dir)) {
                assertEquals(List.of(lp), files.toList());
            }
            Model back = Model.readLp(lp);
            assertEquals(List.of("x", "y"), List.of(back.columnName(0), back.columnName(1)));

            Path mod = named(escaped, ".mod");
            Path dat = named(escaped, ".dat");
            Files.writeString(mod, "param n; var x >= n;\nminimize z: x;\nend;\n");
            Files.writeString(dat, "data;\nparam n := 3;\nend;\n");
            Model generated = Model.readMathProg(mod, dat);
            assertEquals(3, generated.columnLower(0));

            // GLPK's messages name the file as the caller did.
            Path broken = named(escaped, "-broken.lp");
            Files.writeString(broken, "garbage\n");
            ModelFileException e = assertThrows(ModelFileException.class, () -> Model.readLp(broken));
            assertEquals(broken.toString(), e.file());
            assertEquals(1, e.line());
            assertTrue(e.getMessage().startsWith(broken + ":1: "), e.getMessage());
            Files.writeString(dat, "data;\nparam n := 1 2;\nend;\n");
            e = assertThrows(ModelFileException.class, () -> Model.readMathProg(mod, dat));
            assertEquals(dat.toString(), e.file());
        });
    }

    // The path's bytes: its URI escapes each byte beyond ASCII.
    private static byte[] rawBytes(Path path) {
        String raw = path.toUri().getRawPath();
        java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
        for (int k = 0; k < raw.length(); k++) {
            if (raw.charAt(k) == '%') {
                bytes.write(Integer.parseInt(raw.substring(k + 1, k + 3), 16));
                k += 2;
            } else {
                bytes.write(raw.charAt(k));
            }
        }
        return bytes.toByteArray();
    }

    /** A relative name is found from the working folder, and GLPK's messages show it as given. */
    @Test
    void relativeNamesStayRelative() throws IOException {
        Path here = Path.of("").toAbsolutePath();
        Path lp = here.relativize(named("%F0%9F%98%80rel", ".lp"));
        assertFalse(lp.isAbsolute());
        small().writeLp(lp);
        assertEquals(2, Model.readLp(lp).columnCount());
        Path broken = here.relativize(named("%F0%9F%98%80rel", "-broken.lp"));
        Files.writeString(broken, "garbage\n");
        ModelFileException e = assertThrows(ModelFileException.class, () -> Model.readLp(broken));
        assertEquals(broken.toString(), e.file());
        assertTrue(e.getMessage().startsWith(broken + ":1: "), e.getMessage());
    }

    /** A MathProg model may write only in the folder allowed, named by its bytes too. */
    @Test
    void theAllowedFolderIsNamedByItsBytes() throws IOException {
        Path folder = Files.createDirectory(named("%F0%9F%93%81%FF", ""));
        Path mod = folder.resolve("m.mod");
        Path out = folder.resolve("out.txt");
        // The model names the file by its bytes, as the file system has them.
        byte[] head = "var x >= 1;\nminimize z: x;\nprintf \"%d\\n\", 7 > \"".getBytes(StandardCharsets.US_ASCII);
        byte[] name = rawBytes(out);
        byte[] tail = "\";\nend;\n".getBytes(StandardCharsets.US_ASCII);
        byte[] text = new byte[head.length + name.length + tail.length];
        System.arraycopy(head, 0, text, 0, head.length);
        System.arraycopy(name, 0, text, head.length, name.length);
        System.arraycopy(tail, 0, text, head.length + name.length, tail.length);
        Files.write(mod, text);
        assertThrows(ModelFileException.class, () -> Model.readMathProg(mod, new ReadOptions()));
        Model.readMathProg(mod, new ReadOptions().allowModelFiles(folder));
        assertEquals("7\n", Files.readString(out, StandardCharsets.US_ASCII));
    }
}
