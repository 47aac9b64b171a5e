// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.stream.Stream;
import java.util.zip.GZIPInputStream;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

import org.kestrovan.Model;

/**
 * Every writer (the API's writeMps and writeLp, the command line's convert and solve --output) onto
 * what is not a plain file: a symbolic link is followed and its target replaced in the target's own
 * folder (the link stays, the target's permissions too); a FIFO and a character device are written
 * in place and stay what they are; no temporary file is left anywhere; an error names the file the
 * user gave.
 */
class WriteTargetsTest {

    @TempDir
    static Path dir;
    static Model model;
    static Path modelFile;

    /** One writer: writes the feed-mix model (or its solution) to a file with the given extension. */
    interface Writer {
        /** Writes to target; returns null, or the error's text (an exception's message, or standard error). */
        String write(Path target) throws Exception;
    }

    record Case(String name, String extension, Writer writer) {
        @Override
        public String toString() {
            return name;
        }
    }

    static List<Case> writers() {
        return List.of(new Case("Model.writeMps", ".mps", target -> api(() -> model.writeMps(target))),
                new Case("Model.writeLp", ".lp", target -> api(() -> model.writeLp(target))),
                new Case("Model.writeLp with gzip", ".lp.gz", target -> api(() -> model.writeLp(target))),
                new Case("convert to LP", ".lp", target -> command("convert", modelFile.toString(), target.toString())),
                new Case("convert to gzip MPS", ".mps.gz",
                        target -> command("convert", modelFile.toString(), target.toString())),
                new Case("solve --output", ".json",
                        target -> command("solve", "--output", target.toString(), modelFile.toString())));
    }

    interface ApiWrite {
        void run() throws IOException;
    }

    static String api(ApiWrite write) {
        try {
            write.run();
            return null;
        } catch (FileSystemException e) {
            return e.getClass().getSimpleName() + " " + e.getFile() + ": " + e.getReason();
        } catch (IOException e) {
            return e.toString();
        }
    }

    static String command(String... args) {
        ChildJvm.Result r = ModelFormatCommandTest.kestrovan(args);
        return r.exitCode == 0 ? null : "exit " + r.exitCode + ": " + r.stderr;
    }

    @BeforeAll
    static void readTheModel() throws IOException {
        modelFile = ChildJvm.sourceDir().resolve("examples/feed-mix.mps");
        model = Model.readMps(modelFile);
    }

    // What a writer writes, without what changes from run to run (the solve's time) and unzipped.
    static String content(byte[] bytes, String extension) throws IOException {
        if (extension.endsWith(".gz")) {
            try (InputStream in = new GZIPInputStream(new ByteArrayInputStream(bytes))) {
                bytes = in.readAllBytes();
            }
        }
        return new String(bytes, StandardCharsets.UTF_8).replaceAll("\"time\": [-0-9.eE]+", "\"time\": T");
    }

    static TreeSet<String> names(Path folder) throws IOException {
        try (Stream<Path> entries = Files.list(folder)) {
            return entries.map(p -> p.getFileName().toString()).collect(TreeSet::new, TreeSet::add, TreeSet::addAll);
        }
    }

    // The expected content: what the writer puts into a plain new file.
    static String expected(Case writer, Path folder) throws Exception {
        Path plain = folder.resolve("plain" + writer.extension);
        assertEquals(null, writer.writer.write(plain), writer.name);
        String text = content(Files.readAllBytes(plain), writer.extension);
        Files.delete(plain);
        return text;
    }

    /**
     * A relative link to a file in another folder, a chain of two links, and a link whose target
     * does not exist yet: the target gets the content (keeping its permissions), the links stay
     * links, and no folder holds anything else.
     */
    @Test
    void aSymbolicLinkIsFollowedAndItsTargetReplacedInItsOwnFolder() throws Exception {
        for (Case writer : writers()) {
            Path base = Files.createDirectories(dir.resolve("links-" + writers().indexOf(writer)));
            Path links = Files.createDirectories(base.resolve("links"));
            Path targets = Files.createDirectories(base.resolve("targets"));
            String expected = expected(writer, base);
            String x = writer.extension;
            Path real = Files.writeString(targets.resolve("real" + x), "old content");
            Files.setPosixFilePermissions(real, PosixFilePermissions.fromString("rw-r-----"));
            Path link = Files.createSymbolicLink(links.resolve("link" + x), Path.of("../targets/real" + x));
            Path chain = Files.createSymbolicLink(links.resolve("chain" + x), Path.of("link" + x));
            Path dangling = Files.createSymbolicLink(links.resolve("dangling" + x), targets.resolve("new" + x));
            for (Path given : List.of(link, chain, dangling)) {
                Path target = given == dangling ? targets.resolve("new" + x) : real;
                if (Files.exists(target)) Files.writeString(target, "old content");
                String what = writer + " onto " + given;
                assertEquals(null, writer.writer.write(given), what);
                assertEquals(expected, content(Files.readAllBytes(target), x), what);
                assertTrue(Files.isSymbolicLink(given), what);
            }
            assertEquals("rw-r-----", PosixFilePermissions.toString(Files.getPosixFilePermissions(real)), writer.name);
            assertEquals(new TreeSet<>(List.of("chain" + x, "dangling" + x, "link" + x)), names(links), writer.name);
            assertEquals(new TreeSet<>(List.of("new" + x, "real" + x)), names(targets), writer.name);
        }
    }

    /**
     * A link into a folder that does not exist, and a link to itself: the error names the link, as
     * the user gave it, never a temporary file; nothing is left.
     */
    @Test
    void anErrorNamesTheFileTheUserGave() throws Exception {
        for (Case writer : writers()) {
            Path folder = Files.createDirectories(dir.resolve("errors-" + writers().indexOf(writer)));
            Path link = Files.createSymbolicLink(folder.resolve("link" + writer.extension),
                    folder.resolve("missing/real" + writer.extension));
            Path loop = folder.resolve("loop" + writer.extension);
            Files.createSymbolicLink(loop, loop.getFileName());
            for (Path given : List.of(link, loop)) {
                String error = writer.writer.write(given);
                assertTrue(error != null && error.contains(given.toString()), writer + ": " + error);
                assertFalse(error.contains(".tmp") || error.contains("missing/real"), writer + ": " + error);
            }
            assertEquals(new TreeSet<>(List.of(link.getFileName().toString(), loop.getFileName().toString())),
                    names(folder), writer.name);
        }
    }

    /** A FIFO gets the content in place and stays a FIFO; no temporary file appears beside it. */
    @Test
    void aFifoIsWrittenInPlace() throws Exception {
        for (Case writer : writers()) {
            Path folder = Files.createDirectories(dir.resolve("fifo-" + writers().indexOf(writer)));
            String expected = expected(writer, folder);
            Path fifo = folder.resolve("fifo" + writer.extension);
            run("mkfifo", fifo.toString());
            CompletableFuture<byte[]> read = CompletableFuture.supplyAsync(() -> {
                try (InputStream in = Files.newInputStream(fifo)) {
                    return in.readAllBytes();
                } catch (IOException e) {
                    throw new IllegalStateException(e);
                }
            });
            String error = writer.writer.write(fifo);
            byte[] bytes;
            try {
                bytes = read.get(60, TimeUnit.SECONDS);
            } catch (TimeoutException e) {
                // The writer never opened the FIFO: open it once, so that the reader ends.
                try (OutputStream out = Files.newOutputStream(fifo, StandardOpenOption.WRITE)) {
                    out.flush();
                }
                fail(writer + " did not write into the FIFO: " + error);
                return;
            }
            assertEquals(null, error, writer.name);
            assertEquals(expected, content(bytes, writer.extension), writer.name);
            assertTrue(Files.readAttributes(fifo, java.nio.file.attribute.BasicFileAttributes.class,
                    LinkOption.NOFOLLOW_LINKS).isOther(), writer.name);
            assertEquals(new TreeSet<>(List.of(fifo.getFileName().toString())), names(folder), writer.name);
        }
    }

    /**
     * A character device (the null device, made by mknod in a folder of the test's own, so that the
     * machine's /dev/null is never at stake) stays a device; needs root.
     */
    @Test
    void aCharacterDeviceStaysADevice() throws Exception {
        assumeTrue("root".equals(System.getProperty("user.name")), "mknod needs root");
        for (Case writer : writers()) {
            Path folder = Files.createDirectories(dir.resolve("device-" + writers().indexOf(writer)));
            Path device = folder.resolve("null" + writer.extension);
            run("mknod", device.toString(), "c", "1", "3");
            assertEquals(null, writer.writer.write(device), writer.name);
            int mode = (Integer) Files.getAttribute(device, "unix:mode", LinkOption.NOFOLLOW_LINKS);
            assertEquals(020000, mode & 0170000, writer + ": not a character device any more");
            assertEquals(new TreeSet<>(List.of(device.getFileName().toString())), names(folder), writer.name);
        }
    }

    /** solve --output takes a device or a FIFO without a .json or .csv name: JSON, as for -. */
    @Test
    void solveOutputTakesTheNullDevice() {
        ChildJvm.Result r = ModelFormatCommandTest.kestrovan("solve", "--output", "/dev/null", modelFile.toString());
        assertEquals(0, r.exitCode, r::toString);
        assertTrue(r.stdout.startsWith("feed-mix  OPTIMAL "), r::toString);
    }

    static void run(String... command) throws Exception {
        List<String> args = new ArrayList<>(List.of(command));
        ChildJvm.Result r = ChildJvm.runCommand(args, Map.of());
        assertEquals(0, r.exitCode, r::toString);
    }
}
