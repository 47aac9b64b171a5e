// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.net.URISyntaxException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.CodeSource;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/**
 * Finds and loads the project's native libraries ({@code kestrovan}, {@code kestrovan_solver}) by
 * the same rules, so every class that declares native methods finds its library the same way.
 */
public final class NativeLibrary {

    private NativeLibrary() {
    }

    /**
     * Loads lib<i>name</i>.so. Tries, in order: the file named by the system property
     * <i>name</i>.library, with each '_' of the name read as '.' ({@code kestrovan.library},
     * {@code kestrovan.solver.library}; alone, if it is set), the folders on java.library.path,
     * the jar's own folder, the installed layout relative to the jar (so an installation under any
     * prefix or DESTDIR works), the configured installation folder and Debian's JNI folder.
     *
     * <p>The library belongs to this class's loader, which is the loader of the classes of the
     * jar that declare the native methods.
     *
     * @throws UnsatisfiedLinkError if no place worked; the message lists every place tried and
     *                              how to name the file
     */
    public static void load(String name) {
        String property = name.replace('_', '.') + ".library";
        String path = System.getProperty(property);
        if (path != null && !path.isEmpty()) {
            try {
                System.load(path);
                return;
            } catch (UnsatisfiedLinkError e) {
                throw linkError(name, property, "the file " + path + " named by -D" + property + ": " + e.getMessage(), e);
            }
        }
        String fileName = System.mapLibraryName(name);
        List<String> tried = new ArrayList<>();
        UnsatisfiedLinkError last;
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
                System.load(candidate.toString());
                return;
            } catch (UnsatisfiedLinkError e) {
                tried.add(candidate + ": " + e.getMessage());
                last = e;
            }
        }
        throw linkError(name, property, String.join("; ", tried), last);
    }

    private static List<Path> candidates(String fileName) {
        Set<Path> candidates = new LinkedHashSet<>();
        Path jarFolder = jarFolder();
        if (jarFolder != null) {
            candidates.add(jarFolder.resolve(fileName));
            candidates.add(jarFolder.resolve(Layout.LIBRARY_DIR_FROM_JAR).resolve(fileName).normalize());
        }
        candidates.add(Paths.get(Layout.INSTALLED_LIBRARY_DIR, fileName));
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
                + tried + ". Set -D" + property + "=/absolute/path/to/" + System.mapLibraryName(name)
                + " or -Djava.library.path=DIR.");
        error.initCause(cause);
        return error;
    }
}
