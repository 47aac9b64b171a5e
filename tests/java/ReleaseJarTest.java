// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CyclicBarrier;
import java.util.stream.Stream;
import java.util.zip.CRC32;
import java.util.zip.ZipFile;

import javax.tools.ToolProvider;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

import org.kestrovan.InstalledLayout;
import org.kestrovan.Solver;

/**
 * The release jar as a user's program meets it: the example program on the class path and on the
 * module path with that jar alone (no LD_LIBRARY_PATH, java.library.path an empty folder), two
 * class loaders in one JVM, two JVMs at once on an empty cache, a cut-short file in the cache, a
 * cache folder that cannot be written, and the error when nothing works.
 */
class ReleaseJarTest {

    static final String OPTIMUM = "OPTIMAL 13.00: bread 2.00, milk 3.00\n";
    static final String SOLVER_LIBRARY = System.mapLibraryName("kestrovan_solver");

    @TempDir
    static Path work;
    static Path jar, classes, moduleClasses, emptyFolder;

    /** Child JVM: two class loaders, each with the release jar, each solving on its own thread. */
    public static final class TwoLoaders {
        public static void main(String[] args) throws Exception {
            URL url = Paths.get(args[0]).toUri().toURL();
            CyclicBarrier start = new CyclicBarrier(2);
            List<CompletableFuture<String>> solves = new ArrayList<>();
            List<Class<?>> solvers = new ArrayList<>();
            for (int k = 0; k < 2; k++) {
                ClassLoader loader = new URLClassLoader(new URL[] {url}, ClassLoader.getPlatformClassLoader());
                solvers.add(Class.forName("org.kestrovan.Solver", false, loader));
                solves.add(CompletableFuture.supplyAsync(() -> {
                    try {
                        start.await();
                        return solve(loader);
                    } catch (Exception e) {
                        throw new IllegalStateException(e);
                    }
                }, runnable -> new Thread(runnable).start()));
            }
            if (solvers.get(0) == solvers.get(1)) throw new AssertionError("one Solver class for two loaders");
            for (CompletableFuture<String> solve : solves) System.out.print(solve.get());
        }

        // min x + y subject to x + 2y >= 2, x, y >= 0: objective 1 at (0, 1).
        static String solve(ClassLoader loader) throws Exception {
            Class<?> model = Class.forName("org.kestrovan.Model", true, loader);
            Object m = model.getConstructor().newInstance();
            Method addColumn = model.getMethod("addColumn", double.class, double.class, double.class);
            int x = (int) addColumn.invoke(m, 0.0, Double.POSITIVE_INFINITY, 1.0);
            int y = (int) addColumn.invoke(m, 0.0, Double.POSITIVE_INFINITY, 1.0);
            int row = (int) model.getMethod("addRow", double.class, double.class).invoke(m, 2.0, Double.POSITIVE_INFINITY);
            Method set = model.getMethod("set", int.class, int.class, double.class);
            set.invoke(m, row, x, 1.0);
            set.invoke(m, row, y, 2.0);
            Object solution = Class.forName("org.kestrovan.Solver", true, loader).getMethod("solve", model).invoke(null, m);
            return solution.getClass().getMethod("status").invoke(solution) + " "
                    + solution.getClass().getMethod("objective").invoke(solution) + "\n";
        }
    }

    @BeforeAll
    static void compileTheExample() throws IOException {
        jar = Paths.get(System.getenv("KESTROVAN_TEST_RELEASE_JAR"));
        Path example = ChildJvm.sourceDir().resolve("examples/maven/src/main/java/example/Diet.java");
        emptyFolder = Files.createDirectories(work.resolve("empty"));
        classes = work.resolve("classes");
        javac("-d", classes.toString(), "-cp", jar.toString(), example.toString());
        Path moduleSources = Files.createDirectories(work.resolve("module-sources/example"));
        Files.writeString(moduleSources.getParent().resolve("module-info.java"),
                "module example { requires org.kestrovan; }\n");
        Files.copy(example, moduleSources.resolve("Diet.java"));
        moduleClasses = work.resolve("module-classes");
        javac("-d", moduleClasses.toString(), "--module-path", jar.toString(),
                moduleSources.getParent().resolve("module-info.java").toString(), moduleSources.resolve("Diet.java").toString());
    }

    static int javac(String... args) {
        return ToolProvider.getSystemJavaCompiler().run(null, null, null, args);
    }

    // A JVM with no LD_LIBRARY_PATH and java.library.path an empty folder.
    static List<String> java(Path cache, String... args) {
        List<String> command = new ArrayList<>(List.of("env", "-u", "LD_LIBRARY_PATH", ChildJvm.javaExecutable(),
                "-Xcheck:jni", "-XX:+DisplayVMOutputToStderr", "-Djava.library.path=" + emptyFolder,
                "-Dkestrovan.cache.dir=" + cache));
        command.addAll(Arrays.asList(args));
        return command;
    }

    // As java(), with env's arguments first (-u NAME, -C FOLDER, NAME=VALUE) and no cache folder named.
    static List<String> javaIn(List<String> env, String... args) {
        List<String> command = new ArrayList<>(List.of("env", "-u", "LD_LIBRARY_PATH", "-u", "KESTROVAN_CACHE_DIR"));
        command.addAll(env);
        command.addAll(List.of(ChildJvm.javaExecutable(), "-Xcheck:jni", "-XX:+DisplayVMOutputToStderr",
                "-Djava.library.path=" + emptyFolder));
        command.addAll(Arrays.asList(args));
        return command;
    }

    static ChildJvm.Result run(List<String> command) {
        return ChildJvm.runCommand(command, Map.of());
    }

    static List<String> diet(Path cache, String... jvmArgs) {
        List<String> command = java(cache, jvmArgs);
        command.addAll(List.of("-cp", jar + ":" + classes, "example.Diet"));
        return command;
    }

    static void assertSolved(ChildJvm.Result r) {
        assertEquals(0, r.exitCode, r::toString);
        assertEquals(OPTIMUM, r.stdout, r::toString);
        assertTrue(r.stderr.isEmpty(), r::toString);
    }

    // The bundled solver library of this platform: its path in the jar and its bytes.
    static String entry() {
        return "linux-" + ("amd64".equals(System.getProperty("os.arch")) ? "x86_64" : System.getProperty("os.arch"))
                + "/" + SOLVER_LIBRARY;
    }

    static byte[] bundled() throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile()); InputStream in = zip.getInputStream(
                zip.getEntry("org/kestrovan/natives/" + entry()))) {
            return in.readAllBytes();
        }
    }

    static Path cached(Path cache) throws Exception {
        String hash = hex(MessageDigest.getInstance("SHA-256").digest(bundled()));
        return cache.resolve(hash.substring(0, 32)).resolve(SOLVER_LIBRARY);
    }

    static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder();
        for (byte b : bytes) text.append(String.format("%02x", b));
        return text.toString();
    }

    @Test
    void onTheClassPathTheJarAloneSolvesFromItsBundledCopy() throws Exception {
        Path cache = work.resolve("cache-classpath");
        assertSolved(run(diet(cache)));
        assertArrayEquals(bundled(), Files.readAllBytes(cached(cache)));
        // Warm: the copy in the cache is used as it is.
        long modified = Files.getLastModifiedTime(cached(cache)).toMillis();
        assertSolved(run(diet(cache)));
        assertEquals(modified, Files.getLastModifiedTime(cached(cache)).toMillis());
    }

    @Test
    void onTheModulePathTheJarIsTheModuleOrgKestrovan() throws Exception {
        Path cache = work.resolve("cache-module");
        List<String> command = java(cache, "--module-path", jar + ":" + moduleClasses, "-m", "example/example.Diet");
        assertSolved(run(command));
        assertTrue(Files.isRegularFile(cached(cache)));
    }

    @Test
    void theModuleExportsTheApiAlone() throws IOException {
        Path sources = Files.createDirectories(work.resolve("reaching-in/reach"));
        Files.writeString(sources.getParent().resolve("module-info.java"), "module reach { requires org.kestrovan; }\n");
        // The internals and the file formats alike are the module's own.
        for (String reach : List.of("org.kestrovan.internal.NativeLibrary.platform()",
                "org.kestrovan.formats.GlpkFormats.class", "org.kestrovan.internal.ApiAccess.api()")) {
            Files.writeString(sources.resolve("Reach.java"), "package reach; class Reach { Object o = " + reach + "; }\n");
            assertNotEquals(0, javac("-d", work.resolve("reaching-in-classes").toString(), "--module-path",
                    jar.toString(), sources.getParent().resolve("module-info.java").toString(),
                    sources.resolve("Reach.java").toString()), reach);
        }
    }

    @Test
    void twoClassLoadersInOneJvmEachSolveOnTheirOwnThread() throws Exception {
        Path cache = work.resolve("cache-loaders");
        Path testClasses = Paths.get(TwoLoaders.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        // The temporary folder cannot be used, so the cache's folder must serve both loaders.
        Path notAFolder = Files.writeString(work.resolve("not-a-folder-for-loaders"), "");
        List<String> command = java(cache, "-Djava.io.tmpdir=" + notAFolder.resolve("tmp"), "-cp",
                testClasses.toString(), TwoLoaders.class.getName(), jar.toString());
        ChildJvm.Result r = run(command);
        assertEquals(0, r.exitCode, r::toString);
        assertEquals("OPTIMAL 1.0\nOPTIMAL 1.0\n", r.stdout, r::toString);
        // The second loader's own copy is gone once loaded; the cache keeps the one shared file.
        try (Stream<Path> files = Files.list(cached(cache).getParent())) {
            assertEquals(List.of(cached(cache)), files.toList(), r::toString);
        }
    }

    @Test
    void twoJvmsStartedAtOnceOnAnEmptyCacheBothSolve() throws Exception {
        for (int round = 0; round < 3; round++) {
            Path cache = work.resolve("cache-race-" + round);
            CompletableFuture<ChildJvm.Result> first = CompletableFuture.supplyAsync(() -> run(diet(cache)));
            CompletableFuture<ChildJvm.Result> second = CompletableFuture.supplyAsync(() -> run(diet(cache)));
            assertSolved(first.join());
            assertSolved(second.join());
            assertArrayEquals(bundled(), Files.readAllBytes(cached(cache)));
        }
    }

    @Test
    void aFileCutShortInTheCacheIsReplacedNotLoaded() throws Exception {
        Path cache = work.resolve("cache-cut");
        Path file = cached(cache);
        Files.createDirectories(file.getParent());
        byte[] whole = bundled();
        Files.write(file, Arrays.copyOf(whole, whole.length / 2));
        // What copies killed before their rename leave behind: an old one goes, a recent one may
        // still be written by another JVM.
        Path old = Files.write(file.resolveSibling(SOLVER_LIBRARY + ".1.part"), Arrays.copyOf(whole, 4096));
        Files.setLastModifiedTime(old, FileTime.fromMillis(System.currentTimeMillis() - 7_200_000L));
        Path recent = Files.write(file.resolveSibling(SOLVER_LIBRARY + ".2.part"), Arrays.copyOf(whole, 4096));
        assertSolved(run(diet(cache)));
        assertArrayEquals(whole, Files.readAllBytes(file));
        assertFalse(Files.exists(old));
        assertTrue(Files.exists(recent));
    }

    @Test
    void aCacheFolderThatCannotBeWrittenFallsBackToTheTemporaryFolder() throws Exception {
        Path notAFolder = Files.writeString(work.resolve("not-a-folder"), "");
        Path temporary = Files.createDirectories(work.resolve("temporary"));
        assertSolved(run(diet(notAFolder.resolve("cache"), "-Djava.io.tmpdir=" + temporary)));
        Path copy = cached(temporary.resolve("kestrovan-" + System.getProperty("user.name")));
        assertArrayEquals(bundled(), Files.readAllBytes(copy));
    }

    @Test
    void whenNoPlaceWorksTheErrorNamesEachAndThePlatform() throws IOException {
        assumeFalse(Files.exists(Paths.get(InstalledLayout.SYSTEM_LIBRARY_DIR, SOLVER_LIBRARY))
                || Files.exists(Paths.get(InstalledLayout.INSTALLED_LIBRARY_DIR, SOLVER_LIBRARY)),
                "kestrovan is installed on this system: its library would be loaded");
        Path notAFolder = Files.writeString(work.resolve("not-a-folder-either"), "");
        ChildJvm.Result r = run(diet(notAFolder.resolve("cache"), "-Djava.io.tmpdir=" + notAFolder.resolve("tmp")));
        assertNotEquals(0, r.exitCode, r::toString);
        for (String expected : List.of("java.lang.UnsatisfiedLinkError: kestrovan: cannot load the native library",
                "copied into " + notAFolder.resolve("cache") + " (the cache folder named by -Dkestrovan.cache.dir)",
                "copied into " + notAFolder.resolve("tmp").resolve("kestrovan-" + System.getProperty("user.name"))
                        + " (the system's temporary folder)",
                "on java.library.path (" + emptyFolder + ")",
                "os.name=" + System.getProperty("os.name") + ", os.arch=" + System.getProperty("os.arch")))
            assertTrue(r.stderr.contains(expected), () -> expected + " in " + r);
    }

    // ---- what the loader does not trust ----

    static final Path PLANTED = Paths.get(String.valueOf(System.getenv("KESTROVAN_TEST_PLANTED_LIBRARY")));

    static boolean isRoot() {
        return "root".equals(System.getProperty("user.name"));
    }

    static void mode(Path path, String permissions) throws IOException {
        Files.setPosixFilePermissions(path, PosixFilePermissions.fromString(permissions));
    }

    /**
     * A library planted beside a copy of the jar, with no cache folder usable (so the loader goes on
     * to the jar's folder): loaded only where no other user could have put it there. Where it is
     * loaded its constructor leaves the marker (which shows the fixture works); everywhere else
     * no marker, and the error says why the place was passed over.
     */
    @Test
    void aLibraryPlantedWhereOthersCanWriteIsNeverRun() throws Exception {
        record Place(String name, String folderMode, String fileMode, boolean link, boolean otherOwner, String why) {
        }
        // A group other than the owner's own (nogroup, also nobody's) can be set only as root; the
        // owner's private group's write bit is no one else's, so is allowed.
        List<Place> places = new ArrayList<>(List.of(
                new Place("a folder anyone can write", "rwxrwxrwx", "rw-r--r--", false, false,
                        "can be written by users other than its owner (mode 777)"),
                new Place("a file anyone can write", "rwxr-xr-x", "rw-rw-rw-", false, false,
                        "can be written by users other than its owner (mode 666)"),
                new Place("a link into a folder anyone can write", "rwxr-xr-x", "rw-r--r--", true, false,
                        "can be written by users other than its owner (mode 777)"),
                new Place("this user's own folder", "rwxr-xr-x", "rw-r--r--", false, false, null)));
        if (isRoot()) {
            places.add(new Place("a folder of another user", "rwxr-xr-x", "rw-r--r--", false, true,
                    "neither this user nor root"));
            places.add(new Place("a folder another group can write", "rwxrwxr-x", "rw-r--r--", false, false,
                    "can be written by users other than its owner (mode 775)"));
        }
        else
            System.out.println("a folder of another user is left out: chown needs root");
        Path notAFolder = Files.writeString(work.resolve("not-a-folder-for-planting"), "");
        for (int k = 0; k < places.size(); k++) {
            Place place = places.get(k);
            Path drop = Files.createDirectories(work.resolve("drop-" + k));
            Path dropJar = Files.copy(jar, drop.resolve(jar.getFileName()));
            Path library = drop.resolve(SOLVER_LIBRARY);
            if (place.link) {
                Path open = Files.createDirectories(work.resolve("open-" + k));
                Files.copy(PLANTED, open.resolve(SOLVER_LIBRARY));
                mode(open, "rwxrwxrwx");
                Files.createSymbolicLink(library, open.resolve(SOLVER_LIBRARY));
            } else {
                Files.copy(PLANTED, library);
                mode(library, place.fileMode);
            }
            if (place.otherOwner) Files.setAttribute(drop, "unix:uid", 65534);
            if (place.folderMode.equals("rwxrwxr-x")) Files.setAttribute(drop, "unix:gid", 65534);
            mode(drop, place.folderMode);
            Path marker = work.resolve("marker-" + k);
            List<String> command = javaIn(List.of("KESTROVAN_TEST_MARKER=" + marker),
                    "-Dkestrovan.cache.dir=" + notAFolder.resolve("cache"),
                    "-Djava.io.tmpdir=" + notAFolder.resolve("tmp"), "-cp", dropJar + ":" + classes, "example.Diet");
            ChildJvm.Result r = run(command);
            assertNotEquals(0, r.exitCode, r::toString);
            if (place.why == null) {
                assertTrue(Files.exists(marker), () -> place.name + ": the planted library was not loaded: " + r);
                continue;
            }
            assertFalse(Files.exists(marker), () -> place.name + ": the planted library ran: " + r);
            assertTrue(r.stderr.contains(library + ": not loaded: "), () -> place.name + ": " + r);
            assertTrue(r.stderr.contains(place.why), () -> place.name + ": " + r);
        }
    }

    /**
     * A cached library changed and padded to the bundled one's length and CRC-32 (what the jar
     * records for an entry): the loader checks SHA-256, so it replaces the file and never runs it.
     */
    @Test
    void aCachedLibraryWithTheSameLengthAndCrcIsReplacedNotLoaded() throws Exception {
        Path cache = work.resolve("cache-tampered");
        Path file = cached(cache);
        Files.createDirectories(file.getParent());
        byte[] whole = bundled();
        byte[] tampered = sameLengthAndCrc(Files.readAllBytes(PLANTED), whole);
        assertEquals(crc(whole), crc(tampered));
        assertEquals(whole.length, tampered.length);
        Files.write(file, tampered);
        Path marker = work.resolve("marker-tampered");
        List<String> command = javaIn(List.of("KESTROVAN_TEST_MARKER=" + marker), "-Dkestrovan.cache.dir=" + cache,
                "-cp", jar + ":" + classes, "example.Diet");
        assertSolved(run(command));
        assertFalse(Files.exists(marker), "the changed library ran");
        assertArrayEquals(whole, Files.readAllBytes(file));
    }

    /**
     * A cache folder named by the user but owned by another user is not used, not even a file in
     * it that is right (that user could change it at any time): the loader falls back to the
     * temporary folder, and when that cannot be used either, its error says why.
     */
    @Test
    void aNamedCacheFolderOfAnotherUserIsRefused() throws Exception {
        assumeTrue(isRoot(), "chown needs root");
        Path foreign = work.resolve("cache-foreign");
        Path file = cached(foreign);
        Files.createDirectories(file.getParent());
        Files.write(file, sameLengthAndCrc(Files.readAllBytes(PLANTED), bundled()));
        for (Path p = file; p.startsWith(foreign); p = p.getParent()) Files.setAttribute(p, "unix:uid", 65534);
        Path marker = work.resolve("marker-foreign");
        Path temporary = Files.createDirectories(work.resolve("temporary-foreign"));
        assertSolved(run(javaIn(List.of("KESTROVAN_TEST_MARKER=" + marker), "-Dkestrovan.cache.dir=" + foreign,
                "-Djava.io.tmpdir=" + temporary, "-cp", jar + ":" + classes, "example.Diet")));
        assertFalse(Files.exists(marker), "the library in another user's folder ran");
        assertTrue(Files.isRegularFile(cached(temporary.resolve("kestrovan-" + System.getProperty("user.name")))));

        Path notAFolder = Files.writeString(work.resolve("not-a-folder-foreign"), "");
        ChildJvm.Result r = run(javaIn(List.of("KESTROVAN_CACHE_DIR=" + foreign, "KESTROVAN_TEST_MARKER=" + marker),
                "-Djava.io.tmpdir=" + notAFolder.resolve("tmp"), "-cp", jar + ":" + classes, "example.Diet"));
        assertNotEquals(0, r.exitCode, r::toString);
        assertFalse(Files.exists(marker), "the library in another user's folder ran");
        assertTrue(r.stderr.contains("(the cache folder named by KESTROVAN_CACHE_DIR): java.io.IOException: not used: the"
                + " folder " + foreign + " belongs to user nobody (uid 65534), not to this user"), r::toString);
    }

    /**
     * The cache folders the loader makes are its user's alone (rwx------): the user's cache folder
     * with the folder above it, and the folder of each version. A relative KESTROVAN_CACHE_DIR is
     * taken from the working folder (here with the temporary folder unusable, so that a library
     * loaded from anywhere else would show).
     */
    @Test
    void cacheFoldersAreMadeOwnerOnlyAndARelativeOneIsTakenFromTheWorkingFolder() throws Exception {
        Path home = Files.createDirectories(work.resolve("home"));
        Path notAFolder = Files.writeString(work.resolve("not-a-folder-home"), "");
        assertSolved(run(javaIn(List.of("-u", "XDG_CACHE_HOME"), "-Duser.home=" + home,
                "-Djava.io.tmpdir=" + notAFolder.resolve("tmp"), "-cp", jar + ":" + classes, "example.Diet")));
        Path copy = cached(home.resolve(".cache/kestrovan"));
        assertArrayEquals(bundled(), Files.readAllBytes(copy));
        for (Path folder : List.of(home.resolve(".cache"), home.resolve(".cache/kestrovan"), copy.getParent()))
            assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(folder)),
                    folder::toString);

        Path working = Files.createDirectories(work.resolve("working"));
        assertSolved(run(javaIn(List.of("-C", working.toString(), "KESTROVAN_CACHE_DIR=relative/cache"),
                "-Djava.io.tmpdir=" + notAFolder.resolve("tmp"), "-cp", jar + ":" + classes, "example.Diet")));
        assertArrayEquals(bundled(), Files.readAllBytes(cached(working.resolve("relative/cache"))));
    }

    static long crc(byte[] bytes) {
        CRC32 crc = new CRC32();
        crc.update(bytes);
        return crc.getValue();
    }

    /**
     * The code padded with zeros to the length of original, its last four bytes chosen so that the
     * whole has original's CRC-32: CRC-32 is linear, so four bytes can steer it anywhere. Worked
     * back from the register wanted: each step's table entry is the one whose top byte matches.
     */
    static byte[] sameLengthAndCrc(byte[] code, byte[] original) {
        int[] table = new int[256];
        for (int n = 0; n < 256; n++) {
            int c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
            table[n] = c;
        }
        byte[] result = Arrays.copyOf(code, original.length);
        int prefix = original.length - 4;
        CRC32 crc = new CRC32();
        crc.update(result, 0, prefix);
        int register = (int) crc.getValue() ^ 0xFFFFFFFF;
        int wanted = (int) crc(original) ^ 0xFFFFFFFF;
        int[] index = new int[4];
        for (int k = 3; k >= 0; k--) {
            for (int n = 0; n < 256; n++) {
                if ((table[n] >>> 24) == (wanted >>> 24)) {
                    index[k] = n;
                    break;
                }
            }
            wanted = (wanted ^ table[index[k]]) << 8;
        }
        for (int k = 0; k < 4; k++) {
            result[prefix + k] = (byte) ((register ^ index[k]) & 0xFF);
            register = (register >>> 8) ^ table[index[k]];
        }
        return result;
    }

    @Test
    void theCommandLineAndTheApiGiveTheBuildsVersionAndGlpks() {
        String version = jar.getFileName().toString().replaceAll("^kestrovan-(.*)\\.jar$", "$1");
        ChildJvm.Result r = run(java(work.resolve("cache-version"), "-Dkestrovan.solver.library="
                + System.getProperty("kestrovan.solver.library"), "-jar", ChildJvm.buildDir().resolve("kestrovan.jar").toString(),
                "--version"));
        assertEquals(0, r.exitCode, r::toString);
        assertTrue(r.stdout.matches("kestrovan " + version.replace(".", "\\.") + ", GLPK \\d+\\.\\d+\n"), r::toString);
        // The API gives each version alone; the command line's line is made of them.
        assertEquals(version, Solver.version());
        assertTrue(Solver.glpkVersion().matches("\\d+\\.\\d+"), Solver.glpkVersion());
        assertEquals("kestrovan " + Solver.version() + ", GLPK " + Solver.glpkVersion() + "\n", r.stdout);
    }

    @Test
    void aPlatformTheJarDoesNotBundleIsNamed() {
        assumeFalse(Files.exists(Paths.get(InstalledLayout.SYSTEM_LIBRARY_DIR, SOLVER_LIBRARY))
                || Files.exists(Paths.get(InstalledLayout.INSTALLED_LIBRARY_DIR, SOLVER_LIBRARY)),
                "kestrovan is installed on this system: its library would be loaded");
        ChildJvm.Result r = run(diet(work.resolve("cache-sparc"), "-Dos.arch=sparcv9"));
        assertNotEquals(0, r.exitCode, r::toString);
        assertTrue(r.stderr.contains("none for linux-sparcv9 (this jar bundles linux-"), r::toString);
        assertTrue(r.stderr.contains("os.arch=sparcv9"), r::toString);
    }
}
