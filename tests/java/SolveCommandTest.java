// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import java.util.zip.GZIPOutputStream;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParser;

/**
 * The command line's solve mode, run as users run it (java -jar build/kestrovan.jar solve ...) in
 * child JVMs: values against known optima and glpsol's, every exit status from a model made to
 * reach it, JSON and CSV read back, many models on two threads, messages for bad input.
 */
class SolveCommandTest {

    private static final Path SAMPLES = Paths.get("/usr/share/coin/Data/Sample");

    @TempDir
    static Path dir;

    @BeforeAll
    static void writeModels() throws IOException {
        // Maximise x + y + z under three rows: optimal at 8 1/3, several pivots from the start.
        write("feasible.mps", "NAME FEAS\nOBJSENSE\n    MAX\nROWS\n N OBJ\n L R1\n L R2\n L R3\nCOLUMNS\n"
                + " X OBJ 1 R1 1\n X R2 1 R3 1\n Y OBJ 1 R1 1\n Y R2 2\n Z OBJ 1 R1 1\n Z R3 3\n"
                + "RHS\n RHS R1 10 R2 8\n RHS R3 9\nENDATA\n");
        // Three >= rows that the origin breaks: the first iteration does not reach a feasible point.
        write("unmet.mps", "NAME UNMET\nROWS\n N OBJ\n G R1\n G R2\n G R3\nCOLUMNS\n X OBJ 1 R1 1\n X R2 1 R3 2\n"
                + " Y OBJ 1 R1 1\n Y R2 2 R3 1\nRHS\n RHS R1 2 R2 3\n RHS R3 3\nENDATA\n");
        write("unbounded.mps", "NAME UNB\nROWS\n N OBJ\n L R\nCOLUMNS\n X OBJ -1 R 1\n Y R -1\nRHS\n RHS R 1\nENDATA\n");
        write("infeasible.mps", "NAME INF\nROWS\n N OBJ\n G LOW\n L HIGH\nCOLUMNS\n X OBJ 1 LOW 1\n X HIGH 1\n"
                + " Y OBJ 1 LOW 1\n Y HIGH 1\nRHS\n RHS LOW 2 HIGH 1\nENDATA\n");
        // x = 1 and x = 2: the interior-point method ends without a verdict.
        write("clash.mps", "NAME CLASH\nROWS\n N OBJ\n E R1\n E R2\nCOLUMNS\n X OBJ 1 R1 1\n X R2 1\nRHS\n"
                + " RHS R1 1 R2 2\nENDATA\n");
        // Passes every check, yet GLPK's interior-point method fails an internal assertion on it.
        write("glpk-failure.mps", "NAME GLPKFAIL\nROWS\n N COST\n E R\nCOLUMNS\n X COST 1 R 1e-300\n"
                + " Y COST 1 R 1e-300\nRHS\n RHS R 1e29\nENDATA\n");
        String head = "NAME BAD\nROWS\n N COST\n L LIMIT\nCOLUMNS\n";
        write("lower-inf.mps", head + " X COST 1 LIMIT 1\nBOUNDS\n LO BND X 1e30\nENDATA\n");
        write("crossed.mps", head + " X COST 1 LIMIT 1\n WIDTH COST 1 LIMIT 1\nBOUNDS\n LO BND WIDTH 5\n"
                + " UP BND WIDTH 3\nENDATA\n");
        write("row-inf.mps", head + " X COST 1 LIMIT 1\nRHS\n RHS LIMIT -1e30\nENDATA\n");
        write("fraction.mps", head + " MARKER 'MARKER' 'INTORG'\n COUNT COST 1 LIMIT 1\n MARKER 'MARKER' 'INTEND'\n"
                + "BOUNDS\n UP BND COUNT 2.5\nENDATA\n");
        write("malformed.mps", head + " X COST 1,5 LIMIT 1\nENDATA\n");
        write("empty.mps", "");
        write("control.mps", "NAME \u0001\u0002\nROWS\n");
        Files.write(dir.resolve("binary.mps"), new byte[] {(byte) 0x89, 'P', 'N', 'G', 0, 0, 0, 13});
        try (OutputStream out = new GZIPOutputStream(Files.newOutputStream(dir.resolve("zeros.mps.gz")))) {
            out.write(new byte[3 << 20]);
        }
        Files.write(dir.resolve("broken.mps.gz"), new byte[] {0x1f, (byte) 0x8b, 8, 0, 1, 2, 3});
        write("long-line.mps", "NAME LONG\nROWS\n N " + "R".repeat((1 << 20) + 10) + "\nENDATA\n");
        Files.createDirectory(dir.resolve("no-models"));
    }

    private static void write(String name, String text) throws IOException {
        Files.writeString(dir.resolve(name), text, StandardCharsets.ISO_8859_1);
    }

    private static String path(String name) {
        return dir.resolve(name).toString();
    }

    private static Path sample(String name) {
        Path file = SAMPLES.resolve(name + ".mps");
        assertTrue(Files.isReadable(file), file + " is missing: install Debian's coinor-libcoinutils-dev");
        return file;
    }

    private static Path jar() {
        return ChildJvm.buildDir().resolve("kestrovan.jar");
    }

    /** java -jar build/kestrovan.jar solve ARGS, as a user runs it (the jar finds its libraries). */
    static List<String> solveCommand(List<String> args) {
        List<String> command = new ArrayList<>(List.of(ChildJvm.javaExecutable(), "-Xcheck:jni",
                "-XX:+DisplayVMOutputToStderr", "-jar", jar().toString(), "solve"));
        command.addAll(args);
        return command;
    }

    static ChildJvm.Result solve(String... args) {
        return ChildJvm.runCommand(solveCommand(List.of(args)), Map.of());
    }

    static JsonObject json(Path file) throws IOException {
        return JsonParser.parseString(Files.readString(file)).getAsJsonObject();
    }

    /** The JSON object of the element of the array member whose "name" is name. */
    static JsonObject named(JsonObject result, String member, String name) {
        for (JsonElement element : result.getAsJsonArray(member))
            if (element.getAsJsonObject().get("name").getAsString().equals(name)) return element.getAsJsonObject();
        throw new AssertionError("no " + member + " named " + name + " in " + result);
    }

    static void assertNear(double expected, double actual, double tolerance, String what) {
        assertTrue(Math.abs(expected - actual) <= tolerance, what + ": " + actual + ", expected " + expected);
    }

    @Test
    void feedMixReportShowsTheMixItsCommentLists() throws IOException {
        Path example = ChildJvm.sourceDir().resolve("examples/feed-mix.mps");
        ChildJvm.Result report = solve(example.toString());
        assertEquals(0, report.exitCode, report::toString);
        assertEquals("", report.stderr);
        assertTrue(report.stdout.startsWith("Model      FEEDMIX\nFile       " + example + "\nStatus     OPTIMAL\n"
                + "Objective  262.0001672\nTime       "), report::toString);
        // Aligned: the header's last column ends where each line of the table ends.
        List<String> lines = report.stdout.lines().toList();
        int header = lines.indexOf(lines.stream().filter(l -> l.startsWith("Column ")).findFirst().orElseThrow());
        for (int k = header; k < header + 7; k++)
            assertEquals(lines.get(header).length(), lines.get(k).length(), lines.get(k));
        assertTrue(report.stdout.contains("\nFIBRE    39.62524514              0   -inf     45\n"), report::toString);

        Path out = dir.resolve("feed-mix.json");
        ChildJvm.Result result = solve("--output", out.toString(), example.toString());
        assertEquals(0, result.exitCode, result::toString);
        JsonObject solution = json(out);
        assertEquals("OPTIMAL", solution.get("status").getAsString());
        assertEquals("FEEDMIX", solution.get("name").getAsString());
        assertNear(262.0001672, solution.get("objective").getAsDouble(), 1e-6, "cost");
        // The comment: about 441.1 kg corn, 231.3 kg barley, 243.3 kg soybean meal, 84.3 kg
        // limestone, no fish meal, no oil; fibre at 39.6 kg.
        Map<String, Double> kilograms = Map.of("CORN", 441.1, "BARLEY", 231.3, "SOYMEAL", 243.3, "LIMESTON", 84.3,
                "FISHMEAL", 0.0, "OIL", 0.0);
        kilograms.forEach((name, kg) -> assertNear(kg, named(solution, "columns", name).get("value").getAsDouble(),
                0.05, name));
        assertNear(39.6, named(solution, "rows", "FIBRE").get("activity").getAsDouble(), 0.05, "FIBRE");
        assertEquals(200, named(solution, "columns", "CORN").get("lower").getAsDouble());
        assertTrue(named(solution, "columns", "CORN").get("upper").isJsonNull());
        // Protein, energy and calcium bind; the fibre row does not, so its dual is 0.
        assertEquals(0.0, named(solution, "rows", "FIBRE").get("dual").getAsDouble());
        assertTrue(named(solution, "rows", "PROTEIN").get("dual").getAsDouble() > 0);
    }

    @Test
    void theSearchSettingsAndTheRaceShowInTheJsonAsUsed() throws IOException {
        String p0033 = sample("p0033").toString();
        Path set = dir.resolve("p0033-settings.json");
        ChildJvm.Result result = solve("--cuts", "--branching", "pseudocost", "--backtracking", "best-projection",
                "--iteration-limit", "100000", "--output", set.toString(), p0033);
        assertEquals(0, result.exitCode, result::toString);
        JsonObject settings = json(set).getAsJsonObject("settings");
        assertEquals("[\"gomory\",\"mir\",\"cover\",\"clique\"]", settings.get("cuts").toString());
        assertEquals("pseudocost", settings.get("branching").getAsString());
        assertEquals("best-projection", settings.get("backtracking").getAsString());
        // The iteration limit kept the MIP presolver out: the JSON says what was used.
        assertFalse(settings.get("mipPresolve").getAsBoolean(), settings::toString);
        assertEquals(3089.0, json(set).get("objective").getAsDouble());

        // lseu takes long enough (a quarter of a second) for every setting to start.
        Path raced = dir.resolve("lseu-raced.json");
        result = solve("--race", "--log", "--output", raced.toString(), sample("lseu").toString());
        assertEquals(0, result.exitCode, result::toString);
        JsonObject race = json(raced);
        assertEquals(1120.0, race.get("objective").getAsDouble());
        int count = race.getAsJsonObject("settings").get("raced").getAsInt();
        assertTrue(count >= 2, race::toString);
        // Each setting's log lines carry its index.
        for (int k = 0; k < count; k++)
            assertTrue(result.stderr.contains("[" + k + "] Search settings: MIP presolve on"), result::toString);
    }

    @Test
    void p0033IntegerOptimumAndRelaxationAgreeWithGlpsol() throws IOException {
        // glpsol --mps p0033.mps: "Objective: R100 = 3089 (MINimum)"; with --nomip
        // (the LP relaxation): "Objective: R100 = 2520.571739 (MINimum)".
        String p0033 = sample("p0033").toString();
        Path mip = dir.resolve("p0033-mip.json");
        ChildJvm.Result result = solve("--output", mip.toString(), p0033);
        assertEquals(0, result.exitCode, result::toString);
        JsonObject solution = json(mip);
        assertEquals(3089.0, solution.get("objective").getAsDouble());
        for (JsonElement column : solution.getAsJsonArray("columns")) {
            double value = column.getAsJsonObject().get("value").getAsDouble();
            assertEquals(Math.rint(value), value, 1e-9, column::toString);
            assertTrue(column.getAsJsonObject().get("reducedCost").isJsonNull(), column::toString);
        }
        Path relaxed = dir.resolve("p0033-relaxed.json");
        result = solve("--relax", "--output", relaxed.toString(), p0033);
        assertEquals(0, result.exitCode, result::toString);
        assertNear(2520.571739, json(relaxed).get("objective").getAsDouble(), 1e-6, "relaxation");
    }

    static Stream<Arguments> outcomes() {
        return Stream.of(
                // exit status, status in the JSON, arguments
                Arguments.of(0, "OPTIMAL", List.of("{dir}/feasible.mps")),
                Arguments.of(3, "INFEASIBLE", List.of("{dir}/infeasible.mps")),
                Arguments.of(3, "INFEASIBLE", List.of("--presolve", "{dir}/infeasible.mps")),
                Arguments.of(4, "UNBOUNDED", List.of("{dir}/unbounded.mps")),
                Arguments.of(5, "FEASIBLE", List.of("--no-presolve", "--iteration-limit", "1", "{dir}/feasible.mps")),
                // A limit of 0 is GLPK's it_lim 0: no iteration at all. The origin is feasible, so
                // without the presolver the starting basis is the point; with it, there is none.
                Arguments.of(5, "FEASIBLE", List.of("--no-presolve", "--iteration-limit", "0", "{dir}/feasible.mps")),
                Arguments.of(6, "NO_SOLUTION", List.of("--iteration-limit", "0", "{dir}/feasible.mps")),
                Arguments.of(6, "NO_SOLUTION", List.of("--no-presolve", "--iteration-limit", "0", "{dir}/unmet.mps")),
                Arguments.of(6, "NO_SOLUTION", List.of("--iteration-limit", "1", "{dir}/unmet.mps")),
                Arguments.of(6, "NO_SOLUTION", List.of("--time-limit", "0.001", "{samples}/lseu.mps")),
                // A MIP's limit holds with the presolver on too (it once ran p0201 to OPTIMAL).
                Arguments.of(6, "NO_SOLUTION", List.of("--iteration-limit", "50", "{samples}/p0201.mps")),
                Arguments.of(5, "FEASIBLE", List.of("--iteration-limit", "2000", "{samples}/p0201.mps")),
                Arguments.of(7, "UNDEFINED", List.of("--method", "interior", "{dir}/clash.mps")),
                Arguments.of(2, "ERROR", List.of("{dir}/malformed.mps")),
                Arguments.of(2, "ERROR", List.of("{dir}/lower-inf.mps")),
                Arguments.of(1, "ERROR", List.of("--method", "interior", "{dir}/glpk-failure.mps")));
    }

    @ParameterizedTest(name = "exit {0}: {1} {2}")
    @MethodSource("outcomes")
    void eachOutcomeHasItsExitStatus(int exit, String status, List<String> args) throws IOException {
        Path out = dir.resolve("outcome-" + exit + "-" + args.size() + ".json");
        List<String> command = new ArrayList<>(List.of("--output", out.toString()));
        for (String arg : args) command.add(arg.replace("{dir}", dir.toString()).replace("{samples}", SAMPLES.toString()));
        ChildJvm.Result result = solve(command.toArray(String[]::new));
        assertEquals(exit, result.exitCode, result::toString);
        JsonObject solution = json(out);
        assertEquals(status, solution.get("status").getAsString(), solution::toString);
        boolean point = status.equals("OPTIMAL") || status.equals("FEASIBLE");
        assertEquals(point, !solution.get("objective").isJsonNull(), solution::toString);
        assertEquals(status.equals("ERROR"), solution.has("error"), solution::toString);
        if (status.equals("ERROR")) {
            assertTrue(result.stderr.startsWith("kestrovan: "), result::toString);
            assertEquals(1, result.stderr.lines().count(), result::toString);
        } else {
            assertEquals("", result.stderr, result::toString);
        }
    }

    @Test
    void aMipStoppedByTimeWithAPointIsFeasible() throws IOException {
        // Whether p0201 has an integer point when its time runs out depends on the machine's
        // speed: the exit status must say what the JSON says.
        Path out = dir.resolve("p0201.json");
        ChildJvm.Result result = solve("--time-limit", "0.05", "--output", out.toString(), sample("p0201").toString());
        String status = json(out).get("status").getAsString();
        assertEquals(status.equals("FEASIBLE") ? 5 : status.equals("NO_SOLUTION") ? 6 : 0, result.exitCode,
                () -> status + "\n" + result);
    }

    @Test
    void csvHoldsWhatTheJsonHolds() throws IOException {
        String p0033 = sample("afiro").toString();
        Path csv = dir.resolve("afiro.csv");
        Path jsonFile = dir.resolve("afiro.json");
        assertEquals(0, solve("--output", csv.toString(), p0033).exitCode);
        assertEquals(0, solve("--output", jsonFile.toString(), p0033).exitCode);
        JsonObject expected = json(jsonFile);
        List<String> lines = Files.readAllLines(csv);
        assertEquals("type,name,value,marginal,lower,upper", lines.get(0));
        Map<String, String[]> byKey = new HashMap<>();
        for (String line : lines.subList(1, lines.size())) {
            String[] fields = line.split(",", -1);
            assertEquals(6, fields.length, line);
            byKey.put(fields[0].equals("column") || fields[0].equals("row") ? fields[0] + ":" + fields[1] : fields[0],
                    fields);
        }
        assertEquals("OPTIMAL", byKey.get("status")[1]);
        assertEquals("AFIRO", byKey.get("name")[1]);
        assertEquals(expected.get("objective").getAsDouble(), Double.parseDouble(byKey.get("objective")[2]));
        int columns = 0;
        for (JsonElement element : expected.getAsJsonArray("columns")) {
            JsonObject column = element.getAsJsonObject();
            String[] fields = byKey.get("column:" + column.get("name").getAsString());
            assertNotNull(fields, column::toString);
            assertEquals(column.get("value").getAsDouble(), Double.parseDouble(fields[2]));
            assertEquals(column.get("reducedCost").getAsDouble(), Double.parseDouble(fields[3]));
            assertEquals(column.get("upper").isJsonNull(), fields[5].isEmpty());
            columns++;
        }
        assertEquals(32, columns);
        for (JsonElement element : expected.getAsJsonArray("rows")) {
            JsonObject row = element.getAsJsonObject();
            String[] fields = byKey.get("row:" + row.get("name").getAsString());
            assertEquals(row.get("activity").getAsDouble(), Double.parseDouble(fields[2]));
            assertEquals(row.get("dual").getAsDouble(), Double.parseDouble(fields[3]));
        }
    }

    @Test
    void eightModelsOnTwoThreadsGiveWhatEachGivesAlone() throws IOException {
        Path models = Files.createDirectory(dir.resolve("eight"));
        for (String name : List.of("afiro", "brandy", "e226", "finnis", "p0033", "exmip1"))
            Files.copy(sample(name), models.resolve(name + ".mps"));
        Files.copy(dir.resolve("infeasible.mps"), models.resolve("infeasible.mps"));
        try (OutputStream out = new GZIPOutputStream(Files.newOutputStream(models.resolve("feasible.MPS.gz")))) {
            Files.copy(dir.resolve("feasible.mps"), out);
        }
        Path together = dir.resolve("together");
        ChildJvm.Result all = solve("--jobs", "2", "--output", together + "/", models.toString());
        assertEquals(3, all.exitCode, all::toString);
        // One line per model, in name order: the summary names the stem, status and objective.
        List<String> stems = List.of("afiro", "brandy", "e226", "exmip1", "feasible", "finnis", "infeasible", "p0033");
        List<String> lines = all.stdout.lines().toList();
        assertEquals(stems.size(), lines.size(), all::toString);
        for (int k = 0; k < stems.size(); k++) assertTrue(lines.get(k).startsWith(stems.get(k) + " "), lines.get(k));
        assertTrue(lines.get(0).matches("afiro +OPTIMAL +-464\\.7531429 +[0-9.]+ s"), lines.get(0));
        assertTrue(lines.get(6).matches("infeasible +INFEASIBLE +- +[0-9.]+ s"), lines.get(6));

        for (String stem : stems) {
            Path alone = dir.resolve("alone");
            String file = Files.list(models).filter(p -> p.getFileName().toString().startsWith(stem + "."))
                    .findFirst().orElseThrow().toString();
            solve("--jobs", "1", "--output", alone + "/", file);
            JsonObject one = json(alone.resolve(stem + ".json"));
            JsonObject many = json(together.resolve(stem + ".json"));
            one.remove("time");
            many.remove("time");
            assertEquals(one, many, stem);
        }
        // The e226 objective includes its constant, as glpsol reports it.
        assertNear(-25.86492907, json(together.resolve("e226.json")).get("objective").getAsDouble(), 1e-7, "e226");
    }

    @Test
    void severalModelsToStandardOutputAreOneJsonLineEach() {
        ChildJvm.Result result = solve("--output", "-", path("feasible.mps"), path("infeasible.mps"));
        assertEquals(3, result.exitCode, result::toString);
        List<String> lines = result.stdout.lines().toList();
        assertEquals(2, lines.size(), result::toString);
        assertEquals("feasible", JsonParser.parseString(lines.get(0)).getAsJsonObject().get("model").getAsString());
        assertEquals("INFEASIBLE", JsonParser.parseString(lines.get(1)).getAsJsonObject().get("status").getAsString());
    }

    static Stream<Arguments> refusals() {
        return Stream.of(
                Arguments.of("lower-inf.mps", "the model was refused: column X: lower bound +inf"),
                Arguments.of("crossed.mps", "the model was refused: column WIDTH: lower bound 5 above upper bound 3"),
                Arguments.of("row-inf.mps", "the model was refused: row LIMIT: upper bound -inf"),
                Arguments.of("fraction.mps",
                        "the model was refused: column COUNT: integer column with bound 2.5 that is not a whole number"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("refusals")
    void refusalsNameTheMpsRowOrColumn(String file, String message) throws IOException {
        Path out = dir.resolve("refused-" + file + ".json");
        ChildJvm.Result result = solve("--output", out.toString(), path(file));
        assertEquals(2, result.exitCode, result::toString);
        assertEquals("kestrovan: " + path(file) + ": " + message, result.stderr.strip(), result::toString);
        assertEquals(path(file) + ": " + message, json(out).get("error").getAsString());
    }

    @Test
    void defaultModeRefusalsNameTheMpsRowOrColumn() {
        ChildJvm.Result result = ChildJvm.runCommand(List.of(ChildJvm.javaExecutable(), "-jar", jar().toString(),
                path("row-inf.mps")), Map.of());
        assertEquals(2, result.exitCode, result::toString);
        assertEquals("kestrovan: " + path("row-inf.mps") + ": the model was refused: row LIMIT: upper bound -inf"
                + " (no activity can meet it)\n", result.stderr);
        assertEquals("", result.stdout);
    }

    static Stream<Arguments> badInput() {
        return Stream.of(
                // arguments, the start of the one line on standard error
                Arguments.of(List.of(), "kestrovan: no model file given"),
                Arguments.of(List.of("--verbose", "{dir}/feasible.mps"), "kestrovan: Unknown option: --verbose"),
                Arguments.of(List.of("--jobs", "0", "{dir}/feasible.mps"),
                        "kestrovan: Invalid value for option --jobs: models at once must be at least 1: 0 (see --help)"),
                Arguments.of(List.of("--jobs", "many", "{dir}/feasible.mps"), "kestrovan: Invalid value for option --jobs"),
                Arguments.of(List.of("--iteration-limit", "99999999999", "{dir}/feasible.mps"), "kestrovan: Invalid value"
                        + " for option --iteration-limit: 99999999999 is out of range (at most 2147483647) (see --help)"),
                // The limits' rules and words are the solver API's (Options), not the command line's own.
                Arguments.of(List.of("--iteration-limit", "-1", "{dir}/feasible.mps"), "kestrovan: Invalid value for"
                        + " option --iteration-limit: iteration limit must not be negative: -1 (see --help)"),
                Arguments.of(List.of("--time-limit", "-1", "{dir}/feasible.mps"),
                        "kestrovan: Invalid value for option --time-limit: time limit must be above 0 seconds: -1.0"),
                Arguments.of(List.of("--time-limit", "NaN", "{dir}/feasible.mps"),
                        "kestrovan: Invalid value for option --time-limit: time limit must be above 0 seconds: NaN"),
                Arguments.of(List.of("--gap", "-0.5", "{dir}/feasible.mps"),
                        "kestrovan: Invalid value for option --gap: MIP gap must be finite and at least 0: -0.5"),
                Arguments.of(List.of("--method", "fast", "{dir}/feasible.mps"), "kestrovan: bad --method value 'fast'"),
                Arguments.of(List.of("--format", "xml", "--output", "-", "{dir}/feasible.mps"), "kestrovan: bad --format"),
                Arguments.of(List.of("--output", "{dir}/out.txt", "{dir}/feasible.mps"), "kestrovan: --output {dir}/out.txt:"),
                Arguments.of(List.of("--output", "{dir}/one.json", "{dir}/feasible.mps", "{dir}/unmet.mps"),
                        "kestrovan: --output {dir}/one.json is one file for 2 models"),
                Arguments.of(List.of("--output", "{dir}/clash/", "{dir}/feasible.mps", "{dir}/no-models/../feasible.mps"),
                        "kestrovan: several models share the result name feasible"),
                Arguments.of(List.of("{dir}/no-models"),
                        "kestrovan: {dir}/no-models: no model files in the folder (.mps, .lp or .mod, with .gz or without)"),
                Arguments.of(List.of("{dir}/missing.mps"), "kestrovan: {dir}/missing.mps: no such file"),
                Arguments.of(List.of("{dir}/empty.mps"), "kestrovan: {dir}/empty.mps: the file holds no model"),
                Arguments.of(List.of("{dir}/malformed.mps"), "kestrovan: {dir}/malformed.mps:6: not a number: '1,5'"),
                Arguments.of(List.of("{dir}/control.mps"), "kestrovan: {dir}/control.mps:1: control character 0x01"),
                Arguments.of(List.of("{dir}/binary.mps"), "kestrovan: {dir}/binary.mps:1: control character"),
                Arguments.of(List.of("{dir}/zeros.mps.gz"), "kestrovan: {dir}/zeros.mps.gz:1: control character 0x00"),
                Arguments.of(List.of("{dir}/broken.mps.gz"), "kestrovan: {dir}/broken.mps.gz"),
                Arguments.of(List.of("{dir}/long-line.mps"), "kestrovan: {dir}/long-line.mps:3: line longer than 1 MiB"));
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource("badInput")
    void badInputGetsOneLineAndStatusTwo(List<String> args, String message) {
        List<String> resolved = new ArrayList<>();
        for (String arg : args) resolved.add(arg.replace("{dir}", dir.toString()));
        ChildJvm.Result result = solve(resolved.toArray(String[]::new));
        assertEquals(2, result.exitCode, result::toString);
        assertEquals("", result.stdout, result::toString);
        assertTrue(result.stderr.startsWith(message.replace("{dir}", dir.toString())), result::toString);
        assertEquals(1, result.stderr.lines().count(), result::toString);
        assertTrue(result.stderr.length() < 400, result::toString);
        assertFalse(result.stderr.contains("Exception"), result::toString);
        assertFalse(result.stderr.contains("\tat "), result::toString);
    }

    @Test
    void helpNamesEveryExitStatus() {
        ChildJvm.Result result = solve("--help");
        assertEquals(0, result.exitCode, result::toString);
        assertTrue(result.stdout.startsWith("Usage: java -jar kestrovan.jar solve [OPTIONS] FILE|DIR..."));
        for (String line : List.of("  0  every model optimal", "  1  failure", "  2  bad usage", "  3  infeasible",
                "  4  unbounded", "  5  stopped by a limit with a feasible point", "  6  stopped by a limit without",
                "  7  GLPK could not decide", "--[no-]presolve", "--jobs N", "--relax", "--gap G", "--time-limit"))
            assertTrue(result.stdout.contains(line), line);
    }

    /** Standard output to a full disk or a closed pipe, a result folder that cannot be made. */
    @Test
    void outputThatCannotBeWrittenIsSaidAndExitsOne() throws Exception {
        String example = ChildJvm.sourceDir().resolve("examples/feed-mix.mps").toString();
        List<List<String>> commands = List.of(solveCommand(List.of(example)),
                solveCommand(List.of("--output", "-", example)),
                List.of(ChildJvm.javaExecutable(), "-jar", jar().toString(), example));
        for (List<String> command : commands) {
            ProcessBuilder full = new ProcessBuilder(command).redirectOutput(new java.io.File("/dev/full"));
            Process process = full.start();
            String err = new String(process.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);
            assertTrue(process.waitFor(120, TimeUnit.SECONDS));
            assertEquals(1, process.exitValue(), command + "\n" + err);
            assertEquals("kestrovan: cannot write to standard output: the output is incomplete\n", err, command::toString);

            // A reader that stops reading at once: the run ends quietly, as for SIGPIPE.
            Process piped = new ProcessBuilder(command).start();
            piped.getInputStream().close();
            String pipedErr = new String(piped.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);
            assertTrue(piped.waitFor(120, TimeUnit.SECONDS));
            assertEquals(141, piped.exitValue(), command + "\n" + pipedErr);
            assertEquals("", pipedErr, command::toString);
        }

        // A folder under a plain file cannot be made.
        write("plain-file", "x");
        ChildJvm.Result result = solve("--output", path("plain-file") + "/results/", example);
        assertEquals(1, result.exitCode, result::toString);
        assertTrue(result.stderr.startsWith("kestrovan: cannot create the folder " + path("plain-file") + "/results/"),
                result::toString);
        assertEquals(1, result.stderr.lines().count(), result::toString);
        // A result file whose name is taken by a folder: the other results are written.
        Path results = Files.createDirectories(dir.resolve("taken"));
        Files.createDirectory(results.resolve("feasible.json"));
        result = solve("--output", results + "/", path("feasible.mps"), example);
        assertEquals(1, result.exitCode, result::toString);
        assertTrue(result.stderr.startsWith("kestrovan: feasible: result not written to " + results.resolve("feasible.json")
                + ": "), result::toString);
        assertTrue(result.stdout.lines().anyMatch(l -> l.startsWith("feasible ") && l.contains("  not written: ")),
                result::toString);
        assertEquals("OPTIMAL", json(results.resolve("feed-mix.json")).get("status").getAsString());
        try (Stream<Path> left = Files.list(results)) {
            assertEquals(List.of("feasible.json", "feed-mix.json"),
                    left.map(p -> p.getFileName().toString()).sorted().toList(), "temporary files left behind");
        }
    }
}
