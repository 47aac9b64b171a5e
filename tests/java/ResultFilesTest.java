// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.time.Duration;
import java.time.Instant;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

import com.google.gson.JsonObject;
import com.google.gson.JsonParser;

/**
 * The solve mode's result files when things go wrong around them: a signal in the middle of a
 * large write, a full disk, a read-only folder, and the temporary files a killed run left behind.
 * Each run is a child JVM (java -jar kestrovan.jar solve) under a deadline.
 */
class ResultFilesTest {

    private static final long DEADLINE_SECONDS = 180;
    private static final Set<PosixFilePermission> OPEN = PosixFilePermissions.fromString("rwxr-xr-x");
    /** Columns of the large model: its JSON result is about 27 MB. */
    private static final int LARGE_COLUMNS = 250_000;

    @TempDir
    static Path dir;

    @BeforeAll
    static void writeModels() throws IOException {
        // Columns without rows: read and solved at once, then a long write.
        try (Writer out = Files.newBufferedWriter(dir.resolve("large.mps"), StandardCharsets.US_ASCII)) {
            out.write("NAME LARGE\nROWS\n N OBJ\nCOLUMNS\n");
            for (int j = 0; j < LARGE_COLUMNS; j++) out.write(" C" + j + " OBJ " + (1 + j % 7) + "\n");
            out.write("ENDATA\n");
        }
        // A JSON result of about 220 KB: more than the 100 KB file system of the full-disk test holds.
        for (int k = 1; k <= 3; k++) writeModel(dir.resolve("wide" + k + ".mps"), 2_000);
        Files.writeString(dir.resolve("small.mps"), "NAME SMALL\nROWS\n N OBJ\n G R\nCOLUMNS\n X OBJ 1 R 1\n"
                + " Y OBJ 2 R 1\nRHS\n RHS R 1\nENDATA\n");
    }

    // Minimise the sum of c_j x_j with c_j from 1 to 7 under one row: the sum of the x_j at least 1.
    private static void writeModel(Path file, int columns) throws IOException {
        try (Writer out = Files.newBufferedWriter(file, StandardCharsets.US_ASCII)) {
            out.write("NAME WIDE\nROWS\n N OBJ\n G R\nCOLUMNS\n");
            for (int j = 0; j < columns; j++) out.write(" C" + j + " OBJ " + (1 + j % 7) + " R 1\n");
            out.write("RHS\n RHS R 1\nENDATA\n");
        }
    }

    private static boolean isRoot() {
        return "root".equals(System.getProperty("user.name"));
    }

    /** Starts the solve mode with its output in files (a full pipe cannot hold it up). */
    private static Process start(Path logs, List<String> args) throws IOException {
        Files.createDirectories(logs);
        return new ProcessBuilder(SolveCommandTest.solveCommand(args)).redirectOutput(logs.resolve("out").toFile())
                .redirectError(logs.resolve("err").toFile()).start();
    }

    private static int finish(Process process, Path logs) throws Exception {
        if (!process.waitFor(DEADLINE_SECONDS, TimeUnit.SECONDS)) {
            process.destroyForcibly().waitFor(30, TimeUnit.SECONDS);
            fail("the solve mode did not finish in " + DEADLINE_SECONDS + " s: "
                    + Files.readString(logs.resolve("err")));
        }
        return process.exitValue();
    }

    private static void signal(Process process, String name) throws Exception {
        Process kill = new ProcessBuilder("kill", "-" + name, Long.toString(process.pid())).inheritIO().start();
        assertTrue(kill.waitFor(30, TimeUnit.SECONDS), "kill did not finish");
    }

    private static TreeSet<String> names(Path folder) throws IOException {
        try (Stream<Path> entries = Files.list(folder)) {
            return entries.map(p -> p.getFileName().toString()).collect(TreeSet::new, TreeSet::add, TreeSet::addAll);
        }
    }

    /**
     * SIGTERM (and SIGINT) at several moments of a 27 MB write: at fractions of the time the write
     * took in a run without a signal, counted from when the temporary file appears, and at a fixed
     * time after the start. Whenever the signal lands, the folder holds no temporary file
     * afterwards, and the result is absent, the old one, or whole; a run the signal stopped exits
     * with 128 plus the signal's number.
     */
    @Test
    void aSignalDuringALargeWriteLeavesNoTemporaryFile() throws Exception {
        record Moment(String signal, boolean onTemporaryFile, double delay, boolean oldResult) {
        }
        List<Moment> moments = List.of(new Moment(null, true, 0, false), new Moment("TERM", true, 0, false),
                new Moment("TERM", true, 0.3, true), new Moment("TERM", true, 0.6, false),
                new Moment("TERM", true, 0.9, true), new Moment("INT", true, 0.5, false),
                new Moment("TERM", false, 1.0, true));
        Map<String, Integer> outcomes = new TreeMap<>();
        long writeNanos = 0;
        int stopped = 0;
        for (int k = 0; k < moments.size(); k++) {
            Moment moment = moments.get(k);
            Path results = Files.createDirectories(dir.resolve("signal-" + k));
            Path result = results.resolve("large.json");
            if (moment.oldResult) Files.writeString(result, "old result");
            Path logs = dir.resolve("signal-logs-" + k);
            Process process = start(logs, List.of("--output", results + "/", dir.resolve("large.mps").toString()));
            long startedAt = System.nanoTime();
            long appearedAt = startedAt;
            if (moment.onTemporaryFile) {
                while (process.isAlive() && names(results).stream().noneMatch(n -> n.endsWith(".tmp"))) {
                    if (System.nanoTime() - startedAt > TimeUnit.SECONDS.toNanos(DEADLINE_SECONDS)) break;
                    Thread.sleep(2);
                }
                appearedAt = System.nanoTime();
            }
            if (moment.signal == null) {
                // The run without a signal: how long the write takes here.
                assertEquals(0, finish(process, logs));
                writeNanos = System.nanoTime() - appearedAt;
                assertEquals("OPTIMAL", SolveCommandTest.json(result).get("status").getAsString());
                continue;
            }
            long delay = moment.onTemporaryFile ? (long) (moment.delay * writeNanos) : TimeUnit.SECONDS.toNanos(1);
            TimeUnit.NANOSECONDS.sleep(delay);
            if (process.isAlive()) signal(process, moment.signal);
            int exit = finish(process, logs);
            String what = moment + ": exit " + exit + ", " + Files.readString(logs.resolve("err"));

            TreeSet<String> left = names(results);
            left.remove("large.json");
            assertEquals(new TreeSet<>(), left, what);
            String outcome;
            if (!Files.exists(result)) {
                assertFalse(moment.oldResult, "the old result is gone: " + what);
                outcome = "absent";
            } else if (Files.size(result) == "old result".length()) {
                assertEquals("old result", Files.readString(result), what);
                outcome = "old";
            } else {
                JsonObject json = JsonParser.parseString(Files.readString(result)).getAsJsonObject();
                assertEquals("OPTIMAL", json.get("status").getAsString(), what);
                assertEquals(LARGE_COLUMNS, json.getAsJsonArray("columns").size(), what);
                outcome = "whole";
            }
            int signalExit = 128 + (moment.signal.equals("TERM") ? 15 : 2);
            if (exit == signalExit) {
                stopped++;
            } else {
                // The run ended before the signal came, or ended normally while the JVM stopped.
                assertEquals(0, exit, what);
                assertEquals("whole", outcome, what);
            }
            outcomes.merge(outcome + (exit == 0 ? " (finished)" : " (stopped)"), 1, Integer::sum);
        }
        System.out.println("outcomes of " + (moments.size() - 1) + " signals, the write taking "
                + TimeUnit.NANOSECONDS.toMillis(writeNanos) + " ms: " + outcomes);
        // A signal sent as the temporary file appears finds the run in its write.
        assertTrue(stopped > 0, outcomes::toString);
    }

    /**
     * SIGTERM while convert writes a large model (about 5 MB of LP, through GLPK's writer, plain and
     * gzip-compressed, and MPS): as for results, the folder holds no temporary file afterwards, and
     * the output is absent or whole. The signal is sent as the temporary folder appears (GLPK has not
     * opened its file yet: it builds its problem first) and at fractions of the time a whole run
     * without a signal took, counted from then.
     */
    @Test
    void aSignalDuringALargeConversionLeavesNoTemporaryFile() throws Exception {
        Path model = dir.resolve("large.mps");
        int stopped = 0;
        List<String> outcomes = new ArrayList<>();
        for (String extension : List.of(".lp", ".lp.gz", ".mps")) {
            Path reference = Files.createDirectories(dir.resolve("convert-reference" + extension.replace('.', '-')));
            long startedAt = System.nanoTime();
            ChildJvm.Result whole = ModelFormatCommandTest.kestrovan("convert", model.toString(),
                    reference.resolve("large" + extension).toString());
            assertEquals(0, whole.exitCode, whole::toString);
            long runNanos = System.nanoTime() - startedAt;
            byte[] expected = unzipped(reference.resolve("large" + extension));
            for (double fraction : new double[] {0, 0.15, 0.3}) {
                Path out = Files.createDirectories(dir.resolve("convert" + extension.replace('.', '-') + "-" + fraction));
                Path logs = dir.resolve("convert-logs" + extension.replace('.', '-') + "-" + fraction);
                Files.createDirectories(logs);
                Process process = new ProcessBuilder(ChildJvm.javaExecutable(), "-jar",
                        ChildJvm.buildDir().resolve("kestrovan.jar").toString(), "convert", model.toString(),
                        out.resolve("large" + extension).toString())
                        .redirectOutput(logs.resolve("out").toFile()).redirectError(logs.resolve("err").toFile()).start();
                long begun = System.nanoTime();
                while (process.isAlive() && names(out).stream().noneMatch(n -> n.contains(".tmp"))) {
                    if (System.nanoTime() - begun > TimeUnit.SECONDS.toNanos(DEADLINE_SECONDS)) break;
                    Thread.sleep(1);
                }
                TimeUnit.NANOSECONDS.sleep((long) (fraction * runNanos));
                if (process.isAlive()) signal(process, "TERM");
                int exit = finish(process, logs);
                String what = extension + " at " + fraction + ": exit " + exit + ", " + Files.readString(logs.resolve("err"));
                TreeSet<String> left = names(out);
                left.remove("large" + extension);
                assertEquals(new TreeSet<>(), left, what);
                Path written = out.resolve("large" + extension);
                if (Files.exists(written)) assertArrayEquals(expected, unzipped(written), what);
                if (exit == 143) stopped++;
                else assertEquals(0, exit, what);
                outcomes.add(extension + " at " + fraction + ": " + (exit == 143 ? "stopped" : "finished") + ", "
                        + (Files.exists(written) ? "whole" : "absent"));
            }
        }
        System.out.println("conversions signalled: " + outcomes);
        assertTrue(stopped > 0, outcomes::toString);
    }

    private static byte[] unzipped(Path file) throws IOException {
        if (!file.toString().endsWith(".gz")) return Files.readAllBytes(file);
        try (java.io.InputStream in = new java.util.zip.GZIPInputStream(Files.newInputStream(file))) {
            return in.readAllBytes();
        }
    }

    /**
     * A file system of 100 KB: the three wide models' results do not fit, the small one's does.
     * Each result that is not written gets its own line on standard error with the model and the
     * reason, and its summary line says so; nothing temporary is left; exit status 1.
     */
    @Test
    void aFullDiskNamesEveryResultNotWritten() throws Exception {
        withTmpfs("size=100k", mount -> {
            List<String> args = new ArrayList<>(List.of("--jobs", "2", "--output", mount + "/"));
            for (String stem : List.of("wide1", "small", "wide2", "wide3"))
                args.add(dir.resolve(stem + ".mps").toString());
            ChildJvm.Result result = ChildJvm.runCommand(SolveCommandTest.solveCommand(args), Map.of());
            assertEquals(1, result.exitCode, result::toString);
            // The small result fits unless a wide one's temporary file fills the disk at that moment.
            boolean smallWritten = Files.exists(mount.resolve("small.json"));
            List<String> summary = result.stdout.lines().toList();
            assertEquals(4, summary.size(), result::toString);
            for (String line : summary) {
                boolean written = line.startsWith("small") && smallWritten;
                assertTrue(line.contains(" OPTIMAL "), line);
                assertEquals(!written, line.endsWith("  not written: no space left on device"), line);
            }
            List<String> stems = smallWritten ? List.of("wide1", "wide2", "wide3")
                    : List.of("wide1", "small", "wide2", "wide3");
            for (String stem : stems)
                assertTrue(result.stderr.contains("kestrovan: " + stem + ": result not written to " + mount.resolve(stem
                        + ".json") + ": no space left on device\n"), result::toString);
            assertEquals(stems.size(),
                    result.stderr.lines().filter(l -> l.contains(": result not written to ")).count(),
                    result::toString);
            assertTrue(result.stderr.endsWith("kestrovan: " + stems.size() + " of 4 results were not written\n"),
                    result::toString);
            assertEquals(smallWritten ? new TreeSet<>(List.of("small.json")) : new TreeSet<>(), names(mount),
                    result::toString);
            if (smallWritten)
                assertEquals("OPTIMAL", SolveCommandTest.json(mount.resolve("small.json")).get("status").getAsString());
        });
    }

    /**
     * A read-only folder is said to be read-only: a read-only file system (a tmpfs mounted so), and
     * a folder without write permission (as another user where the test runs as root, since root
     * may write anywhere).
     */
    @Test
    void aReadOnlyFolderIsSaidToBeReadOnly() throws Exception {
        String model = dir.resolve("small.mps").toString();
        withTmpfs("size=1m,ro", mount -> {
            ChildJvm.Result folder = SolveCommandTest.solve("--output", mount + "/", model);
            assertEquals(1, folder.exitCode, folder::toString);
            assertEquals("kestrovan: cannot write into the folder " + mount + "/: the folder is on a read-only file"
                    + " system\n", folder.stderr);
            ChildJvm.Result file = SolveCommandTest.solve("--output", mount.resolve("small.json").toString(), model);
            assertEquals(1, file.exitCode, file::toString);
            assertEquals("kestrovan: small: result not written to " + mount.resolve("small.json")
                    + ": the folder is on a read-only file system\n", file.stderr);
        });

        Path locked = Files.createDirectories(dir.resolve("locked"));
        List<String> command = new ArrayList<>();
        if (isRoot()) {
            // The temporary folder is open to the other user; the jar and the model are readable.
            for (Path p = locked; p.startsWith(dir); p = p.getParent()) Files.setPosixFilePermissions(p, OPEN);
            command.addAll(List.of("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"));
        }
        Files.setPosixFilePermissions(locked, PosixFilePermissions.fromString("r-xr-xr-x"));
        try {
            for (String output : List.of(locked + "/", locked.resolve("small.json").toString())) {
                List<String> run = new ArrayList<>(command);
                run.addAll(SolveCommandTest.solveCommand(List.of("--output", output, model)));
                ChildJvm.Result result = ChildJvm.runCommand(run, Map.of());
                assertEquals(1, result.exitCode, result::toString);
                assertTrue(result.stderr.endsWith(": the folder is read-only for this user (no write permission)\n"),
                        result::toString);
                assertEquals(1, result.stderr.lines().count(), result::toString);
            }
        } finally {
            Files.setPosixFilePermissions(locked, OPEN);
        }
        assertEquals(new TreeSet<>(), names(locked));
    }

    /**
     * The temporary files a killed run left behind: a run removes those of its own naming whose
     * process no longer runs on this machine, and keeps every other file.
     */
    @Test
    void staleTemporaryFilesOfEndedProcessesAreRemoved() throws Exception {
        String host = Files.readString(Paths.get("/proc/sys/kernel/hostname")).strip()
                .replaceAll("[^A-Za-z0-9.-]", "_");
        Process ended = new ProcessBuilder("true").start();
        assertTrue(ended.waitFor(30, TimeUnit.SECONDS));
        long dead = ended.pid();
        Process sleeper = new ProcessBuilder("sleep", "600").start();
        try {
            long live = sleeper.pid();
            long liveStart = startTicks(live);
            assertTrue(ProcessHandle.of(dead).isEmpty(), "the ended process's id was used again at once");
            Instant longAgo = Instant.now().minus(Duration.ofHours(2));
            record Left(String name, boolean removed, Instant modified, boolean otherUser) {
            }
            List<Left> files = new ArrayList<>(List.of(
                    new Left(".a.json." + dead + "+123-1f@" + host + ".tmp", true, null, false),
                    new Left(".b.json." + dead + "-2e@" + host + ".tmp", true, null, false),
                    new Left(".c.csv." + live + "+" + liveStart + "-3d@" + host + ".tmp", false, null, false),
                    new Left(".d.json." + live + "-4c@" + host + ".tmp", false, null, false),
                    // The id runs, but a process started at another time has it now.
                    new Left(".e.json." + live + "+" + (liveStart + 1) + "-5b@" + host + ".tmp", true, null, false),
                    new Left(".f.json." + dead + "+123-6a@other-" + host + ".tmp", false, null, false),
                    // Named as earlier versions did, without the machine: only when unchanged for an hour.
                    new Left(".g.json." + dead + "-7f0e.tmp", true, longAgo, false),
                    new Left(".h.json." + dead + "-8e.tmp", false, null, false),
                    new Left(".i.json." + live + "-9d.tmp", false, longAgo, false),
                    // Not of our naming.
                    new Left(".notes.txt." + dead + "-ab.tmp", false, longAgo, false),
                    new Left(".j.json." + dead + "-cd.tmp.bak", false, longAgo, false),
                    new Left("k.json." + dead + "-ef@" + host + ".tmp", false, longAgo, false),
                    new Left(".l.json." + dead + "-xy@" + host + ".tmp", false, longAgo, false),
                    new Left("m.json", false, null, false)));
            if (isRoot()) files.add(new Left(".n.json." + dead + "+123-1a@" + host + ".tmp", false, longAgo, true));
            Path results = Files.createDirectories(dir.resolve("stale"));
            for (Left file : files) {
                Path path = Files.writeString(results.resolve(file.name), "partial");
                if (file.modified != null) Files.setLastModifiedTime(path, FileTime.from(file.modified));
                if (file.otherUser) Files.setAttribute(path, "unix:uid", 65534);
            }
            // A folder named like a temporary file is not one.
            Files.createDirectory(results.resolve(".o.json." + dead + "+1-2@" + host + ".tmp"));
            // The private folders of writers that open their file by name (GLPK's): gone with
            // their file where the process has ended, kept where it runs.
            Path endedWriter = Files.createDirectory(results.resolve(".p.lp." + dead + "+123-3c@" + host + ".tmpdir"));
            Files.writeString(endedWriter.resolve("p.lp"), "partial");
            String running = ".q.lp." + live + "+" + liveStart + "-4d@" + host + ".tmpdir";
            Files.writeString(Files.createDirectory(results.resolve(running)).resolve("q.lp"), "partial");

            ChildJvm.Result result =
                    SolveCommandTest.solve("--output", results + "/", dir.resolve("small.mps").toString());
            assertEquals(0, result.exitCode, result::toString);
            TreeSet<String> expected =
                    new TreeSet<>(List.of("small.json", ".o.json." + dead + "+1-2@" + host + ".tmp", running));
            for (Left file : files) if (!file.removed) expected.add(file.name);
            assertEquals(expected, names(results));
        } finally {
            sleeper.destroyForcibly().waitFor(30, TimeUnit.SECONDS);
        }
    }

    /**
     * Result names near the file system's limit of 255 bytes, in one-byte and two-byte characters:
     * the temporary name is shortened to fit, on a character's boundary.
     */
    @Test
    void aResultNameNearTheLimitIsWritten() throws Exception {
        List<String> stems = new ArrayList<>(List.of("m".repeat(240)));
        // File names beyond ASCII need a UTF-8 locale (under LANG=C the JVM cannot make them).
        if ("UTF-8".equals(System.getProperty("sun.jnu.encoding"))) stems.add("\u00e9".repeat(120));
        else System.out.println("the name in two-byte characters is left out: file names are not UTF-8 here");
        for (String stem : stems) {
            Path model = Files.copy(dir.resolve("small.mps"), dir.resolve(stem + ".mps"));
            Path results = Files.createDirectories(dir.resolve("long-names-" + stem.length()));
            ChildJvm.Result result = SolveCommandTest.solve("--output", results + "/", model.toString());
            assertEquals(0, result.exitCode, result::toString);
            assertEquals(new TreeSet<>(List.of(stem + ".json")), names(results));
        }
    }

    private static long startTicks(long pid) throws IOException {
        String stat = Files.readString(Paths.get("/proc/" + pid + "/stat"));
        return Long.parseLong(stat.substring(stat.lastIndexOf(')') + 2).split(" ")[19]);
    }

    interface MountedTest {
        void run(Path mount) throws Exception;
    }

    /**
     * Mounts a tmpfs with the options in a fresh temporary folder, runs the test on it, and
     * unmounts it whatever happens. Skipped where the test may not mount (not root, or a
     * container without the right to).
     */
    private static void withTmpfs(String options, MountedTest test) throws Exception {
        assumeTrue(isRoot(), "mounting a tmpfs needs root; this test runs as " + System.getProperty("user.name"));
        Path mount = Files.createTempDirectory("kestrovan-tmpfs");
        try {
            Path log = Files.createTempFile("kestrovan-mount", ".log");
            Process mounting = new ProcessBuilder("mount", "-t", "tmpfs", "-o", options, "tmpfs", mount.toString())
                    .redirectErrorStream(true).redirectOutput(log.toFile()).start();
            boolean finished = mounting.waitFor(60, TimeUnit.SECONDS);
            String said = Files.readString(log).strip();
            Files.delete(log);
            if (!finished) mounting.destroyForcibly();
            assertTrue(finished, "mount did not finish in 60 s");
            assumeTrue(mounting.exitValue() == 0, "cannot mount a tmpfs here: " + said);
            try {
                test.run(mount);
            } finally {
                Process unmounting = new ProcessBuilder("umount", mount.toString()).inheritIO().start();
                if (!unmounting.waitFor(60, TimeUnit.SECONDS) || unmounting.exitValue() != 0) {
                    new ProcessBuilder("umount", "--lazy", mount.toString()).inheritIO().start().waitFor(60,
                            TimeUnit.SECONDS);
                }
            }
        } finally {
            Files.deleteIfExists(mount);
        }
    }
}
