// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.HashMap;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.locks.LockSupport;

/**
 * Files written whole or not at all, the one way every writer of the project replaces a file (the
 * model writers, the command line's results, the loader's cache):
 * <ul>
 * <li>A regular file (or a name not yet taken) gets its content under a temporary name in its
 * folder, on disk ({@code fsync}) before it is renamed over the file, which keeps its permissions.
 * A reader sees the old file or the whole new one, never a part.</li>
 * <li>A symbolic link is followed to its final target, which is replaced so in the target's own
 * folder; the link stays a link (as {@code sed -i --follow-symlinks} does).</li>
 * <li>A device or a FIFO is written in place: no temporary file, no rename, so that writing to
 * {@code /dev/null} as root never turns the machine's {@code /dev/null} into a regular file.</li>
 * </ul>
 * Errors name the file the caller gave, never the temporary one.
 *
 * <p>The temporary files of this process are removed when the JVM stops on SIGTERM, SIGINT or
 * SIGHUP (through a shutdown hook; the JVM then exits with 128 plus the signal's number), and those
 * that a process of ours left behind when it could not remove them (SIGKILL, a machine that went
 * down) are removed by the next run that writes into their folder on the same machine.
 *
 * <p>The temporary names and the removal of what killed processes left: {@link TemporaryNames}.
 */
public final class AtomicFile {

    private AtomicFile() {
    }

    /** Writes a file's content to a stream. */
    public interface Content {
        /**
         * Writes the content.
         *
         * @param out where it goes; closed by the caller
         * @throws IOException if it cannot be written
         */
        void writeTo(OutputStream out) throws IOException;
    }

    /** Writes a file's content by opening the path it is given (a writer that goes by the name). */
    public interface NamedContent {
        /**
         * Writes the content into the file, creating or truncating it.
         *
         * @param file the temporary file, or the device or FIFO itself
         * @throws IOException if it cannot be written
         */
        void writeTo(Path file) throws IOException;
    }

    // Linux's limit on symbolic links followed in one path.
    private static final int LINK_LIMIT = 40;

    // The files of this process being written, each with its open channel (null where the writer
    // opens the file itself); the hook closes and removes them. Creating a file and adding it happen
    // under the lock, so no file is created after the hook has run.
    private static final Object LOCK = new Object();
    private static final Map<Path, FileChannel> OPEN = new HashMap<>();
    private static boolean stopping;
    private static boolean hookAdded;

    private static final Set<Path> SWEPT = ConcurrentHashMap.newKeySet();

    /**
     * Writes the content to file (see the class's rules for links, devices and FIFOs): a regular
     * file is then either as it was or whole. The first write into a folder first removes what
     * earlier processes left there.
     *
     * @param file    the file to write or replace
     * @param content what to write
     * @throws IOException if it cannot be written; the message names file
     */
    public static void write(Path file, Content content) throws IOException {
        write(file, null, content);
    }

    /**
     * As {@link #write(Path, Content)}, for a writer that opens the file by its name (GLPK's
     * writers; the temporary name keeps a final {@code .gz}).
     *
     * @param file    the file to write or replace
     * @param content what writes it
     * @throws IOException if it cannot be written; the message names file
     */
    public static void writeByName(Path file, NamedContent content) throws IOException {
        write(file, content, null);
    }

    private static void write(Path given, NamedContent named, Content content) throws IOException {
        Path target;
        boolean inPlace;
        try {
            target = finalTarget(given);
            inPlace = isDeviceOrFifo(given, target);
        } catch (FileSystemException e) {
            throw naming(e, given);
        }
        if (inPlace) {
            try {
                if (named != null) {
                    named.writeTo(target);
                } else {
                    try (OutputStream out = Files.newOutputStream(target, StandardOpenOption.WRITE)) {
                        content.writeTo(out);
                    }
                }
            } catch (FileSystemException e) {
                throw naming(e, given);
            }
            return;
        }
        Path folder = target.getParent();
        if (SWEPT.add(folder)) TemporaryNames.removeStale(folder);
        String fileName = TemporaryNames.nameForTemporary(target.getFileName().toString());
        // A writer that opens the file by its name writes it inside a private folder of its own,
        // under the target's name (which keeps the .gz its writer goes by). The writer may open
        // the file long after the write began (GLPK first builds its problem); once the folder is
        // gone, which the shutdown hook sees to, it can no longer make the file again.
        Path temporary;
        Path written;
        FileChannel channel;
        while (true) {
            temporary = folder.resolve(TemporaryNames.temporaryName(fileName,
                    named != null ? TemporaryNames.FOLDER_SUFFIX : TemporaryNames.FILE_SUFFIX));
            try {
                channel = create(temporary, named == null);
                break;
            } catch (FileAlreadyExistsException e) {
                continue;
            } catch (FileSystemException e) {
                // Said of the folder where it is the folder's fault: a read-only one.
                String why = e instanceof AccessDeniedException || "Read-only file system".equals(e.getReason())
                        ? unwritableFolder(folder) : null;
                throw why == null ? naming(e, given) : new FileSystemException(given.toString(), null, why);
            }
        }
        written = named != null ? temporary.resolve(fileName) : temporary;
        boolean moved = false;
        try {
            if (named != null) {
                named.writeTo(written);
                keepPermissions(target, written);
                channel = FileChannel.open(written, StandardOpenOption.WRITE);
            } else {
                // Before the content: a private file's new content is never open to others.
                keepPermissions(target, written);
                OutputStream out = Channels.newOutputStream(channel);
                content.writeTo(out);
                out.flush();
            }
            // On disk before the rename: a machine that goes down right after cannot leave an
            // empty or partial file under the final name.
            channel.force(true);
            channel.close();
            Files.move(written, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            moved = true;
        } catch (IOException | RuntimeException e) {
            if (isStopping()) awaitHalt();
            if (e instanceof FileSystemException f) throw naming(f, given);
            throw e;
        } finally {
            synchronized (LOCK) {
                OPEN.remove(temporary);
            }
            if (channel != null) channel.close();
            if (!moved) Files.deleteIfExists(written);
            if (named != null) Files.deleteIfExists(temporary);
        }
    }

    /**
     * The file a write to given lands in: given itself, or the final target of the chain of
     * symbolic links it starts (which need not exist yet). Each link's target is read relative to
     * the link's own folder, as the system does.
     */
    static Path finalTarget(Path given) throws IOException {
        Path path = given.toAbsolutePath();
        for (int links = 0; ; links++) {
            if (!Files.isSymbolicLink(path)) return path;
            if (links == LINK_LIMIT)
                throw new FileSystemException(given.toString(), null, "too many levels of symbolic links");
            path = path.getParent().resolve(Files.readSymbolicLink(path));
        }
    }

    // Whether the target is written in place: a device, a FIFO (or a socket, which then refuses to
    // be opened). A folder is refused; a regular file or a name not taken is replaced atomically.
    private static boolean isDeviceOrFifo(Path given, Path target) throws IOException {
        BasicFileAttributes attributes;
        try {
            attributes = Files.readAttributes(target, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        } catch (NoSuchFileException e) {
            return false;
        }
        if (attributes.isDirectory()) throw new FileSystemException(given.toString(), null, "is a folder");
        return attributes.isOther();
    }

    // The new file gets the permissions of the file it replaces: a file its owner kept private
    // stays private. Without a file to replace, the process's file creation mask decides.
    private static void keepPermissions(Path target, Path temporary) {
        try {
            PosixFileAttributeView view = Files.getFileAttributeView(target, PosixFileAttributeView.class);
            if (view != null && Files.isRegularFile(target, LinkOption.NOFOLLOW_LINKS))
                Files.setPosixFilePermissions(temporary, view.readAttributes().permissions());
        } catch (IOException | RuntimeException e) {
            // The target went away meanwhile, or the system has no such permissions: as created.
        }
    }

    /**
     * The exception as the caller should see it: naming the file it gave rather than a temporary
     * file or a link's target, of the same kind (no such file, permission denied) and with the
     * system's reason.
     */
    private static FileSystemException naming(FileSystemException e, Path given) {
        String name = given.toString();
        if (name.equals(e.getFile())) return e;
        String reason = e.getReason();
        FileSystemException renamed;
        if (e instanceof NoSuchFileException) renamed = new NoSuchFileException(name, null, reason);
        else if (e instanceof AccessDeniedException) renamed = new AccessDeniedException(name, null, reason);
        else if (e instanceof FileAlreadyExistsException) renamed = new FileAlreadyExistsException(name, null, reason);
        else renamed = new FileSystemException(name, null, reason);
        renamed.initCause(e);
        return renamed;
    }

    /**
     * Why no file can be made in the folder, or null when one can: a read-only file system, or
     * a folder this user may not write into. Said as such rather than as "permission denied",
     * which does not tell the two apart.
     *
     * @param folder the folder
     * @return the reason, or null
     */
    public static String unwritableFolder(Path folder) {
        try {
            if (Files.getFileStore(folder).isReadOnly()) return "the folder is on a read-only file system";
        } catch (IOException | RuntimeException e) {
            // Judged by the permission check alone.
        }
        if (!Files.isWritable(folder)) return "the folder is read-only for this user (no write permission)";
        return null;
    }

    private static FileChannel create(Path temporary, boolean keepOpen) throws IOException {
        synchronized (LOCK) {
            if (!stopping) {
                if (!hookAdded) {
                    try {
                        Runtime.getRuntime()
                                .addShutdownHook(new Thread(AtomicFile::removeOwn, "kestrovan-cleanup"));
                    } catch (IllegalStateException e) {
                        // The JVM is already stopping.
                        stopping = true;
                    }
                    hookAdded = true;
                }
                if (!stopping) {
                    FileChannel channel = null;
                    if (keepOpen) {
                        channel = FileChannel.open(temporary, StandardOpenOption.CREATE_NEW,
                                StandardOpenOption.WRITE);
                    } else if (temporary.getFileSystem().supportedFileAttributeViews().contains("posix")) {
                        Files.createDirectory(temporary,
                                PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
                    } else {
                        Files.createDirectory(temporary);
                    }
                    OPEN.put(temporary, channel);
                    return channel;
                }
            }
        }
        awaitHalt();
        throw new IllegalStateException("unreachable");
    }

    private static boolean isStopping() {
        synchronized (LOCK) {
            return stopping;
        }
    }

    // The shutdown hook: closes and removes every file still being written. Closing first makes
    // the writer stop, and lets the removal work where an open file cannot be removed.
    private static void removeOwn() {
        synchronized (LOCK) {
            stopping = true;
            for (Map.Entry<Path, FileChannel> entry : OPEN.entrySet()) {
                try {
                    if (entry.getValue() != null) entry.getValue().close();
                } catch (IOException e) {
                    // Removed below all the same.
                }
                if (entry.getValue() == null) TemporaryNames.removeFolder(entry.getKey(), 1000);
                try {
                    Files.deleteIfExists(entry.getKey());
                } catch (IOException e) {
                    // Nothing more can be done while the JVM stops; the next run removes it.
                }
            }
            OPEN.clear();
        }
    }

    // A writer whose file the hook has removed waits for the JVM's halt, which follows the hook,
    // rather than report a write failure that is only the stop.
    private static void awaitHalt() {
        while (true) LockSupport.park();
    }

}
