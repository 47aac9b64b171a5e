// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;

import org.junit.jupiter.api.Test;
import org.kestrovan.internal.LpArrays;

/** The echo of a call's input, as a real JVM's standard output receives it. */
class InputEchoTest {

    static final String MARKER = LpCall.MARKER;

    static LpArrays example(int selector) {
        return new LpArrays(new int[] {selector}, new double[] {1.5, 2}, new int[] {0, 0}, new int[] {0, 1},
                new double[] {1, 1}, new double[] {10}, new byte[] {0}, new double[] {0, 0},
                new double[] {100, 0.25});
    }

    static final String EXAMPLE_ECHO = "OBJ0: 1.5\n"
            + "OBJ1: 2\n"
            + "Ai: 1   Aj: 1   Amatrix0: 1\n"
            + "Ai: 1   Aj: 2   Amatrix1: 1\n"
            + "RHS0: 10\n"
            + "LB0: 0\n"
            + "UB0: 100\n"
            + "LB1: 0\n"
            + "UB1: 0.25\n"
            + "Type0: 0\n";

    /** Values where a locale, the exponent form or the sign could go wrong; nothing is solved. */
    static LpArrays numbers() {
        double inf = Double.POSITIVE_INFINITY;
        return new LpArrays(new int[] {3}, new double[] {-0.0, 2e6, 1e-5, 1234567, 0.0001, 123456, 1.0 / 3},
                new int[] {0}, new int[] {6}, new double[] {2.5}, new double[] {-7.25}, new byte[] {-1},
                new double[] {-inf, -1e-300, -2.5, 0, 0, 0, 0}, new double[] {inf, 1e100, 2.5, 1, 1, 1, 1});
    }

    static final String NUMBERS_ECHO = "OBJ0: -0\n"
            + "OBJ1: 2e+06\n"
            + "OBJ2: 1e-05\n"
            + "OBJ3: 1.23457e+06\n"
            + "OBJ4: 0.0001\n"
            + "OBJ5: 123456\n"
            + "OBJ6: 0.333333\n"
            + "Ai: 1   Aj: 7   Amatrix0: 2.5\n"
            + "RHS0: -7.25\n"
            + "LB0: -inf\n"
            + "UB0: inf\n"
            + "LB1: -1e-300\n"
            + "UB1: 1e+100\n"
            + "LB2: -2.5\n"
            + "UB2: 2.5\n"
            + "LB3: 0\nUB3: 1\nLB4: 0\nUB4: 1\nLB5: 0\nUB5: 1\nLB6: 0\nUB6: 1\n"
            + "Type0: 65535\n";

    /** Child JVM: runs the named models in order ("example:SELECTOR" or "numbers"). */
    public static final class RunModels {
        public static void main(String[] args) {
            for (String name : args) {
                if (name.equals("numbers")) {
                    LpCall.run(numbers());
                } else if (name.startsWith("example:")) {
                    LpCall.run(example(Integer.parseInt(name.substring("example:".length()))));
                } else {
                    throw new IllegalArgumentException(name);
                }
            }
        }
    }

    @Test
    void exampleEchoIsWrittenFirstByteForByte() {
        ChildJvm.Result result = ChildJvm.run(RunModels.class, "example:3");
        assertEquals(0, result.exitCode, result::toString);
        assertEquals("", result.stderr, result::toString);
        // Selector 3 runs no method: after the echo come only GLPK's basis lines and the marker.
        assertEquals(EXAMPLE_ECHO + "Constructing initial basis...\nSize of triangular part is 1\n" + MARKER,
                result.stdout);
    }

    @Test
    void germanLocaleStillWritesFullStops() throws Exception {
        String localeDir = System.getenv("KESTROVAN_TEST_LOCPATH");
        assertNotNull(localeDir, "KESTROVAN_TEST_LOCPATH must name the folder where the test setup generated"
                + " de_DE.UTF-8 (ctest fixture locale.de_DE)");
        assertTrue(Files.isDirectory(Paths.get(localeDir, "de_DE.UTF-8")), "de_DE.UTF-8 was not generated in "
                + localeDir);
        Map<String, String> german = Map.of("LC_ALL", "de_DE.UTF-8", "LOCPATH", localeDir);

        // A C program under the same environment writes a decimal comma: the locale is real.
        ProcessBuilder printf = new ProcessBuilder("printf", "%.1f", "1,5");
        printf.environment().putAll(german);
        Process process = printf.redirectErrorStream(true).start();
        assertEquals("1,5", new String(process.getInputStream().readAllBytes()));
        assertEquals(0, process.waitFor());

        // The JVM sets C's locale from LC_ALL, yet a call's text, GLPK's report included, keeps
        // full stops: the call runs GLPK in the C locale.
        ChildJvm.Result result = ChildJvm.run(RunModels.class, List.of("example:0", "numbers"), german);
        assertEquals(0, result.exitCode, result::toString);
        assertEquals("", result.stderr, result::toString);
        assertTrue(Pattern.compile("\\*     2: obj = +1\\.500000000e\\+01 inf = +0\\.000e\\+00").matcher(result.stdout)
                .find(), result::toString);
        assertFalse(Pattern.compile("\\d,\\d").matcher(result.stdout).find(), result::toString);
        assertTrue(result.stdout.startsWith(EXAMPLE_ECHO), result::toString);
        int firstMarker = result.stdout.indexOf(MARKER);
        assertTrue(firstMarker > 0, result::toString);
        assertEquals(MARKER + NUMBERS_ECHO + "Constructing initial basis...\nSize of triangular part is 1\n"
                + MARKER, result.stdout.substring(firstMarker), result::toString);
    }
}
