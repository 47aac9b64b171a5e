// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.net.JarURLConnection;
import java.net.URISyntaxException;
import java.net.URL;
import java.net.URLConnection;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.CodeSource;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.jar.JarEntry;
import java.util.zip.CRC32;

/**
 * Finds and loads the project's native libraries ({@code kestrovan}, {@code kestrovan_solver}) by
 * the same rules, so every class that declares native methods finds its library the same way.
 *
 * <p>A jar may carry the libraries for several platforms under
 * {@code org/kestrovan/natives/PLATFORM/FILE} (PLATFORM as {@link #platform()} names it), listed
 * with their SHA-256 in {@code org/kestrovan/natives/natives.sha256} (sha256sum's format). The
 * JVM cannot load a library from inside a jar, so the one for the running platform is copied into
 * a cache folder named by its hash, once per user and version, and loaded from there.
 */
public final class NativeLibrary {

    /** System property naming the cache folder for the libraries copied out of the jar. */
    public static final String CACHE_PROPERTY = "kestrovan.cache.dir";
    /** Environment variable naming the cache folder, when the property is not set. */
    public static final String CACHE_ENVIRONMENT = "KESTROVAN_CACHE_DIR";

    private static final String NATIVES = "/org/kestrovan/natives/";
    private static final String INDEX = NATIVES + "natives.sha256";

    private NativeLibrary() {
    }

    /**
     * Loads the library <i>name</i> (lib<i>name</i>.so, <i>name</i>.dll). Tries, in order: the file
     * named by the system property <i>name</i>.library, with each '_' of the name read as '.'
     * ({@code kestrovan.library}, {@code kestrovan.solver.library}; alone, if it is set); the copy
     * bundled in the jar for this platform, copied into the cache folder ({@link #CACHE_PROPERTY},
     * {@link #CACHE_ENVIRONMENT}, else the user's cache folder) or, where that cannot be written or
     * its files cannot be run, into a private folder under the system's temporary folder; the
     * folders on java.library.path; the jar's own folder, the installed layout relative to the jar
     * (so an installation under any prefix or DESTDIR works), the configured installation folder
     * and Debian's JNI folder.
     *
     * <p>The library belongs to this class's loader. A library file can be bound to one class
     * loader only, so a second loader of this class in the same JVM loads a copy of its own.
     *
     * @param name the library's name without prefix or suffix
     * @throws UnsatisfiedLinkError if no place worked; the message lists every place tried, the
     *                              platform the JVM reports and how to name the file
     */
    public static synchronized void load(String name) {
        String property = name.replace('_', '.') + ".library";
        String path = System.getProperty(property);
        if (path != null && !path.isEmpty()) {
            try {
                loadOwnCopy(Paths.get(path), null);
                return;
            } catch (UnsatisfiedLinkError e) {
                throw linkError(name, property, "the file " + path + " named by -D" + property + ": " + e.getMessage(), e);
            } catch (IOException | RuntimeException e) {
                throw linkError(name, property, "the file " + path + " named by -D" + property + ": " + e, null);
            }
        }
        String fileName = System.mapLibraryName(name);
        List<String> tried = new ArrayList<>();
        List<UnsatisfiedLinkError> failures = new ArrayList<>();
        if (loadBundled(fileName, tried, failures)) return;
        UnsatisfiedLinkError last = failures.isEmpty() ? null : failures.get(failures.size() - 1);
        try {
            System.loadLibrary(name);
            return;
        } catch (UnsatisfiedLinkError e) {
            tried.add(fileName + " on java.library.path (" + System.getProperty("java.library.path") + "): "
                    + e.getMessage());
            last = e;
        }
        for (Path candidate : candidates(fileName)) {
            if (!Files.isRegularFile(candidate)) {
                tried.add(candidate + ": no such file");
                continue;
            }
            try {
                loadOwnCopy(candidate, null);
                return;
            } catch (UnsatisfiedLinkError e) {
                tried.add(candidate + ": " + e.getMessage());
                last = e;
            } catch (IOException e) {
                tried.add(candidate + ", copied for a second class loader: " + e);
            }
        }
        throw linkError(name, property, String.join("; ", tried), last);
    }

    /**
     * The platform as the jar's folders name it: the system ({@code linux}, {@code windows},
     * {@code macos}, else os.name in lower case without spaces) and the processor
     * ({@code x86_64}, {@code x86}, {@code aarch64}, else os.arch), e.g. {@code linux-x86_64}.
     *
     * @return the running platform's name
     */
    public static String platform() {
        String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT);
        String arch = System.getProperty("os.arch", "").toLowerCase(Locale.ROOT);
        if (os.startsWith("linux")) os = "linux";
        else if (os.startsWith("windows")) os = "windows";
        else if (os.startsWith("mac")) os = "macos";
        else os = os.replace(" ", "");
        switch (arch) {
            case "amd64": case "x86_64": case "x64": arch = "x86_64"; break;
            case "x86": case "i386": case "i486": case "i586": case "i686": arch = "x86"; break;
            case "aarch64": case "arm64": arch = "aarch64"; break;
            default: break;
        }
        return os + "-" + arch;
    }

    // The bundled copy for this platform: true once loaded; false (with the reasons added to
    // tried, and the JVM's refusals to failures) if the jar has none or no cache folder worked.
    private static boolean loadBundled(String fileName, List<String> tried, List<UnsatisfiedLinkError> failures) {
        Map<String, String> index;
        try {
            index = bundledIndex();
        } catch (IOException e) {
            tried.add("the libraries bundled in the jar: cannot read their list: " + e.getMessage());
            return false;
        }
        String platform = platform();
        String entry = platform + "/" + fileName;
        String hash = index.get(entry);
        if (hash == null) {
            // A jar that bundles nothing (the command line's, an installation's) has no place to name.
            if (!index.isEmpty()) {
                Set<String> platforms = new LinkedHashSet<>();
                for (String bundled : index.keySet()) platforms.add(bundled.substring(0, bundled.indexOf('/')));
                tried.add("the libraries bundled in the jar: none for " + platform + " (this jar bundles "
                        + String.join(", ", platforms) + ")");
            }
            return false;
        }
        for (CacheFolder folder : cacheFolders()) {
            Path file;
            try {
                file = extract(folder.path.resolve(hash.substring(0, 32)), fileName, NATIVES + entry, folder.shared);
            } catch (IOException | RuntimeException e) {
                tried.add("the bundled " + entry + " copied into " + folder.path + " (" + folder.what + "): " + e);
                continue;
            }
            try {
                loadOwnCopy(file, file.getParent());
                return true;
            } catch (UnsatisfiedLinkError e) {
                tried.add("the bundled " + entry + " copied to " + file + " (" + folder.what + "): " + e.getMessage());
                failures.add(e);
            } catch (IOException e) {
                tried.add("the bundled " + entry + " copied to " + file + " (" + folder.what
                        + "), for a second class loader: " + e);
            }
        }
        return false;
    }

    // "HASH  platform/file" lines, as sha256sum writes them; empty if the jar bundles nothing.
    private static Map<String, String> bundledIndex() throws IOException {
        Map<String, String> index = new LinkedHashMap<>();
        InputStream in = NativeLibrary.class.getResourceAsStream(INDEX);
        if (in == null) return index;
        try (BufferedReader reader = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8))) {
            for (String line; (line = reader.readLine()) != null; ) {
                String[] fields = line.trim().split("\\s+\\*?", 2);
                if (fields.length == 2 && fields[0].matches("[0-9a-f]{64}")) index.put(fields[1], fields[0]);
            }
        }
        return index;
    }

    private static final class CacheFolder {
        final Path path;
        final String what;
        // A folder of the system's temporary folder, where other users may create files too.
        final boolean shared;

        CacheFolder(Path path, String what, boolean shared) {
            this.path = path;
            this.what = what;
            this.shared = shared;
        }
    }

    private static List<CacheFolder> cacheFolders() {
        List<CacheFolder> folders = new ArrayList<>();
        String named = System.getProperty(CACHE_PROPERTY);
        if (named != null && !named.isEmpty()) {
            folders.add(new CacheFolder(Paths.get(named), "the cache folder named by -D" + CACHE_PROPERTY, false));
        } else if ((named = System.getenv(CACHE_ENVIRONMENT)) != null && !named.isEmpty()) {
            folders.add(new CacheFolder(Paths.get(named), "the cache folder named by " + CACHE_ENVIRONMENT, false));
        } else {
            Path user = userCacheFolder();
            if (user != null) folders.add(new CacheFolder(user, "the user's cache folder", false));
        }
        String temporary = System.getProperty("java.io.tmpdir");
        if (temporary != null && !temporary.isEmpty()) {
            String user = System.getProperty("user.name", "user").replaceAll("[^A-Za-z0-9._-]", "_");
            folders.add(new CacheFolder(Paths.get(temporary, "kestrovan-" + user), "the system's temporary folder",
                    true));
        }
        return folders;
    }

    // Where each system keeps a user's caches; null if the user's home is unknown.
    private static Path userCacheFolder() {
        String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT);
        String home = System.getProperty("user.home");
        if (os.startsWith("windows")) {
            String local = System.getenv("LOCALAPPDATA");
            if (local != null && !local.isEmpty()) return Paths.get(local, "kestrovan", "cache");
            return home == null ? null : Paths.get(home, "AppData", "Local", "kestrovan", "cache");
        }
        if (os.startsWith("mac")) return home == null ? null : Paths.get(home, "Library", "Caches", "kestrovan");
        String xdg = System.getenv("XDG_CACHE_HOME");
        if (xdg != null && Paths.get(xdg).isAbsolute()) return Paths.get(xdg, "kestrovan");
        return home == null ? null : Paths.get(home, ".cache", "kestrovan");
    }

    // The library in folder/fileName, copied from the jar unless a whole copy is there already.
    // The copy is written under a temporary name and renamed, so another JVM (or this one after
    // an interrupted copy) never finds half a file under the final name; a file there that does
    // not match the jar's entry (cut short, changed) is replaced. Files are compared by length and
    // CRC-32, as the jar records them: the folder's name is the SHA-256 the build wrote, and
    // computing SHA-256 at run time would cost this JVM, still interpreting, about a second.
    private static Path extract(Path folder, String fileName, String resource, boolean shared) throws IOException {
        Path file = folder.resolve(fileName);
        if (shared) createPrivateFolder(folder);
        Checksum expected = checksumInJar(resource);
        if (Files.isRegularFile(file) && expected.matches(file)) return file;
        Files.createDirectories(folder);
        removeStaleParts(folder);
        Path temporary = Files.createTempFile(folder, fileName + ".", ".part");
        try {
            Checksum copied;
            try (InputStream in = NativeLibrary.class.getResourceAsStream(resource);
                 OutputStream out = Files.newOutputStream(temporary)) {
                if (in == null) throw new IOException("the jar lists " + resource + " but does not hold it");
                copied = copy(in, out);
            }
            if (!expected.sameAs(copied))
                throw new IOException("the copy of the jar's " + resource + " has " + copied + ", the jar says "
                        + expected);
            try {
                Files.move(temporary, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            } catch (FileSystemException e) {
                // Windows refuses to replace a library another JVM has loaded; its copy is as good.
                if (!(Files.isRegularFile(file) && expected.matches(file))) throw e;
            }
        } finally {
            Files.deleteIfExists(temporary);
        }
        return file;
    }

    // Removes what copies killed before their rename left behind; an hour is far longer than any
    // copy takes, so a copy still being written by another JVM is left alone.
    private static void removeStaleParts(Path folder) {
        long cutoff = System.currentTimeMillis() - 3_600_000L;
        try (DirectoryStream<Path> parts = Files.newDirectoryStream(folder, "*.part")) {
            for (Path part : parts)
                if (Files.getLastModifiedTime(part).toMillis() < cutoff) Files.deleteIfExists(part);
        } catch (IOException e) {
            // Only tidying: the copy goes on without it.
        }
    }

    // A folder of the shared temporary folder is used only if it is this user's alone: another
    // user could otherwise swap the library between its check and its loading.
    private static void createPrivateFolder(Path folder) throws IOException {
        Path parent = folder.getParent();
        PosixFileAttributeView view = Files.getFileAttributeView(parent, PosixFileAttributeView.class);
        if (view == null) return;
        if (!Files.isDirectory(parent)) {
            try {
                Files.createDirectories(parent);
                Files.setPosixFilePermissions(parent, PosixFilePermissions.fromString("rwx------"));
            } catch (java.nio.file.FileAlreadyExistsException e) {
                // Another JVM made it at the same time; it is checked below like any other.
            }
        }
        view = Files.getFileAttributeView(parent, PosixFileAttributeView.class);
        String me = System.getProperty("user.name");
        Set<PosixFilePermission> permissions = view.readAttributes().permissions();
        if (!view.getOwner().getName().equals(me) || Files.isSymbolicLink(parent)
                || permissions.contains(PosixFilePermission.GROUP_WRITE)
                || permissions.contains(PosixFilePermission.OTHERS_WRITE))
            throw new IOException(parent + " is not this user's own folder (owner " + view.getOwner().getName()
                    + ", " + PosixFilePermissions.toString(permissions) + ")");
    }

    // Loads the file; if another class loader of this JVM has it already, loads a copy of it under
    // another name in copyFolder (the system's temporary folder if null), which the JVM takes for
    // another library.
    private static void loadOwnCopy(Path file, Path copyFolder) throws IOException {
        try {
            System.load(file.toString());
            return;
        } catch (UnsatisfiedLinkError e) {
            // The JVM's own words for a library file bound to another class loader.
            if (e.getMessage() == null || !e.getMessage().contains("another classloader")) throw e;
        }
        String fileName = file.getFileName().toString();
        int dot = fileName.lastIndexOf('.');
        String prefix = (dot > 0 ? fileName.substring(0, dot) : fileName) + "-loader-";
        String suffix = dot > 0 ? fileName.substring(dot) : "";
        Path copy = copyFolder == null ? Files.createTempFile(prefix, suffix)
                : Files.createTempFile(copyFolder, prefix, suffix);
        Files.copy(file, copy, StandardCopyOption.REPLACE_EXISTING);
        boolean windows = System.getProperty("os.name", "").startsWith("Windows");
        try {
            System.load(copy.toString());
        } finally {
            // A loaded library stays mapped after its file is removed, except on Windows, which
            // cannot remove it before the JVM ends.
            if (windows) copy.toFile().deleteOnExit();
            else Files.deleteIfExists(copy);
        }
    }

    // A file's length and CRC-32; a CRC of -1 where the jar's entry gives none (classes in a folder).
    private static final class Checksum {
        final long length;
        final long crc;

        Checksum(long length, long crc) {
            this.length = length;
            this.crc = crc;
        }

        boolean matches(Path file) throws IOException {
            if (Files.size(file) != length) return false;
            try (InputStream in = Files.newInputStream(file)) {
                return sameAs(copy(in, OutputStream.nullOutputStream()));
            }
        }

        boolean sameAs(Checksum that) {
            return length == that.length && (crc == -1 || that.crc == -1 || crc == that.crc);
        }

        @Override
        public String toString() {
            return length + " bytes, CRC-32 " + Long.toHexString(crc);
        }
    }

    private static Checksum checksumInJar(String resource) throws IOException {
        URL url = NativeLibrary.class.getResource(resource);
        if (url == null) throw new IOException("the jar lists " + resource + " but does not hold it");
        URLConnection connection = url.openConnection();
        if (connection instanceof JarURLConnection) {
            JarEntry entry = ((JarURLConnection) connection).getJarEntry();
            if (entry.getSize() >= 0) return new Checksum(entry.getSize(), entry.getCrc());
        }
        try (InputStream in = connection.getInputStream()) {
            return new Checksum(copy(in, OutputStream.nullOutputStream()).length, -1);
        }
    }

    private static Checksum copy(InputStream in, OutputStream out) throws IOException {
        CRC32 crc = new CRC32();
        byte[] buffer = new byte[1 << 16];
        long length = 0;
        for (int n; (n = in.read(buffer)) > 0; length += n) {
            crc.update(buffer, 0, n);
            out.write(buffer, 0, n);
        }
        return new Checksum(length, crc.getValue());
    }

    private static List<Path> candidates(String fileName) {
        Set<Path> candidates = new LinkedHashSet<>();
        Path jarFolder = jarFolder();
        if (jarFolder != null) {
            candidates.add(jarFolder.resolve(fileName));
            if (!Layout.LIBRARY_DIR_FROM_JAR.isEmpty())
                candidates.add(jarFolder.resolve(Layout.LIBRARY_DIR_FROM_JAR).resolve(fileName).normalize());
        }
        if (!Layout.INSTALLED_LIBRARY_DIR.isEmpty()) candidates.add(Paths.get(Layout.INSTALLED_LIBRARY_DIR, fileName));
        if (!Layout.SYSTEM_LIBRARY_DIR.isEmpty()) candidates.add(Paths.get(Layout.SYSTEM_LIBRARY_DIR, fileName));
        return new ArrayList<>(candidates);
    }

    // The folder of the jar this class came from (or the class folder itself); null if unknown.
    private static Path jarFolder() {
        try {
            CodeSource code = NativeLibrary.class.getProtectionDomain().getCodeSource();
            if (code == null || code.getLocation() == null) return null;
            Path location = Paths.get(code.getLocation().toURI()).toAbsolutePath();
            return Files.isDirectory(location) ? location : location.getParent();
        } catch (URISyntaxException | RuntimeException e) {
            return null;
        }
    }

    private static UnsatisfiedLinkError linkError(String name, String property, String tried,
            UnsatisfiedLinkError cause) {
        UnsatisfiedLinkError error = new UnsatisfiedLinkError("kestrovan: cannot load the native library; tried "
                + tried + ". The JVM reports os.name=" + System.getProperty("os.name") + ", os.arch="
                + System.getProperty("os.arch") + " (" + platform() + "). Set -D" + property + "=/absolute/path/to/"
                + System.mapLibraryName(name) + " or -Djava.library.path=DIR.");
        if (cause != null) error.initCause(cause);
        return error;
    }
}
