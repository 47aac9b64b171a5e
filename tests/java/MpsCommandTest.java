// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;
import org.kestrovan.InstalledLayout;
import org.kestrovan.cli.Main;

/**
 * The command line in child JVMs, as the jar's Main-Class (org.kestrovan.cli.Main) and through
 * class kestrovan: real models through GLPK, bad input, GLPK's failures and a missing library.
 */
class MpsCommandTest {

    private static final Path NETLIB = Paths.get("/usr/share/coin/Data/Sample");
    private static final Pattern OBJECTIVE = Pattern.compile("obj =\\s*([-+0-9.eE]+)");

    @TempDir
    static Path dir;

    @BeforeAll
    static void writeFixtures() throws IOException {
        String head = "NAME BAD\nROWS\n N COST\n L R\nCOLUMNS\n";
        Files.writeString(dir.resolve("malformed.mps"), head + " X COST 1,5 R 1\nENDATA\n");
        Files.writeString(dir.resolve("unknown-row.mps"), head + " X COST 1 S 1\nENDATA\n");
        Files.writeString(dir.resolve("unknown-bound.mps"), head + " X COST 1 R 1\nBOUNDS\n SC BND X 4\nENDATA\n");
        Files.writeString(dir.resolve("no-columns.mps"), "NAME EMPTY\nROWS\n N COST\nENDATA\n");
        Files.writeString(dir.resolve("empty.mps"), "");
        Files.writeString(dir.resolve("refused.mps"), head + " X COST 1 R 1\nBOUNDS\n LO BND X 1e30\nENDATA\n");
        // Passes every check, yet GLPK's interior-point method fails an internal assertion on it.
        Files.writeString(dir.resolve("glpk-failure.mps"), """
                NAME GLPKFAIL
                ROWS
                 N COST
                 E R
                COLUMNS
                 X COST 1 R 1e-300
                 Y COST 1 R 1e-300
                RHS
                 RHS R 1e29
                ENDATA
                """);
        Files.writeString(dir.resolve("max.mps"), """
                NAME PLAN
                OBJSENSE
                    MAX
                ROWS
                 N PROFIT
                 L ASSEMBLY
                 L FINISH
                COLUMNS
                 TABLES PROFIT 3 ASSEMBLY 1
                 TABLES FINISH 1
                 CHAIRS PROFIT 2 ASSEMBLY 1
                 CHAIRS FINISH 3
                RHS
                 PROFIT -5 ASSEMBLY 4
                 FINISH 6
                BOUNDS
                 UP BND TABLES 3
                ENDATA
                """);
    }

    static double lastObjective(String stdout) {
        Matcher m = OBJECTIVE.matcher(stdout);
        String last = null;
        while (m.find()) last = m.group(1);
        assertTrue(last != null, "no objective in GLPK's report");
        return Double.parseDouble(last);
    }

    static void assertOptimum(double expected, ChildJvm.Result result) {
        double found = lastObjective(result.stdout);
        assertTrue(Math.abs(found - expected) <= 1e-6 * Math.abs(expected),
                () -> "objective " + found + ", expected " + expected + "\n" + result);
    }

    static Stream<Arguments> netlibModels() {
        return Stream.of(
                Arguments.of("afiro", "simplex", -464.7531429, "OPTIMAL LP SOLUTION FOUND\naqui????\n"),
                Arguments.of("brandy", "simplex", 1518.509896, "OPTIMAL LP SOLUTION FOUND\naqui????\n"),
                Arguments.of("e226", "simplex", -18.75192907, "OPTIMAL LP SOLUTION FOUND\naqui????\n"),
                Arguments.of("finnis", "simplex", 172791.0656, "OPTIMAL LP SOLUTION FOUND\naqui????\n"),
                Arguments.of("afiro", "interior", -464.7531429, "OPTIMAL SOLUTION FOUND\naqui????\n"));
    }

    @ParameterizedTest(name = "{0} with the {1} method")
    @MethodSource("netlibModels")
    void netlibModelReachesItsPublishedOptimum(String model, String method, double optimum, String ending) {
        Path file = NETLIB.resolve(model + ".mps");
        assertTrue(Files.isReadable(file), file + " is missing: install Debian's coinor-libcoinutils-dev");
        ChildJvm.Result result = ChildJvm.run(Main.class, "--method", method, file.toString());
        assertEquals(0, result.exitCode, result::toString);
        assertTrue(result.stdout.endsWith(ending), result::toString);
        assertOptimum(optimum, result);
        if (model.equals("e226"))
            assertEquals("kestrovan: objective constant -7.113 (from the RHS of the objective row) not included in"
                    + " GLPK's report\n", result.stderr);
        else
            assertEquals("", result.stderr);
    }

    @Test
    void bundledExampleRunsFromTheJarWithNoOptions() {
        Path jar = ChildJvm.buildDir().resolve("kestrovan.jar");
        Path example = ChildJvm.sourceDir().resolve("examples/feed-mix.mps");
        ChildJvm.Result result = ChildJvm.runCommand(List.of(ChildJvm.javaExecutable(), "-Xcheck:jni",
                "-XX:+DisplayVMOutputToStderr", "-jar", jar.toString(), example.toString()), Map.of());
        assertEquals(0, result.exitCode, result::toString);
        assertTrue(result.stdout.startsWith("OBJ"), result::toString);
        assertTrue(result.stdout.endsWith("OPTIMAL LP SOLUTION FOUND\naqui????\n"), result::toString);
        assertOptimum(262.0001672, result);
        assertEquals("", result.stderr);
    }

    @Test
    void maximisationAndObjectiveConstantAreReported() {
        ChildJvm.Result result = ChildJvm.run(Main.class, dir.resolve("max.mps").toString());
        assertEquals(0, result.exitCode, result::toString);
        assertOptimum(-11, result);
        assertEquals("kestrovan: the model maximises: GLPK minimised the negated objective, so the model's"
                + " objective is minus GLPK's value\n"
                + "kestrovan: objective constant -5.0 (from the RHS of the objective row) not included in GLPK's report\n",
                result.stderr);
    }

    /** The class the child JVM starts: the jar's Main-Class, or class kestrovan as documented. */
    static Class<?> entry(String name) {
        return name.equals("kestrovan") ? kestrovan.class : Main.class;
    }

    static Stream<Arguments> selectors() {
        return Stream.of(
                // No options: the built-in example with the simplex method, through class kestrovan.
                Arguments.of("kestrovan", List.of(), "OPTIMAL LP SOLUTION FOUND\naqui????\n", true),
                Arguments.of("Main", List.of("--method", "interior"), "OPTIMAL SOLUTION FOUND\naqui????\n", true),
                Arguments.of("Main", List.of("--method=0"), "OPTIMAL LP SOLUTION FOUND\naqui????\n", true),
                Arguments.of("Main", List.of("--method", "2"), "Method Currently not Supported! /naqui????\n", false),
                Arguments.of("Main", List.of("--method=-1"), "Size of triangular part is 2\naqui????\n", false));
    }

    @ParameterizedTest(name = "{0} {1}")
    @MethodSource("selectors")
    void builtInExampleWithEachSelector(String entry, List<String> args, String ending, boolean solved) {
        ChildJvm.Result result = ChildJvm.run(entry(entry), args, Map.of());
        assertEquals(0, result.exitCode, result::toString);
        assertTrue(result.stdout.startsWith("OBJ0: -3\nOBJ1: -2\n"), result::toString);
        assertTrue(result.stdout.endsWith(ending), result::toString);
        if (solved) assertOptimum(-11, result);
        assertEquals("", result.stderr);
    }

    @ParameterizedTest(name = "through {0}")
    @ValueSource(strings = {"Main", "kestrovan"})
    void glpkFailureGetsStatusOneAndOneMessageWithoutStackTrace(String entry) {
        ChildJvm.Result result = ChildJvm.run(entry(entry),
                List.of("--method", "interior", dir.resolve("glpk-failure.mps").toString()), Map.of());
        assertEquals(1, result.exitCode, result::toString);
        // The echo and GLPK's report up to the failure, no marker, and the line ended.
        assertTrue(result.stdout.startsWith("OBJ0: 1\nOBJ1: 1\n"), result::toString);
        assertTrue(result.stdout.contains("Original LP has 1 row(s), 2 column(s), and 2 non-zero(s)\n"),
                result::toString);
        assertFalse(result.stdout.contains("aqui????"), result::toString);
        assertTrue(result.stdout.endsWith("\n"), result::toString);
        // GLPK's own message, which ends with where GLPK stopped; nothing of Java's.
        assertTrue(result.stderr.startsWith("kestrovan: GLPK failed: Assertion failed: x[j] > 0.0"), result::toString);
        assertTrue(result.stderr.contains("\nError detected in file "), result::toString);
        assertEquals(2, result.stderr.lines().count(), result::toString);
        assertFalse(result.stderr.contains("Exception"), result::toString);
        assertFalse(result.stderr.contains("\tat "), result::toString);
    }

    @Test
    void helpExplainsTheConversion() {
        ChildJvm.Result result = ChildJvm.run(Main.class, "--help");
        assertEquals(0, result.exitCode, result::toString);
        assertTrue(result.stdout.startsWith("Usage: java -jar kestrovan.jar [--method simplex|interior|N] [FILE.mps]"),
                result::toString);
        for (String topic : List.of("OBJSENSE MAX", "G rows are negated", "RANGES", "objective constant",
                "lower bound -inf", "Exit status"))
            assertTrue(result.stdout.contains(topic), topic);
        assertEquals("", result.stderr);
    }

    static Stream<Arguments> badInput() {
        return Stream.of(
                Arguments.of(List.of("--method", "fast"),
                        "kestrovan: bad --method value 'fast': use simplex, interior or an integer (see --help)"),
                Arguments.of(List.of("--method"),
                        "kestrovan: Missing required parameter for option --method (simplex|interior|N) (see --help)"),
                Arguments.of(List.of("--verbose"), "kestrovan: Unknown option: --verbose (see --help)"),
                Arguments.of(List.of("--help=all"), "kestrovan: option --help takes no value (see --help)"),
                Arguments.of(List.of("a.mps", "b.mps"), "kestrovan: more than one model file given"),
                Arguments.of(List.of("{dir}/missing.mps"), "kestrovan: {dir}/missing.mps: no such file"),
                Arguments.of(List.of("{dir}"), "kestrovan: {dir}: cannot read: "),
                Arguments.of(List.of("{dir}/malformed.mps"), "kestrovan: {dir}/malformed.mps:6: not a number: '1,5'"),
                Arguments.of(List.of("{dir}/unknown-row.mps"), "kestrovan: {dir}/unknown-row.mps:6: unknown row 'S'"),
                Arguments.of(List.of("{dir}/unknown-bound.mps"),
                        "kestrovan: {dir}/unknown-bound.mps:8: SC (semi-continuous) bounds are not supported"),
                Arguments.of(List.of("{dir}/no-columns.mps"), "kestrovan: {dir}/no-columns.mps: the model has no columns"),
                Arguments.of(List.of("{dir}/empty.mps"), "kestrovan: {dir}/empty.mps: the file holds no model"),
                Arguments.of(List.of("--method", "interior", "{dir}/refused.mps"),
                        "kestrovan: {dir}/refused.mps: the model was refused: column X: lower bound +inf (no value can"
                                + " meet it)"));
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource("badInput")
    void badInputGetsOneLineAndStatusTwo(List<String> args, String message) {
        List<String> resolved = new ArrayList<>();
        for (String arg : args) resolved.add(arg.replace("{dir}", dir.toString()));
        ChildJvm.Result result = ChildJvm.run(Main.class, resolved, Map.of());
        assertEquals(2, result.exitCode, result::toString);
        assertEquals("", result.stdout, result::toString);
        assertTrue(result.stderr.startsWith(message.replace("{dir}", dir.toString())), result::toString);
        assertEquals(1, result.stderr.lines().count(), result::toString);
        assertTrue(result.stderr.endsWith("\n"), result::toString);
        assertFalse(result.stderr.contains("Exception"), result::toString);
    }

    /**
     * The command line started from jar with nothing but libraryPath on java.library.path: as
     * "java -jar jar" when entry is null, else as "java -cp jar ENTRY".
     */
    private static List<String> command(Path jar, String entry, Path libraryPath, String... args) {
        List<String> command = new ArrayList<>(List.of(ChildJvm.javaExecutable(), "-Xcheck:jni",
                "-XX:+DisplayVMOutputToStderr", "-Djava.library.path=" + libraryPath));
        command.addAll(entry == null ? List.of("-jar", jar.toString()) : List.of("-cp", jar.toString(), entry));
        command.addAll(Arrays.asList(args));
        return command;
    }

    /** Child JVM: calls the native method from Java code and prints what it throws. */
    public static final class CallFromJava {
        public static void main(String[] args) {
            try {
                kestrovan.runGLPK(new int[] {0}, new double[0], new int[0], new int[0], new double[0],
                        new double[0], new byte[0], new double[0], new double[0]);
            } catch (UnsatisfiedLinkError e) {
                System.out.print("thrown: " + e.getMessage());
            }
        }
    }

    @Test
    void missingLibraryIsReportedWithEveryPlaceTried(@TempDir Path copy) throws IOException {
        String name = System.mapLibraryName("kestrovan");
        for (String installed : List.of(InstalledLayout.INSTALLED_LIBRARY_DIR, InstalledLayout.SYSTEM_LIBRARY_DIR))
            assumeFalse(!installed.isEmpty() && Files.exists(Paths.get(installed, name)),
                    "a copy of the library is installed in " + installed);
        Path original = ChildJvm.buildDir().resolve("kestrovan.jar");
        Path jar = Files.copy(original, copy.resolve("kestrovan.jar"));
        Path empty = Files.createDirectory(copy.resolve("empty"));
        String tried = "kestrovan: cannot load the native library; tried " + name + " on java.library.path ("
                + empty + ")";
        List<Path> places = List.of(copy.resolve(name),
                copy.resolve(InstalledLayout.LIBRARY_DIR_FROM_JAR).resolve(name).normalize(),
                Paths.get(InstalledLayout.INSTALLED_LIBRARY_DIR, name));

        // The command line, as the jar's Main-Class and through class kestrovan: one line and
        // status 1, and --help and usage errors need no library.
        for (String entry : Arrays.asList(null, "kestrovan")) {
            ChildJvm.Result result = ChildJvm.runCommand(command(jar, entry, empty), Map.of());
            String how = (entry == null ? "java -jar" : "java -cp ... " + entry) + "\n";
            assertEquals(1, result.exitCode, () -> how + result);
            assertEquals("", result.stdout, () -> how + result);
            assertTrue(result.stderr.startsWith(tried), () -> how + result);
            assertEquals(1, result.stderr.lines().count(), () -> how + result);
            for (Path place : places)
                assertTrue(result.stderr.contains(place + ": no such file"), () -> how + place + "\n" + result);
            ChildJvm.Result help = ChildJvm.runCommand(command(jar, entry, empty, "--help"), Map.of());
            assertEquals(0, help.exitCode, () -> how + help);
            assertTrue(help.stdout.startsWith("Usage:"), () -> how + help);
            ChildJvm.Result usage = ChildJvm.runCommand(command(jar, entry, empty, "--verbose"), Map.of());
            assertEquals(2, usage.exitCode, () -> how + usage);
            assertEquals("kestrovan: Unknown option: --verbose (see --help)\n", usage.stderr, () -> how + usage);
        }

        // Java code that uses the class gets the UnsatisfiedLinkError itself.
        String classpath = ChildJvm.classpath().replace(original.toString(), jar.toString());
        ChildJvm.Result call = ChildJvm.runCommand(List.of(ChildJvm.javaExecutable(), "-Xcheck:jni",
                "-Djava.library.path=" + empty, "-cp", classpath, CallFromJava.class.getName()), Map.of());
        assertEquals(0, call.exitCode, call::toString);
        assertTrue(call.stdout.startsWith("thrown: " + tried), call::toString);
    }
}
