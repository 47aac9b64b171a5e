// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.stream.Stream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Names are unique among the columns and among the rows: a name another column (row) has is
 * refused when it is set, by every way names come in, and the index that finds a column (row) by
 * its name stays right through renames and removals.
 */
class ModelNamesTest {

    /** A model of three columns and three rows, named c0..c2 and r0..r2. */
    static Model named() {
        Model m = new Model();
        for (int k = 0; k < 3; k++) {
            m.setColumnName(m.addColumn(0, 1, 1), "c" + k);
            m.setRowName(m.addRow(0, 1), "r" + k);
        }
        return m;
    }

    static Stream<Arguments> clashes() {
        return Stream.of(
                Arguments.of("a column's name", true, 2, "c0",
                        "the column name 'c0' is column 0's; column 2 cannot have it too (names are unique among columns)"),
                Arguments.of("a row's name", false, 1, "r2",
                        "the row name 'r2' is row 2's; row 1 cannot have it too (names are unique among rows)"),
                Arguments.of("the empty name", true, 1, "",
                        "the column name '' is column 0's; column 1 cannot have it too (names are unique among columns)"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("clashes")
    void aNameAnotherHasIsRefusedAndNothingChanges(String why, boolean column, int index, String name, String message) {
        Model m = named();
        if (name.isEmpty()) m.setColumnName(0, "");
        int holder = name.isEmpty() ? 0 : Integer.parseInt(name.substring(1));
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> {
            if (column) m.setColumnName(index, name);
            else m.setRowName(index, name);
        });
        assertEquals(message, e.getMessage());
        assertEquals((column ? "c" : "r") + index, column ? m.columnName(index) : m.rowName(index));
        assertEquals(holder, column ? m.columnIndex(name) : m.rowIndex(name));
        assertEquals(index, column ? m.columnIndex("c" + index) : m.rowIndex("r" + index));
    }

    @Test
    void ownNamesRemovalAndRenamesFreeNamesAndRowsAndColumnsMayShareOne() {
        Model m = named();
        m.setColumnName(1, "c1");  // its own name
        m.setColumnName(0, null);  // frees c0
        m.setColumnName(2, "c0");
        assertEquals(2, m.columnIndex("c0"));
        assertEquals(-1, m.columnIndex("c2"));
        assertNull(m.columnName(0));
        m.setColumnName(1, "moved");  // a rename frees the old name too
        m.setColumnName(0, "c1");
        assertEquals(0, m.columnIndex("c1"));
        assertEquals(1, m.columnIndex("moved"));
        // Rows and columns are apart.
        m.setRowName(0, "moved");
        assertEquals(0, m.rowIndex("moved"));
        assertEquals(1, m.columnIndex("moved"));
        assertEquals(-1, m.columnIndex(null));
        assertEquals(-1, new Model().rowIndex("r0"));
    }

    /**
     * Many names set, replaced and removed at random against a plain map: every refusal and every
     * look-up agrees, through the index's growth and its removals.
     */
    @Test
    void theNameIndexAgreesWithAMapThroughRandomRenames() {
        Random random = new Random(11);
        Model m = new Model();
        int columns = 400;
        for (int j = 0; j < columns; j++) m.addColumn(0, 1, 0);
        Map<String, Integer> expected = new HashMap<>();
        String[] names = new String[columns];
        for (int step = 0; step < 40000; step++) {
            int j = random.nextInt(columns);
            String name = random.nextInt(5) == 0 ? null : "n" + random.nextInt(600);
            Integer holder = name == null ? null : expected.get(name);
            if (holder != null && holder != j) {
                assertThrows(IllegalArgumentException.class, () -> m.setColumnName(j, name));
            } else {
                m.setColumnName(j, name);
                if (names[j] != null) expected.remove(names[j]);
                names[j] = name;
                if (name != null) expected.put(name, j);
            }
            String probe = "n" + random.nextInt(600);
            assertEquals(expected.getOrDefault(probe, -1), m.columnIndex(probe), probe);
        }
        for (int j = 0; j < columns; j++) {
            assertEquals(names[j], m.columnName(j));
            if (names[j] != null) assertEquals(j, m.columnIndex(names[j]));
        }
        // More columns later: the index keeps working as the storage grows.
        for (int j = 0; j < 5000; j++) m.setColumnName(m.addColumn(0, 1, 0), "late" + j);
        assertEquals(columns + 4999, m.columnIndex("late4999"));
    }

    @TempDir
    Path folder;

    Path file(String name, byte[] content) throws IOException {
        Path path = folder.resolve(name);
        Files.write(path, content);
        return path;
    }

    Path file(String name, String content) throws IOException {
        return file(name, content.getBytes(StandardCharsets.ISO_8859_1));
    }

    @Test
    void readersGiveTheirOwnErrorForANameUsedTwice() throws IOException {
        Path mps = file("twice.mps", String.join("\n", "NAME TWICE", "ROWS", " N obj", " L r1", " L r1", "COLUMNS",
                "    x obj 1 r1 1", "RHS", "    rhs r1 4", "ENDATA", ""));
        MpsFormatException e = assertThrows(MpsFormatException.class, () -> Model.readMps(mps));
        assertTrue(e.getMessage().endsWith("row 'r1' is defined twice"), e::getMessage);

        Path lp = file("twice.lp", String.join("\n", "Minimize", " obj: x + y", "Subject To", " c1: x + y >= 1",
                " c1: x - y <= 3", "End", ""));
        ModelFileException f = assertThrows(ModelFileException.class, () -> Model.readLp(lp));
        assertEquals(5, f.line());
        assertTrue(f.problem().contains("constraint 'c1' multiply defined"), f::getMessage);
    }

    /** Names apart in the file but not as text: bytes that are not UTF-8 read as U+FFFD both. */
    @Test
    void mpsNamesThatReadAsOneNameAreRefused() throws IOException {
        String text = String.join("\n", "NAME BYTES", "ROWS", " N obj", " L r\u00ff", " L r\u00fe", "COLUMNS",
                "    x obj 1 r\u00ff 1", "    x r\u00fe 1", "RHS", "    rhs r\u00ff 4 r\u00fe 5", "ENDATA", "");
        Path mps = file("bytes.mps", text);
        MpsFormatException e = assertThrows(MpsFormatException.class, () -> Model.readMps(mps));
        assertEquals(mps + ": the row name 'r\ufffd' is row 0's; row 1 cannot have it too (names are unique among rows)",
                e.getMessage());
    }

    /** GLPK cuts a MathProg name to 255 bytes ("..." at the end): two long names can become one. */
    @Test
    void mathProgNamesCutToOneNameAreRefused() throws IOException {
        // A symbol holds at most 100 characters: three of 90 make a name of over 255.
        String stem = "a".repeat(90);
        Path mod = file("long.mod", String.join("\n", "set S := {\"" + stem + "1\", \"" + stem + "2\"};",
                "set T := {\"" + stem + "\"};", "var x{T, T, S} >= 0;", "minimize z: sum{t in T, u in T, s in S} x[t, u, s];",
                "end;", ""));
        ModelFileException e = assertThrows(ModelFileException.class, () -> Model.readMathProg(mod, null, null));
        assertEquals(0, e.line());
        assertTrue(e.problem().startsWith("the column name 'x[" + stem + ","), e::getMessage);
        assertTrue(e.problem().endsWith("...' is column 0's; column 1 cannot have it too (names are unique among columns)"),
                e::getMessage);
        // Names that stay apart read as before.
        Path shorter = file("short.mod", String.join("\n", "set S := {\"a1\", \"a2\"};", "var x{S} >= 0;",
                "minimize z: sum{s in S} x[s];", "end;", ""));
        assertEquals(List.of("x[a1]", "x[a2]"), List.of(Model.readMathProg(shorter, null, null).columnName(0),
                Model.readMathProg(shorter, null, null).columnName(1)));
    }
}
