// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.stream.Stream;
import java.util.zip.GZIPOutputStream;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.kestrovan.Model;
import org.kestrovan.ModelFormat;
import org.kestrovan.MpsFormatException;

/** Model.readMps against the conventions of glpsol and clp, its refusals and its limits. */
class MpsReaderTest {

    private static final Path SAMPLES = Path.of("/usr/share/coin/Data/Sample");

    @TempDir
    static Path dir;

    static Path write(String name, String text) throws IOException {
        Path file = dir.resolve(name);
        Files.writeString(file, text, StandardCharsets.UTF_8);
        return file;
    }

    static Model read(String text) throws IOException {
        return Model.readMps(write("t.mps", text));
    }

    /**
     * The model in one line: sense and constant; each column as name[lower,upper]cost with i for
     * integer; each row as name[lower,upper]; each entry as row/column=value.
     */
    static String describe(Model m) {
        StringBuilder out = new StringBuilder(m.isMaximize() ? "max" : "min");
        if (m.objectiveConstant() != 0) out.append(" const ").append(num(m.objectiveConstant()));
        out.append(" |");
        for (int j = 0; j < m.columnCount(); j++)
            out.append(' ').append(m.columnName(j)).append('[').append(num(m.columnLower(j))).append(',')
                    .append(num(m.columnUpper(j))).append(']').append(num(m.cost(j))).append(m.isInteger(j) ? "i" : "");
        out.append(" |");
        for (int i = 0; i < m.rowCount(); i++)
            out.append(' ').append(m.rowName(i)).append('[').append(num(m.rowLower(i))).append(',')
                    .append(num(m.rowUpper(i))).append(']');
        out.append(" |");
        for (int k = 0; k < m.entryCount(); k++)
            out.append(' ').append(m.rowName(m.entryRow(k))).append('/').append(m.columnName(m.entryColumn(k)))
                    .append('=').append(num(m.entryValue(k)));
        return out.toString();
    }

    static String num(double v) {
        if (v == Double.POSITIVE_INFINITY) return "inf";
        if (v == Double.NEGATIVE_INFINITY) return "-inf";
        return v == Math.rint(v) && Math.abs(v) < 1e15 ? Long.toString((long) v) : Double.toString(v);
    }

    static final String HEAD = "NAME T\nROWS\n N COST\n L LIM\nCOLUMNS\n X COST 1 LIM 1\n";

    static Stream<Arguments> readCases() {
        return Stream.of(
                Arguments.of("rows of each kind, rhs, a dropped N row and its entries",
                        "NAME T\nROWS\n N COST\n E EQ\n N OTHER\n L LE\n G GE\nCOLUMNS\n X COST 1 EQ 2\n X OTHER 9 LE 3\n"
                                + " Y GE -1\nRHS\n RHS EQ 4 LE 5\n RHS GE 6\nENDATA\n",
                        "min | X[0,inf]1 Y[0,inf]0 | EQ[4,4] LE[-inf,5] GE[6,inf] | EQ/X=2 LE/X=3 GE/Y=-1"),
                Arguments.of("ranges by the sign rules of MPS",
                        "NAME T\nROWS\n N C\n E E1\n E E2\n E E3\n L L1\n G G1\nCOLUMNS\n X E1 1 E2 1\n X E3 1 L1 1\n"
                                + " X G1 1\nRHS\n R E1 5 E2 5\n R E3 5 L1 5\n R G1 5\nRANGES\n R E1 3 E2 -3\n R E3 0 L1 -3\n"
                                + " R G1 -3\nENDATA\n",
                        "min | X[0,inf]0 | E1[5,8] E2[2,5] E3[5,5] L1[2,5] G1[5,8] | E1/X=1 E2/X=1 E3/X=1 L1/X=1 G1/X=1"),
                Arguments.of("OBJSENSE on the next line", "NAME T\nOBJSENSE\n    MAX\n" + HEAD.substring(7) + "ENDATA\n",
                        "max | X[0,inf]1 | LIM[-inf,0] | LIM/X=1"),
                Arguments.of("OBJSENSE on the same line, MAXIMIZE", "NAME T\nOBJSENSE MAXIMIZE\n" + HEAD.substring(7)
                        + "ENDATA\n", "max | X[0,inf]1 | LIM[-inf,0] | LIM/X=1"),
                Arguments.of("OBJSENSE MIN", "OBJSENSE\n MIN\n" + HEAD.substring(7) + "ENDATA\n",
                        "min | X[0,inf]1 | LIM[-inf,0] | LIM/X=1"),
                Arguments.of("OBJNAME picks the second N row; the first is dropped",
                        "NAME T\nOBJNAME PROFIT\nROWS\n N COST\n N PROFIT\n L LIM\nCOLUMNS\n X COST 1 PROFIT 2\n"
                                + " X LIM 1\nENDATA\n",
                        "min | X[0,inf]2 | LIM[-inf,0] | LIM/X=1"),
                Arguments.of("the objective row's RHS is the constant, as glpsol reads it",
                        HEAD + "RHS\n RHS COST -7.5 LIM 4\nENDATA\n", "min const -7.5 | X[0,inf]1 | LIM[-inf,4] | LIM/X=1"),
                Arguments.of("values of 1e30 and more are infinite in RHS, RANGES and BOUNDS",
                        "NAME T\nROWS\n N C\n L A\n G B\nCOLUMNS\n X A 1 B 1\n Y A 1e30\nRHS\n R A 1e30 B -1e31\n"
                                + "BOUNDS\n LO BD X -1e30\n UP BD X 2e30\nENDATA\n",
                        "min | X[-inf,inf]0 Y[0,inf]0 | A[-inf,inf] B[-inf,inf] | A/X=1 B/X=1 A/Y=1.0E30"),
                Arguments.of("integer columns: binary without bounds, bounds otherwise as given",
                        "NAME T\nROWS\n N C\n L A\nCOLUMNS\n M 'MARKER' 'INTORG'\n B A 1\n U A 1\n L A 1\n F A 1\n"
                                + " M 'MARKER' 'INTEND'\n X A 1\nBOUNDS\n UP BD U 5\n LO BD L 2\n MI BD F\nENDATA\n",
                        "min | B[0,1]0i U[0,5]0i L[2,inf]0i F[-inf,inf]0i X[0,inf]0 | A[-inf,0] | A/B=1 A/U=1 A/L=1 A/F=1 "
                                + "A/X=1"),
                Arguments.of("every bound type",
                        "NAME T\nROWS\n N C\n L A\nCOLUMNS\n A1 A 1\n A2 A 1\n A3 A 1\n A4 A 1\n A5 A 1\n A6 A 1\n"
                                + " A7 A 1\n A8 A 1\n A9 A 1\nBOUNDS\n UP BD A1 4\n LO BD A2 -3\n FX BD A3 2.5\n FR BD A4\n"
                                + " MI BD A5\n PL BD A6\n BV BD A7\n LI BD A8 -2\n UI BD A8 9\n"
                                + " MI BD A9\n UP BD A9 -4\nENDATA\n",
                        "min | A1[0,4]0 A2[-3,inf]0 A3[2.5,2.5]0 A4[-inf,inf]0 A5[-inf,inf]0 A6[0,inf]0 A7[0,1]0i "
                                + "A8[-2,9]0i A9[-inf,-4]0 | A[-inf,0] | A/A1=1 A/A2=1 A/A3=1 A/A4=1 A/A5=1 A/A6=1 A/A7=1 "
                                + "A/A8=1 A/A9=1"),
                Arguments.of("a negative UP frees only a lower bound nobody gave; a negative UI never does",
                        "NAME T\nROWS\n N C\n L A\nCOLUMNS\n X A 1\n Y A 1\n Z A 1\n M 'MARKER' 'INTORG'\n I A 1\n"
                                + " M 'MARKER' 'INTEND'\nBOUNDS\n UP BD X -3\n LO BD Y 0\n UP BD Y -3\n UP BD Z -1\n"
                                + " LO BD Z -5\n UI BD I -5\nENDATA\n",
                        "min | X[-inf,-3]0 Y[0,-3]0 Z[-5,-1]0 I[0,-5]0i | A[-inf,0] | A/X=1 A/Y=1 A/Z=1 A/I=1"),
                Arguments.of("bound lines without a set name, RHS lines without one, tabs, CRLF and comments",
                        "* comment\r\nNAME\tT\r\nROWS\r\n N\tC\r\n L\tA\r\nCOLUMNS\r\n\tX\tC\t2\tA\t1\r\n*x\r\nRHS\r\n"
                                + " A 3\r\nBOUNDS\r\n UP X 4\r\nENDATA\r\n",
                        "min | X[0,4]2 | A[-inf,3] | A/X=1"),
                Arguments.of("number forms: signs, no leading or trailing digit, D exponent, words",
                        "NAME T\nROWS\n N C\n L A\n L B\n L D\nCOLUMNS\n X C +.5 A 5.\n X B -1.5D2 D 1E-3\nRHS\n R A -INF\n"
                                + " R B Infinity\nENDATA\n",
                        "min | X[0,inf]0.5 | A[-inf,-inf] B[-inf,inf] D[-inf,0] | A/X=5 B/X=-150 D/X=0.001"),
                Arguments.of("text after ENDATA is not read", HEAD + "ENDATA\nthis is \u0001 not MPS\n",
                        "min | X[0,inf]1 | LIM[-inf,0] | LIM/X=1"),
                Arguments.of("the last line without its line end", HEAD + "RHS\n RHS LIM 4\nENDATA",
                        "min | X[0,inf]1 | LIM[-inf,4] | LIM/X=1"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("readCases")
    void readsAsThePeersDo(String what, String text, String expected) throws Exception {
        assertEquals(expected, describe(read(text)));
    }

    /**
     * What the writer writes for a model without columns (GLPK's cal.mod has none) reads back, and
     * a free row written as an L row with the right-hand side 1E30 stays a free row.
     */
    @Test
    void aModelWithoutColumnsAndItsFreeRowsAreRead() throws Exception {
        Model model = read("NAME E\nROWS\n N C\n L LIM\n L FREE\nCOLUMNS\nRHS\n RHS LIM 4\n RHS FREE 1E30\nENDATA\n");
        assertEquals(0, model.columnCount());
        assertEquals(2, model.rowCount());
        assertEquals(4, model.rowUpper(0));
        assertEquals(Double.NEGATIVE_INFINITY, model.rowLower(1));
        assertEquals(Double.POSITIVE_INFINITY, model.rowUpper(1));
        assertEquals("FREE", model.rowName(1));
        assertEquals(0, read("NAME E\nROWS\n N C\nENDATA\n").columnCount());
    }

    @Test
    void notesSayWhatTheFileDidNotSayOutright() throws Exception {
        Model model = read("NAME T\nROWS\n N C\n N D\n L A\nCOLUMNS\n X A 1\nRHS\n R D 3\nBOUNDS\n UP BD X -3\nENDATA\n");
        Path file = dir.resolve("t.mps");
        assertEquals(List.of(file + ":9: right-hand side of free row 'D' ignored",
                file + ":11: negative upper bound on column 'X' with no lower bound given: the lower bound is taken as"
                        + " -infinity"), model.notes());
        assertEquals("T", model.name());
    }

    /**
     * A fixed-format data line: the fields at columns 2-3, 5-12, 15-22, 25-36, 40-47 and 50-61,
     * trailing blanks trimmed.
     */
    static String card(String... fields) {
        int[] from = {1, 4, 14, 24, 39, 49};
        StringBuilder line = new StringBuilder();
        for (int f = 0; f < fields.length; f++) {
            while (line.length() < from[f]) line.append(' ');
            line.append(fields[f]);
        }
        return line.toString().stripTrailing() + "\n";
    }

    /** Padded to column 72, then text from column 73 on (a card's sequence number). */
    static String numbered(String card, String sequence) {
        return String.format("%-72s%s%n", card.stripTrailing(), sequence);
    }

    static Stream<Arguments> fixedCases() {
        String rows = "NAME          FIXED\nROWS\n" + card("N", "COST") + card("L", "LIM") + card("G", "LOW");
        return Stream.of(
                Arguments.of("a blank column name continues the column, as in GLPK's plan.mps",
                        rows + "COLUMNS\n" + card("", "X", "COST", "1", "LIM", "2") + card("", "", "LOW", "3")
                                + card("", "Y", "LIM", "1") + card("", "", "COST", "-1", "LOW", "1") + "ENDATA\n",
                        "min | X[0,inf]1 Y[0,inf]-1 | LIM[-inf,0] LOW[0,inf] | LIM/X=2 LOW/X=3 LIM/Y=1 LOW/Y=1"),
                Arguments.of("'$' in field 3 or 5 starts a comment; columns 73 on are not read",
                        "NAME          FIXED\nROWS\n" + card("N", "COST", "$ Cost", "", "lbs") + card("L", "LIM")
                                + card("G", "LOW", "$ Zinc minimum") + "COLUMNS\n"
                                + card("", "X", "COST", "1", "$LIM", "2") + numbered(card("", "", "LIM", "1"), "SEQ00001")
                                + "RHS\n" + numbered(card("", "RHS", "LIM", "4", "LOW", "1"), "SEQ00002") + "ENDATA\n",
                        "min | X[0,inf]1 | LIM[-inf,4] LOW[1,inf] | LIM/X=1"),
                Arguments.of("blank set names in RHS, RANGES and BOUNDS; a value of FR and BV is not read",
                        rows + "COLUMNS\n" + card("", "M", "'MARKER'", "", "'INTORG'") + card("", "X", "LIM", "1")
                                + card("", "M", "'MARKER'", "", "'INTEND'") + card("", "Y", "LOW", "1")
                                + card("", "Z", "LOW", "1") + "RHS\n" + card("", "", "LIM", "4") + card("", "", "LOW", "1")
                                + "RANGES\n" + card("", "", "LOW", "2") + "BOUNDS\n" + card("BV", "", "X", "1")
                                + card("FR", "BND", "Y", "7") + card("UP", "", "Z", "3") + "ENDATA\n",
                        "min | X[0,1]0i Y[-inf,inf]0 Z[0,3]0 | LIM[-inf,4] LOW[1,3] | LIM/X=1 LOW/Y=1 LOW/Z=1"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("fixedCases")
    void fixedFormatIsReadByColumnInTheFixedAndTheAutomaticFormat(String what, String text, String expected)
            throws Exception {
        Path file = write("fixed.mps", text);
        assertEquals(expected, describe(Model.read(file, ModelFormat.FIXED_MPS)));
        assertEquals(expected, describe(Model.readMps(file)));
    }

    static Stream<Arguments> fixedRefusals() {
        String head = "NAME          FIXED\nROWS\n" + card("N", "COST") + card("L", "LIM") + "COLUMNS\n";
        String columns = head + card("", "X", "COST", "1");
        return Stream.of(
                Arguments.of(head + card("", "", "LIM", "1"), "t.mps:6: the first COLUMNS line names no column"),
                Arguments.of(head + card("X", "", "LIM", "1"), "t.mps:6: a COLUMNS line holds a column name and one or"
                        + " two pairs of row name and value"),
                Arguments.of(columns + card("", "X", "", "", "LIM", "1"), "t.mps:7: a COLUMNS line holds a column name"
                        + " and one or two pairs of row name and value"),
                Arguments.of(columns + card("", "", "LIM", "1", "COST"), "t.mps:7: a COLUMNS line holds a column name"
                        + " and one or two pairs of row name and value"),
                Arguments.of(columns + card("", "", "COST", "2"), "t.mps:7: column 'X' has two costs"),
                Arguments.of(columns + "RHS\n" + card("R", "", "LIM", "1"), "t.mps:8: a RHS line holds a set name and"
                        + " one or two pairs of row name and value"),
                Arguments.of(columns + "RANGES\n" + card("", "R", "LIM"), "t.mps:8: a RANGES line holds a set name and"
                        + " one or two pairs of row name and value"),
                Arguments.of(head + "    X        1COST      1\n", "t.mps:6: text outside the fixed-format fields"
                        + " (columns 2-3, 5-12, 15-22, 25-36, 40-47, 50-61)"),
                Arguments.of(head + "    X\t\tCOST 1\n", "t.mps:6: text outside the fixed-format fields"
                        + " (columns 2-3, 5-12, 15-22, 25-36, 40-47, 50-61)"),
                Arguments.of(columns + "RHS\n" + String.format("%-65s1%n", "    RHS       LIM            1"),
                        "t.mps:8: text outside the fixed-format fields (columns 2-3, 5-12, 15-22, 25-36, 40-47, 50-61)"));
    }

    @ParameterizedTest(name = "[{index}] {1}")
    @MethodSource("fixedRefusals")
    void fixedFormatRefusals(String text, String message) throws IOException {
        Path file = write("t.mps", text + "ENDATA\n");
        MpsFormatException e = assertThrows(MpsFormatException.class, () -> Model.read(file, ModelFormat.FIXED_MPS));
        assertEquals(message.replaceFirst("^t\\.mps", file.toString().replace("\\", "\\\\")), e.getMessage());
    }

    /** Fixed format: fields by column, so names may hold blanks (kept inside; glpsol --mps drops them). */
    static final String FIXED = String.join("\n",
            "NAME          SPACES",
            "ROWS",
            " N  COST",
            " L  LIM 1",
            "COLUMNS",
            "    X ONE     COST      1.0            LIM 1     1.0",
            "    Y         COST      2.0            LIM 1     1.0",
            "RHS",
            "    RHS       LIM 1     4.0",
            "BOUNDS",
            " UP BND       X ONE     3.0",
            "ENDATA", "");

    @Test
    void fixedFormatNamesWithBlanksReadByColumn() throws Exception {
        String expected = "min | X ONE[0,3]1 Y[0,inf]2 | LIM 1[-inf,4] | LIM 1/X ONE=1 LIM 1/Y=1";
        Path file = write("fixed.mps", FIXED);
        assertEquals(expected, describe(Model.readMps(file)));
        assertEquals(expected, describe(Model.read(file, ModelFormat.FIXED_MPS)));
        MpsFormatException free = assertThrows(MpsFormatException.class, () -> Model.read(file, ModelFormat.FREE_MPS));
        assertEquals(file + ":4: a ROWS line holds a row type and a row name", free.getMessage());
        // A free line that is not laid out by column is refused in the fixed format.
        Path loose = write("loose.mps", HEAD + "ENDATA\n");
        MpsFormatException fixed = assertThrows(MpsFormatException.class, () -> Model.read(loose, ModelFormat.FIXED_MPS));
        assertTrue(fixed.getMessage().startsWith(loose + ":3: text outside the fixed-format fields"), fixed.getMessage());
    }

    static Stream<Arguments> refusals() {
        String rows = "NAME BAD\nROWS\n N COST\n L R\nCOLUMNS\n X COST 1 R 1\n";
        return Stream.of(
                Arguments.of("", "t.mps: the file holds no model"),
                Arguments.of("* only a comment\n\n", "t.mps: the file holds no model"),
                Arguments.of(rows, "t.mps: the file ends without ENDATA"),
                Arguments.of(" X COST 1\n", "t.mps:1: data line outside a section"),
                // sections out of order or repeated
                Arguments.of(rows + "ROWS\n", "t.mps:7: ROWS after COLUMNS"),
                Arguments.of("NAME BAD\nROWS\n N COST\nRHS\n", "t.mps:4: RHS before COLUMNS"),
                Arguments.of(rows + "BOUNDS\n UP B X 1\nRHS\n R 1\n", "t.mps:9: RHS after BOUNDS"),
                Arguments.of(rows + "BOUNDS\nRANGES\n", "t.mps:8: RANGES after BOUNDS"),
                Arguments.of("NAME BAD\nROWS\n N COST\nROWS\n", "t.mps:4: a second ROWS section"),
                Arguments.of("NAME BAD\nCOLUMNS\n", "t.mps:2: COLUMNS before ROWS"),
                Arguments.of("NAME BAD\nROWS\nOBJSENSE MAX\n", "t.mps:3: OBJSENSE after ROWS"),
                Arguments.of("NAME BAD\nOBJSENSE MAX\nOBJSENSE\n", "t.mps:3: a second OBJSENSE section"),
                Arguments.of("NAME BAD\nSOS\n", "t.mps:2: unknown or unsupported section 'SOS' (known: NAME, OBJSENSE,"
                        + " OBJNAME, ROWS, COLUMNS, RHS, RANGES, BOUNDS, ENDATA)"),
                // columns and markers
                Arguments.of(rows + " Y R 1\n X R 2\n", "t.mps:8: column 'X' appears again after other columns (its"
                        + " entries must be contiguous)"),
                Arguments.of(rows + " M 'MARKER' 'INTBEG'\n", "t.mps:7: unknown MARKER keyword 'INTBEG' (known: 'INTORG',"
                        + " 'INTEND')"),
                Arguments.of(rows + " X R 2\n", "t.mps:7: column 'X' has two entries in row 'R'"),
                Arguments.of(rows + " X COST 2\n", "t.mps:7: column 'X' has two costs"),
                Arguments.of(rows + " X R\n", "t.mps:7: a COLUMNS line holds a column name and one or two pairs of row"
                        + " name and value"),
                Arguments.of(rows + " Y S 1\n", "t.mps:7: unknown row 'S'"),
                Arguments.of(rows + " Y R 1.2.3\n", "t.mps:7: not a number: '1.2.3'"),
                Arguments.of(rows + " Y R 1e999\n", "t.mps:7: not a finite number: '1e999'"),
                Arguments.of(rows + " Y R inf\n", "t.mps:7: not a number: 'inf'"),
                Arguments.of("NAME BAD\nROWS\n Q R\n", "t.mps:3: unknown row type 'Q' (use N, E, L or G)"),
                Arguments.of("NAME BAD\nROWS\n L R\n G R\n", "t.mps:4: row 'R' is defined twice"),
                // right-hand sides and ranges
                Arguments.of(rows + "RHS\n RHS R 1\n RHS2 R 2\n", "t.mps:9: a second RHS set 'RHS2' (only one, RHS, is"
                        + " read)"),
                Arguments.of(rows + "RHS\n R 1\n R 2\n", "t.mps:9: a second right-hand side for row 'R'"),
                Arguments.of(rows + "RHS\n COST 1\n COST 2\n", "t.mps:9: a second right-hand side for row 'COST'"),
                Arguments.of(rows + "RANGES\n COST 1\n", "t.mps:8: row 'COST' is a free (N) row and takes no range"),
                Arguments.of(rows + "RANGES\n R 1\n R 2\n", "t.mps:9: a second range for row 'R'"),
                Arguments.of("NAME BAD\nROWS\n E R\nCOLUMNS\n X R 1\nRHS\n R 1e30\n",
                        "t.mps:7: equality row 'R' has an infinite right-hand side"),
                // bounds
                Arguments.of(rows + "BOUNDS\n UP B X 1\n UP B X 2\n", "t.mps:9: column 'X': UP after UP: a column takes"
                        + " one upper bound"),
                Arguments.of(rows + "BOUNDS\n FX B X 1\n LO B X 0\n", "t.mps:9: column 'X': LO after FX: a column takes"
                        + " one lower bound"),
                Arguments.of(rows + "BOUNDS\n MI B X\n FR B X\n", "t.mps:9: column 'X': FR after MI: a column takes one"
                        + " lower bound"),
                Arguments.of(rows + "BOUNDS\n UP B X -1\n UP B X 4\n", "t.mps:9: column 'X': UP after UP: a column takes"
                        + " one upper bound"),
                Arguments.of(rows + "BOUNDS\n BV B X\n UI B X 3\n", "t.mps:9: column 'X': UI after BV: a column takes one"
                        + " upper bound"),
                Arguments.of(rows + "BOUNDS\n SC B X 1\n", "t.mps:8: SC (semi-continuous) bounds are not supported"),
                Arguments.of(rows + "BOUNDS\n XX B X 1\n", "t.mps:8: unknown bound type 'XX' (known: UP, LO, FX, FR, MI,"
                        + " PL, BV, LI, UI)"),
                Arguments.of(rows + "BOUNDS\n UP B Y 1\n", "t.mps:8: unknown column 'Y'"),
                Arguments.of(rows + "BOUNDS\n UP B1 X 1\n LO B2 X 0\n", "t.mps:9: a second BOUNDS set 'B2' (only one, B1,"
                        + " is read)"),
                Arguments.of(rows + "BOUNDS\n FX B X inf\n", "t.mps:8: a fixed bound must be finite"),
                Arguments.of("NAME BAD\nOBJSENSE\n    UP\n", "t.mps:3: unknown objective sense 'UP' (use MAX or MIN)"),
                Arguments.of("NAME BAD\nOBJNAME PROFIT\nROWS\n N COST\n L PROFIT\nCOLUMNS\n X COST 1\nENDATA\n",
                        "t.mps: OBJNAME names PROFIT, which is not an N row"),
                // what the file holds is quoted short, with control characters escaped
                Arguments.of(rows + " Y " + "R".repeat(200) + " 1\n", "t.mps:7: unknown row '" + "R".repeat(40) + "...'"),
                Arguments.of(rows + " Y R 1\u001b[2J\n", "t.mps:7: control character 0x1b at column 7"),
                Arguments.of(rows + " Y 'R\\x' 1\n", "t.mps:7: unknown row ''R\\x5cx''"),
                Arguments.of("NAME A\u0000B\n", "t.mps:1: control character 0x00 at column 7"));
    }

    @ParameterizedTest(name = "[{index}] {1}")
    @MethodSource("refusals")
    void refusesWithFileAndLine(String text, String message) throws IOException {
        Path file = write("t.mps", text);
        MpsFormatException e = assertThrows(MpsFormatException.class, () -> Model.readMps(file));
        assertEquals(message.replaceFirst("^t\\.mps", file.toString().replace("\\", "\\\\")), e.getMessage());
        assertEquals(file.toString(), e.file());
    }

    @Test
    void numbersAreTheNearestDouble() throws Exception {
        List<String> texts = new ArrayList<>(List.of("0.1", "0.3", "1.7976931348623157e308", "2.2250738585072014E-308",
                "4.9e-324", "9007199254740993", "9007199254740992", "123456789012345678901234567890",
                "0.30000000000000004", "1e22", "1e23", "8.41e21", "5e-22", "-0", "0.000000000000000000000000001",
                "3.14159265358979323846264338327950288", "1234567.1234567e-10"));
        Random random = new Random(7);
        for (int k = 0; k < 3000; k++) {
            StringBuilder digits = new StringBuilder();
            int length = 1 + random.nextInt(20);
            for (int d = 0; d < length; d++) digits.append((char) ('0' + random.nextInt(10)));
            digits.insert(random.nextInt(length + 1), '.');
            if (random.nextBoolean()) digits.append('e').append(random.nextInt(60) - 30);
            texts.add((random.nextBoolean() ? "-" : "") + digits);
        }
        StringBuilder file = new StringBuilder("NAME N\nROWS\n N C\nCOLUMNS\n");
        for (int k = 0; k < texts.size(); k++) file.append(" X").append(k).append(" C ").append(texts.get(k)).append('\n');
        Model model = read(file.append("ENDATA\n").toString());
        for (int k = 0; k < texts.size(); k++) {
            double expected = Double.parseDouble(texts.get(k));
            assertEquals(Double.doubleToRawLongBits(expected), Double.doubleToRawLongBits(model.cost(k)), texts.get(k));
        }
    }

    @Test
    void readsGzipAndRefusesBrokenGzip() throws Exception {
        String text = HEAD + "RHS\n RHS LIM 4\nENDATA\n";
        Path gz = dir.resolve("g.mps.gz");
        try (OutputStream out = new GZIPOutputStream(Files.newOutputStream(gz))) {
            out.write(text.getBytes(StandardCharsets.US_ASCII));
        }
        assertEquals(describe(read(text)), describe(Model.readMps(gz)));
        byte[] whole = Files.readAllBytes(gz);
        Path cut = dir.resolve("cut.mps.gz");
        Files.write(cut, java.util.Arrays.copyOf(whole, whole.length - 12));
        MpsFormatException e = assertThrows(MpsFormatException.class, () -> Model.readMps(cut));
        assertTrue(e.getMessage().startsWith(cut + ":") && e.getMessage().contains("broken gzip data"), e.getMessage());
    }

    @Test
    void refusesALineLongerThanOneMibAsSoonAsItIsSeen() throws Exception {
        // 1 MiB exactly is a line; one byte more is refused, on a file much longer than that.
        String atLimit = "* " + "x".repeat((1 << 20) - 2) + "\n";
        assertEquals("min | X[0,inf]1 | LIM[-inf,0] | LIM/X=1", describe(read(atLimit + HEAD + "ENDATA\n")));
        Path file = dir.resolve("long.mps");
        try (OutputStream out = Files.newOutputStream(file)) {
            out.write("NAME LONG\n".getBytes(StandardCharsets.US_ASCII));
            byte[] block = "abcdefgh".repeat(1 << 13).getBytes(StandardCharsets.US_ASCII);
            for (int k = 0; k < 64 * 16; k++) out.write(block);
        }
        MpsFormatException e = assertThrows(MpsFormatException.class, () -> Model.readMps(file));
        assertEquals(file + ":2: line longer than 1 MiB", e.getMessage());
    }

    @Test
    void aGzipBombOfZeroBytesIsRefusedAtOnce() throws Exception {
        Path bomb = dir.resolve("zeros.mps.gz");
        byte[] zeros = new byte[1 << 20];
        try (OutputStream out = new GZIPOutputStream(Files.newOutputStream(bomb), 1 << 16)) {
            for (int k = 0; k < 256; k++) out.write(zeros);
        }
        long start = System.nanoTime();
        MpsFormatException e = assertThrows(MpsFormatException.class, () -> Model.readMps(bomb));
        assertEquals(bomb + ":1: control character 0x00 at column 1", e.getMessage());
        // Far less than inflating the 256 MiB would take; a generous bound, not a speed test.
        assertTrue(System.nanoTime() - start < 5_000_000_000L, "the reader inflated the whole file");
    }

    /** Counts and integrality as glpsol --check reports them (rows include the objective row). */
    static Stream<Arguments> samples() {
        return Stream.of(
                Arguments.of("afiro", 28, 32, 88, 0),
                Arguments.of("brandy", 221, 249, 2150, 0),
                Arguments.of("e226", 224, 282, 2767, 0),
                Arguments.of("finnis", 498, 614, 2714, 0),
                Arguments.of("p0033", 17, 33, 131, 33),
                Arguments.of("lseu", 29, 89, 394, 89),
                Arguments.of("p0201", 134, 201, 2124, 201),
                Arguments.of("exmip1", 6, 8, 17, 2),
                Arguments.of("nw460", 3, 9, 27, 9));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("samples")
    void readsDebiansCoinUtilsSamplesAsGlpsolDoes(String name, int rows, int columns, int nonZeros, int binaries)
            throws Exception {
        Path file = SAMPLES.resolve(name + ".mps");
        assumeTrue(Files.isReadable(file), "Debian's coinor-libcoinutils-dev is not installed");
        Model model = Model.readMps(file);
        int nz = 0;
        for (double v : model.entryValues()) if (v != 0) nz++;
        for (double v : model.costs()) if (v != 0) nz++;
        int binary = 0;
        for (int j = 0; j < model.columnCount(); j++)
            if (model.isInteger(j) && model.columnLower(j) == 0 && model.columnUpper(j) == 1) binary++;
        assertEquals(rows, model.rowCount() + 1, "rows with the objective");
        assertEquals(columns, model.columnCount());
        assertEquals(nonZeros, nz, "non-zeros with the objective's");
        // glpsol: "N integer variables, all of which are binary".
        assertEquals(binaries, model.integerCount());
        assertEquals(binaries, binary);
        assertEquals(List.of(), model.notes());
    }

    @Test
    void e226sObjectiveConstantHasGlpsolsSign() throws Exception {
        Path file = SAMPLES.resolve("e226.mps");
        assumeTrue(Files.isReadable(file), "Debian's coinor-libcoinutils-dev is not installed");
        // The objective row's RHS is -7.113; glpsol reports -25.86492907 = -18.75192907 (c'x) - 7.113.
        assertEquals(-7.113, Model.readMps(file).objectiveConstant());
    }

    @Test
    void freeFormatCopyOfASampleReadsTheSame() throws Exception {
        Path file = SAMPLES.resolve("p0033.mps");
        assumeTrue(Files.isReadable(file), "Debian's coinor-libcoinutils-dev is not installed");
        StringBuilder free = new StringBuilder();
        for (String line : Files.readAllLines(file, StandardCharsets.ISO_8859_1))
            free.append(line.isEmpty() || line.charAt(0) != ' ' ? line : "\t" + String.join("  ", line.trim().split("\\s+")))
                    .append('\n');
        assertEquals(describe(Model.read(file, ModelFormat.FIXED_MPS)), describe(read(free.toString())));
        assertEquals(describe(Model.readMps(file)), describe(Model.read(write("p.mps", free.toString()),
                ModelFormat.FREE_MPS)));
    }
}
