// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;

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
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CyclicBarrier;
import java.util.stream.Stream;
import java.util.zip.ZipFile;

import javax.tools.ToolProvider;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

import org.kestrovan.InstalledLayout;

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
        Files.writeString(sources.resolve("Reach.java"),
                "package reach; class Reach { Object o = org.kestrovan.internal.NativeLibrary.platform(); }\n");
        assertNotEquals(0, javac("-d", work.resolve("reaching-in-classes").toString(), "--module-path", jar.toString(),
                sources.getParent().resolve("module-info.java").toString(), sources.resolve("Reach.java").toString()));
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

    @Test
    void theCommandLineAndTheApiGiveTheBuildsVersionAndGlpks() {
        String version = jar.getFileName().toString().replaceAll("^kestrovan-(.*)\\.jar$", "$1");
        ChildJvm.Result r = run(java(work.resolve("cache-version"), "-Dkestrovan.solver.library="
                + System.getProperty("kestrovan.solver.library"), "-jar", ChildJvm.buildDir().resolve("kestrovan.jar").toString(),
                "--version"));
        assertEquals(0, r.exitCode, r::toString);
        assertTrue(r.stdout.matches("kestrovan " + version.replace(".", "\\.") + ", GLPK \\d+\\.\\d+\n"), r::toString);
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
