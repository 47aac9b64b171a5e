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
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.CodeSource;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.jar.JarEntry;

/**
 * Finds and loads the project's native libraries ({@code kestrovan}, {@code kestrovan_solver}) by
 * the same rules, so every class that declares native methods finds its library the same way.
 *
 * <p>A jar may carry the libraries for several platforms under
 * {@code org/kestrovan/natives/PLATFORM/FILE} (PLATFORM as {@link #platform()} names it), listed
 * with their SHA-256 in {@code org/kestrovan/natives/natives.sha256} (sha256sum's format). The
 * JVM cannot load a library from inside a jar, so the one for the running platform is copied into
 * a cache folder named by its hash, once per user and version, and loaded from there; a copy found
 * there is loaded only if its SHA-256 is the listed one.
 *
 * <p>Native code runs with all the rights of the process, so it is loaded only from a place no
 * other user can write (see {@link Ownership}): the cache folders are this user's own, made
 * owner-only, and a library on java.library.path, beside the jar or in the installation's folders
 * is passed over, with the reason in the error, where its file or folder could have been written by
 * someone else. docs/natives.md says what is trusted and why.
 */
public final class NativeLibrary {

    /** System property naming the cache folder for the libraries copied out of the jar. */
    public static final String CACHE_PROPERTY = "kestrovan.cache.dir";
    /** Environment variable naming the cache folder, when the property is not set. */
    public static final String CACHE_ENVIRONMENT = "KESTROVAN_CACHE_DIR";

    // Where the library jar bundles the solver's libraries, and the name of each folder's list.
    private static final String NATIVES = "/org/kestrovan/natives/";
    private static final String INDEX_NAME = "natives.sha256";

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
     * and Debian's JNI folder. Each place is passed over where another user than this one and root
     * could have written the library (the cache folders must be this user's own).
     *
     * <p>The library belongs to this class's loader. A library file can be bound to one class
     * loader only, so a second loader of this class in the same JVM loads a copy of its own.
     *
     * @param name the library's name without prefix or suffix
     * @throws UnsatisfiedLinkError if no place worked; the message lists every place tried, the
     *                              platform the JVM reports and how to name the file
     */
    public static void load(String name) {
        load(name, NativeLibrary.class, NATIVES);
    }

    /**
     * Loads the library <i>name</i> as {@link #load(String)} does, with the copy bundled in the jar
     * of class <i>owner</i> under the resource folder <i>bundleFolder</i> ({@code FOLDER/PLATFORM/FILE},
     * listed in {@code FOLDER/natives.sha256}) in place of the library jar's. The command line's jar
     * carries the call's library this way, apart from the solver's in the library jar, so that
     * both jars on one class path never hide each other's list.
     *
     * @param name   the library's name without prefix or suffix
     * @param owner  a class of the jar that bundles the library
     * @param bundleFolder the resource folder, absolute, ending in '/'
     * @throws UnsatisfiedLinkError if no place worked, as {@link #load(String)}
     */
    public static synchronized void load(String name, Class<?> owner, String bundleFolder) {
        String property = name.replace('_', '.') + ".library";
        String path = System.getProperty(property);
        if (path != null && !path.isEmpty()) {
            String why = Ownership.whyNotTrusted(Paths.get(path));
            if (why != null && Files.exists(Paths.get(path)))
                throw linkError(name, property, "the file " + path + " named by -D" + property + ": not loaded: " + why,
                        null);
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
        if (loadBundled(owner, bundleFolder, fileName, tried, failures)) return;
        UnsatisfiedLinkError last = failures.isEmpty() ? null : failures.get(failures.size() - 1);
        String libraryPath = System.getProperty("java.library.path", "");
        boolean onLibraryPath = false;
        for (String folder : libraryPath.split(java.io.File.pathSeparator)) {
            if (folder.isEmpty()) continue;
            Path candidate;
            try {
                candidate = Paths.get(folder, fileName).toAbsolutePath();
            } catch (RuntimeException e) {
                continue;
            }
            if (!Files.isRegularFile(candidate)) continue;
            onLibraryPath = true;
            String why = Ownership.whyNotTrusted(candidate);
            if (why != null) {
                tried.add(candidate + " (on java.library.path): not loaded: " + why);
                continue;
            }
            try {
                loadOwnCopy(candidate, null);
                return;
            } catch (UnsatisfiedLinkError e) {
                tried.add(candidate + " (on java.library.path): " + e.getMessage());
                last = e;
            } catch (IOException e) {
                tried.add(candidate + " (on java.library.path), copied for a second class loader: " + e);
            }
        }
        if (!onLibraryPath) tried.add(fileName + " on java.library.path (" + libraryPath + "): no such file");
        for (Path candidate : candidates(owner, fileName)) {
            if (!Files.isRegularFile(candidate)) {
                tried.add(candidate + ": no such file");
                continue;
            }
            String why = Ownership.whyNotTrusted(candidate);
            if (why != null) {
                tried.add(candidate + ": not loaded: " + why);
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
    private static boolean loadBundled(Class<?> owner, String bundleFolder, String fileName, List<String> tried,
            List<UnsatisfiedLinkError> failures) {
        Map<String, String> index;
        try {
            index = bundledIndex(owner, bundleFolder);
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
            if (folder.refusal != null) {
                tried.add("the cache folder " + folder.given + " (" + folder.what + "): " + folder.refusal);
                continue;
            }
            Path file;
            try {
                file = extract(owner, folder, hash, fileName, bundleFolder + entry);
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
    private static Map<String, String> bundledIndex(Class<?> owner, String folder) throws IOException {
        Map<String, String> index = new LinkedHashMap<>();
        InputStream in = owner.getResourceAsStream(folder + INDEX_NAME);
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
        // As the user named it, for messages.
        final String given;
        final String what;
        // A folder of the system's temporary folder, where other users may create files too.
        final boolean shared;
        // Why the folder is not used at all, or null.
        final String refusal;

        CacheFolder(Path path, String given, String what, boolean shared, String refusal) {
            this.path = path;
            this.given = given;
            this.what = what;
            this.shared = shared;
            this.refusal = refusal;
        }
    }

    private static List<CacheFolder> cacheFolders() {
        List<CacheFolder> folders = new ArrayList<>();
        String named = System.getProperty(CACHE_PROPERTY);
        String what = "the cache folder named by -D" + CACHE_PROPERTY;
        if (named == null || named.isEmpty()) {
            named = System.getenv(CACHE_ENVIRONMENT);
            what = "the cache folder named by " + CACHE_ENVIRONMENT;
        }
        if (named != null && !named.isEmpty()) {
            folders.add(namedCacheFolder(named, what));
        } else {
            Path user = userCacheFolder();
            if (user != null) folders.add(new CacheFolder(user, user.toString(), "the user's cache folder", false, null));
        }
        String temporary = System.getProperty("java.io.tmpdir");
        if (temporary != null && !temporary.isEmpty()) {
            String user = System.getProperty("user.name", "user").replaceAll("[^A-Za-z0-9._-]", "_");
            Path folder = Paths.get(temporary, "kestrovan-" + user).toAbsolutePath();
            folders.add(new CacheFolder(folder, folder.toString(), "the system's temporary folder", true, null));
        }
        return folders;
    }

    // A relative name is taken from the working folder, as a shell would: the library is loaded
    // by an absolute path, and a folder found one way and loaded from another would be two.
    private static CacheFolder namedCacheFolder(String named, String what) {
        try {
            return new CacheFolder(Paths.get(named).toAbsolutePath(), named, what, false, null);
        } catch (RuntimeException e) {
            return new CacheFolder(null, named, what, false, "not a folder name here (" + e.getMessage() + ")");
        }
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

    // The library in folder/HASH/fileName, copied from the jar unless a whole copy is there
    // already. A copy there is used only if its SHA-256 is the one the build wrote into the jar's
    // list: a length and a CRC-32 can be matched by a deliberate change, a SHA-256 cannot. The
    // folders are this user's alone (created owner-only, checked before use), so nobody else can
    // swap the file between its check and its loading. A copy is written whole under a temporary
    // name and renamed (AtomicFile), so another JVM never finds half a file under the final name.
    private static Path extract(Class<?> owner, CacheFolder cache, String hash, String fileName, String resource)
            throws IOException {
        createPrivateFolders(cache.path, cache.shared);
        String why = Ownership.whyNotTrustedFolder(cache.path, true);
        if (why != null) throw new IOException("not used: " + why);
        Path folder = cache.path.resolve(hash.substring(0, 32));
        createPrivateFolders(folder, false);
        why = Ownership.whyNotTrustedFolder(folder, true);
        if (why != null) throw new IOException("not used: " + why);
        Path file = folder.resolve(fileName);
        long length = lengthInJar(owner, resource);
        if (Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS) && Ownership.whyNotTrusted(file) == null
                && (length < 0 || Files.size(file) == length) && hash.equals(sha256(file)))
            return file;
        // Whatever is in the way (a file that failed the check, a link) is replaced, not written through.
        if (Files.isSymbolicLink(file)) Files.delete(file);
        removeStaleParts(folder);
        try {
            AtomicFile.write(file, out -> {
                try (InputStream in = owner.getResourceAsStream(resource)) {
                    if (in == null) throw new IOException("the jar lists " + resource + " but does not hold it");
                    String copied = copy(in, out);
                    if (!hash.equals(copied))
                        throw new IOException("the jar's " + resource + " has SHA-256 " + copied + ", its list says "
                                + hash);
                }
            });
        } catch (FileSystemException e) {
            // Windows refuses to replace a library another JVM has loaded; its copy is as good.
            if (!(Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS) && hash.equals(sha256(file)))) throw e;
        }
        return file;
    }

    // Removes what copies of earlier versions, killed before their rename, left behind (named
    // FILE.RANDOM.part); an hour is far longer than any copy takes. The copies of this version
    // are AtomicFile's temporary files, which it removes itself.
    private static void removeStaleParts(Path folder) {
        long cutoff = System.currentTimeMillis() - 3_600_000L;
        try (DirectoryStream<Path> parts = Files.newDirectoryStream(folder, "*.part")) {
            for (Path part : parts)
                if (Files.getLastModifiedTime(part).toMillis() < cutoff) Files.deleteIfExists(part);
        } catch (IOException e) {
            // Only tidying: the copy goes on without it.
        }
    }

    // Creates the folder and those missing above it, each for its owner alone (rwx------). In the
    // shared temporary folder, the folder is also refused when it is a link: another user could
    // have made it point anywhere before this user's first run.
    private static void createPrivateFolders(Path folder, boolean shared) throws IOException {
        boolean posix = folder.getFileSystem().supportedFileAttributeViews().contains("posix");
        if (!Files.isDirectory(folder)) {
            Path missing = folder;
            List<Path> toCreate = new ArrayList<>();
            while (missing != null && !Files.exists(missing, LinkOption.NOFOLLOW_LINKS)) {
                toCreate.add(0, missing);
                missing = missing.getParent();
            }
            for (Path create : toCreate) {
                try {
                    if (posix) Files.createDirectory(create, PosixFilePermissions.asFileAttribute(OWNER_ONLY));
                    else Files.createDirectory(create);
                } catch (FileAlreadyExistsException e) {
                    // Another JVM made it at the same time; it is checked like any other.
                }
            }
        }
        if (shared && Files.isSymbolicLink(folder))
            throw new IOException(folder + " is a symbolic link, not this user's own folder");
    }

    private static final Set<PosixFilePermission> OWNER_ONLY = PosixFilePermissions.fromString("rwx------");

    // Loads the file; if another class loader of this JVM has it already, loads a copy of it under
    // another name in copyFolder (a new private folder of the system's temporary folder if null),
    // which the JVM takes for another library.
    private static void loadOwnCopy(Path file, Path copyFolder) throws IOException {
        try {
            System.load(file.toAbsolutePath().toString());
            return;
        } catch (UnsatisfiedLinkError e) {
            // The JVM's own words for a library file bound to another class loader.
            if (e.getMessage() == null || !e.getMessage().contains("another classloader")) throw e;
        }
        String fileName = file.getFileName().toString();
        int dot = fileName.lastIndexOf('.');
        String prefix = (dot > 0 ? fileName.substring(0, dot) : fileName) + "-loader-";
        String suffix = dot > 0 ? fileName.substring(dot) : "";
        Path privateFolder = copyFolder == null ? Files.createTempDirectory("kestrovan-loader") : null;
        Path copy = Files.createTempFile(copyFolder == null ? privateFolder : copyFolder, prefix, suffix);
        Files.copy(file, copy, StandardCopyOption.REPLACE_EXISTING);
        boolean windows = System.getProperty("os.name", "").startsWith("Windows");
        try {
            System.load(copy.toString());
        } finally {
            // A loaded library stays mapped after its file is removed, except on Windows, which
            // cannot remove it before the JVM ends.
            if (windows) {
                copy.toFile().deleteOnExit();
                if (privateFolder != null) privateFolder.toFile().deleteOnExit();
            } else {
                Files.deleteIfExists(copy);
                if (privateFolder != null) Files.deleteIfExists(privateFolder);
            }
        }
    }

    // The length the jar records for the entry, or -1 where it records none (classes in a folder).
    private static long lengthInJar(Class<?> owner, String resource) throws IOException {
        URL url = owner.getResource(resource);
        if (url == null) throw new IOException("the jar lists " + resource + " but does not hold it");
        URLConnection connection = url.openConnection();
        if (connection instanceof JarURLConnection) {
            JarEntry entry = ((JarURLConnection) connection).getJarEntry();
            return entry.getSize();
        }
        return -1;
    }

    // The file's SHA-256 in hex. One pass over the file with a large buffer: the JVM compiles the
    // digest's loop within the first few hundred kilobytes, so a library of a few megabytes costs
    // about a tenth of a second in a fresh JVM (a second if it stayed interpreted).
    private static String sha256(Path file) throws IOException {
        try (InputStream in = Files.newInputStream(file)) {
            return copy(in, OutputStream.nullOutputStream());
        }
    }

    // Copies in to out; returns the SHA-256 of what was copied, in hex.
    private static String copy(InputStream in, OutputStream out) throws IOException {
        MessageDigest digest;
        try {
            digest = MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException e) {
            // Every Java platform has SHA-256.
            throw new IllegalStateException(e);
        }
        byte[] buffer = new byte[1 << 16];
        for (int n; (n = in.read(buffer)) > 0; ) {
            digest.update(buffer, 0, n);
            out.write(buffer, 0, n);
        }
        StringBuilder hex = new StringBuilder(64);
        for (byte b : digest.digest()) hex.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        return hex.toString();
    }

    private static List<Path> candidates(Class<?> owner, String fileName) {
        Set<Path> candidates = new LinkedHashSet<>();
        Path jarFolder = jarFolder(owner);
        if (jarFolder != null) {
            candidates.add(jarFolder.resolve(fileName));
            if (!Layout.LIBRARY_DIR_FROM_JAR.isEmpty())
                candidates.add(jarFolder.resolve(Layout.LIBRARY_DIR_FROM_JAR).resolve(fileName).normalize());
        }
        if (!Layout.INSTALLED_LIBRARY_DIR.isEmpty()) candidates.add(Paths.get(Layout.INSTALLED_LIBRARY_DIR, fileName));
        if (!Layout.SYSTEM_LIBRARY_DIR.isEmpty()) candidates.add(Paths.get(Layout.SYSTEM_LIBRARY_DIR, fileName));
        return new ArrayList<>(candidates);
    }

    // The folder of the jar the class came from (or the class folder itself); null if unknown.
    private static Path jarFolder(Class<?> owner) {
        try {
            CodeSource code = owner.getProtectionDomain().getCodeSource();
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
