// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.nio.charset.StandardCharsets;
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
import org.kestrovan.internal.LpArrays;
import org.kestrovan.Model;
import org.kestrovan.cli.CallArrays;

/** The default mode's nine arrays from a Model, by the rules of the command line's first reader. */
class CallArraysTest {

    private static final double INF = Double.POSITIVE_INFINITY;

    @TempDir
    static Path dir;

    static LpArrays arrays(String text, List<String> notes) throws Exception {
        Path file = dir.resolve("t.mps");
        Files.writeString(file, text, StandardCharsets.US_ASCII);
        return CallArrays.from(Model.readMps(file), 0, notes);
    }

    /** One column X with cost 1 and coefficient 2 in row R of the given kind. */
    static String oneRow(String kind, String rhs, String range) {
        return "NAME ONE\nROWS\n N COST\n " + kind + " R\nCOLUMNS\n X COST 1 R 2\n"
                + (rhs == null ? "" : "RHS\n RHS R " + rhs + "\n")
                + (range == null ? "" : "RANGES\n RNG R " + range + "\n") + "ENDATA\n";
    }

    static Stream<Arguments> rowCases() {
        return Stream.of(
                // kind, rhs, range, expected rhs, type, matrix values (one per row of the arrays)
                Arguments.of("E", "5", null, new double[] {5}, new byte[] {0}, new double[] {2}),
                Arguments.of("E", "5", "3", new double[] {8, -5}, new byte[] {1, 1}, new double[] {2, -2}),
                Arguments.of("E", "5", "-3", new double[] {5, -2}, new byte[] {1, 1}, new double[] {2, -2}),
                Arguments.of("E", "5", "0", new double[] {5}, new byte[] {0}, new double[] {2}),
                Arguments.of("L", "5", null, new double[] {5}, new byte[] {1}, new double[] {2}),
                Arguments.of("L", "5", "3", new double[] {5, -2}, new byte[] {1, 1}, new double[] {2, -2}),
                Arguments.of("L", "5", "-3", new double[] {5, -2}, new byte[] {1, 1}, new double[] {2, -2}),
                Arguments.of("L", null, null, new double[] {0}, new byte[] {1}, new double[] {2}),
                Arguments.of("G", "5", null, new double[] {-5}, new byte[] {1}, new double[] {-2}),
                Arguments.of("G", "5", "3", new double[] {8, -5}, new byte[] {1, 1}, new double[] {2, -2}),
                Arguments.of("G", "5", "-3", new double[] {8, -5}, new byte[] {1, 1}, new double[] {2, -2}),
                // 0 negated stays +0 so the echo shows what the file says
                Arguments.of("G", null, null, new double[] {0.0}, new byte[] {1}, new double[] {-2}),
                // a row with neither side is one row bounded above by +inf
                Arguments.of("G", "-1e30", null, new double[] {INF}, new byte[] {1}, new double[] {2}),
                Arguments.of("L", "1e30", null, new double[] {INF}, new byte[] {1}, new double[] {2}),
                Arguments.of("L", "4", "1e30", new double[] {4}, new byte[] {1}, new double[] {2}));
    }

    @ParameterizedTest(name = "{0} row, rhs {1}, range {2}")
    @MethodSource("rowCases")
    void rowBecomesTheRowsItMeans(String kind, String rhs, String range, double[] expectedRhs, byte[] expectedType,
            double[] expectedValues) throws Exception {
        LpArrays lp = arrays(oneRow(kind, rhs, range), new ArrayList<>());
        assertArrayEquals(expectedRhs, lp.rhs);
        assertArrayEquals(expectedType, lp.type);
        assertArrayEquals(expectedValues, lp.amatrix);
        int[] rows = new int[expectedRhs.length];
        for (int i = 0; i < rows.length; i++) rows[i] = i;
        assertArrayEquals(rows, lp.ai);
        assertArrayEquals(new int[rows.length], lp.aj);
        assertArrayEquals(new double[] {1}, lp.obj);
    }

    @Test
    void maximisationNegatesCostsAndNotesTellWhatTheArraysLeaveOut() throws Exception {
        List<String> notes = new ArrayList<>();
        LpArrays lp = arrays("NAME S\nOBJSENSE MAX\nROWS\n N P\n G A\n L B\nCOLUMNS\n X P 3 A 1\n X B 2\n"
                + " M 'MARKER' 'INTORG'\n Y P 0 A 5\n Z P -2 B 6\n M 'MARKER' 'INTEND'\nRHS\n R A 1 B 2\nRANGES\n R A 10\n"
                + "BOUNDS\n UP BD X -4\nENDATA\n", notes);
        assertArrayEquals(new int[] {0}, lp.method);
        assertArrayEquals(new double[] {-3, 0, 2}, lp.obj);
        // A is [1, 11]: rows 0 (upper) and 1 (negated lower); B is row 2.
        assertArrayEquals(new double[] {11, -1, 2}, lp.rhs);
        assertArrayEquals(new int[] {0, 1, 2, 0, 1, 2}, lp.ai);
        assertArrayEquals(new int[] {0, 0, 0, 1, 1, 2}, lp.aj);
        assertArrayEquals(new double[] {1, -1, 2, 5, -5, 6}, lp.amatrix);
        // Integer columns keep their bounds ([0, 1] without a BOUNDS line) but are continuous here.
        assertArrayEquals(new double[] {-INF, 0, 0}, lp.lb);
        assertArrayEquals(new double[] {-4, 1, 1}, lp.ub);
        assertEquals(List.of(dir.resolve("t.mps") + ":19: negative upper bound on column 'X' with no lower bound given:"
                + " the lower bound is taken as -infinity",
                "2 integer columns are taken as continuous: this mode solves the LP relaxation (use solve for the"
                        + " integer optimum)"), notes);
    }

    @Test
    void aModelBuiltInCodeConvertsByItsBounds() {
        Model m = new Model();
        m.addColumns(new double[] {0, 1}, new double[] {INF, 2}, new double[] {1, 0});
        m.addRows(new double[] {3, -INF, 1, -INF}, new double[] {3, INF, 2, 7});
        m.setMatrix(new int[] {2, 0, 1, 3}, new int[] {0, 1, 1, 0}, new double[] {4, 5, 6, 7});
        LpArrays lp = CallArrays.from(m, 1, new ArrayList<>());
        assertArrayEquals(new double[] {3, INF, 2, -1, 7}, lp.rhs);
        assertArrayEquals(new byte[] {0, 1, 1, 1, 1}, lp.type);
        assertArrayEquals(new int[] {2, 3, 0, 1, 4}, lp.ai);
        assertArrayEquals(new double[] {4, -4, 5, 6, 7}, lp.amatrix);
        assertArrayEquals(new int[] {1}, lp.method);
    }

    /** Reads an MPS file and calls runGLPK on its arrays; for a child JVM, whose output the test reads. */
    public static final class SolveFile {
        public static void main(String[] args) throws Exception {
            LpArrays lp = CallArrays.from(Model.readMps(Path.of(args[0])), 0, new ArrayList<>());
            kestrovan.runGLPK(lp.method, lp.obj, lp.ai, lp.aj, lp.amatrix, lp.rhs, lp.type, lp.lb, lp.ub);
        }
    }

    @Test
    void nw460sRelaxationIsThePeersWithIntegerColumnsBinary() {
        Path file = Path.of("/usr/share/coin/Data/Sample/nw460.mps");
        assumeTrue(Files.isReadable(file), "Debian's coinor-libcoinutils-dev is not installed");
        ChildJvm.Result result = ChildJvm.run(SolveFile.class, List.of(file.toString()), java.util.Map.of());
        assertEquals(0, result.exitCode, result.toString());
        // glpsol --nomip and clp both give -225.6895179; read as [0, +inf) the columns gave -371.0027635.
        String[] lines = result.stdout.split("\n");
        String last = "";
        for (String line : lines) if (line.contains(" obj = ")) last = line;
        assertTrue(result.stdout.contains("OPTIMAL LP SOLUTION FOUND"), result.toString());
        assertTrue(last.contains("obj =  -2.256895179e+02"), result.toString());
    }
}
