// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.io.IOException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetEncoder;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.Duration;
import java.time.Instant;
import java.util.Optional;
import java.util.concurrent.ThreadLocalRandom;
import java.util.concurrent.locks.LockSupport;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The names of {@link AtomicFile}'s temporary files and folders, and the removal of those that
 * processes of ours left behind when they could not remove them (SIGKILL, a machine that went
 * down): the next write into their folder on the same machine removes them.
 *
 * <p>A temporary name is {@code .NAME.PID+START-RANDOM@HOST.tmp}, or {@code .tmpdir} for the
 * private folder of a writer that opens the file by its name (the file in it has the target's own
 * name, so that a writer that goes by a final .gz still finds it): NAME the target's file name
 * (shortened when the whole would be too long for the file system), PID the writing process's id,
 * START its start time in clock ticks after boot (where Linux gives it; {@code +START} is left out
 * elsewhere), RANDOM 32 random bits in hex, HOST this machine's name. A file of that form is
 * removed only when HOST is this machine, the file belongs to this user, and no process PID runs
 * here, or the one that runs started at another time than START (its PID was used again); a folder
 * goes with the files in it. Earlier versions named the file {@code .NAME.PID-RANDOM.tmp} (NAME ending in .json, .csv, .lp or .mps,
 * with or without .gz) and no host: such a file may come from any machine sharing the folder, so
 * it is removed only when it also has not changed for an hour, far longer than a write takes.
 */
final class TemporaryNames {

    private TemporaryNames() {
    }

    // Most file systems take names of at most 255 bytes.
    private static final int NAME_LIMIT = 255;
    private static final Duration OLD_NAME_AGE = Duration.ofHours(1);

    static final String FILE_SUFFIX = ".tmp";
    // The suffix of a by-name writer's temporary folder.
    static final String FOLDER_SUFFIX = ".tmpdir";
    private static final Pattern NAME = Pattern.compile(
            "\\..+\\.([0-9]{1,10})(?:\\+([0-9]{1,19}))?-[0-9a-f]{1,8}@([A-Za-z0-9._-]{1,64})\\.tmp(dir)?");
    private static final Pattern OLD_NAME = Pattern.compile(
            "\\..+\\.(?i:json|csv|lp|mps|lp\\.gz|mps\\.gz)\\.([0-9]{1,10})-[0-9a-f]{1,8}\\.tmp(?:\\.gz)?");

    private static final long PID = ProcessHandle.current().pid();
    private static final Long START = startTicks(PID);
    private static final String HOST = hostName();

    // The target's name as the temporary names take it: a name made from bytes the locale's encoding
    // cannot read (a result named after such a model) holds characters no path here can take, so
    // those become '_'. The temporary file is renamed to the target by its path, which keeps the bytes.
    static String nameForTemporary(String fileName) {
        CharsetEncoder encoder;
        try {
            encoder = Charset.forName(System.getProperty("sun.jnu.encoding", "UTF-8")).newEncoder();
        } catch (RuntimeException e) {
            return fileName;
        }
        if (fileName.indexOf('\ufffd') < 0 && encoder.canEncode(fileName)) return fileName;
        StringBuilder safe = new StringBuilder(fileName.length());
        for (int k = 0; k < fileName.length(); k++) {
            char c = fileName.charAt(k);
            safe.append(c < 0x80 && c != '\ufffd' ? c : '_');
        }
        return safe.toString();
    }

    // Removes a by-name writer's folder and what is in it. The writer runs on while the JVM stops
    // and may make its file again between the removal of the file and of the folder: tried until
    // the folder is gone, a millisecond apart.
    static void removeFolder(Path temporary, int attempts) {
        for (int attempt = 0; attempt < attempts && Files.isDirectory(temporary, LinkOption.NOFOLLOW_LINKS); attempt++) {
            // What a writer of ours made in it: files (a link or a folder is not followed).
            try (DirectoryStream<Path> entries = Files.newDirectoryStream(temporary)) {
                for (Path entry : entries) Files.deleteIfExists(entry);
                Files.deleteIfExists(temporary);
            } catch (IOException | RuntimeException e) {
                LockSupport.parkNanos(1_000_000L);
            }
        }
    }

    /**
     * The temporary name for a file named fileName, written by this process.
     *
     * @param fileName the target's file name
     * @param suffix   {@code .tmp} for a file, {@code .tmpdir} for a folder
     * @return a name for a file or folder beside it
     */
    static String temporaryName(String fileName, String suffix) {
        String tail = "." + PID + (START == null ? "" : "+" + START) + "-"
                + Integer.toHexString(ThreadLocalRandom.current().nextInt()) + "@" + (HOST == null ? "_" : HOST)
                + suffix;
        int room = NAME_LIMIT - 1 - tail.getBytes(StandardCharsets.UTF_8).length;
        String name = fileName;
        if (name.getBytes(StandardCharsets.UTF_8).length > room) {
            int end = 0;
            int bytes = 0;
            while (end < name.length()) {
                int next = name.offsetByCodePoints(end, 1);
                bytes += name.substring(end, next).getBytes(StandardCharsets.UTF_8).length;
                if (bytes > room) break;
                end = next;
            }
            name = name.substring(0, end);
        }
        return "." + name + tail;
    }

    /**
     * Removes from folder the temporary files that processes of this user on this machine left
     * behind when they ended; files of live processes, of other machines and of other users stay.
     *
     * @param folder the folder
     * @return how many were removed
     */
    static int removeStale(Path folder) {
        Long user = Ownership.userId();
        if (HOST == null || user == null) return 0;
        int removed = 0;
        Instant oldEnough = Instant.now().minus(OLD_NAME_AGE);
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(folder, ".*.tmp*")) {
            for (Path entry : entries) {
                try {
                    if (!isStale(entry, user, oldEnough)) continue;
                    if (Files.isDirectory(entry, LinkOption.NOFOLLOW_LINKS)) removeFolder(entry, 1);
                    if (Files.deleteIfExists(entry)) removed++;
                } catch (IOException | RuntimeException e) {
                    // Left for a later run.
                }
            }
        } catch (IOException | RuntimeException e) {
            // A folder that cannot be listed has nothing this run can remove.
        }
        return removed;
    }

    private static boolean isStale(Path file, Long user, Instant oldEnough) throws IOException {
        String name = file.getFileName().toString();
        Matcher current = NAME.matcher(name);
        Matcher old = OLD_NAME.matcher(name);
        boolean isCurrent = current.matches();
        if (!isCurrent && !old.matches()) return false;
        boolean folder = isCurrent && current.group(4) != null;
        if (folder ? !Files.isDirectory(file, LinkOption.NOFOLLOW_LINKS)
                : !Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS))
            return false;
        if (!user.equals(Ownership.ownerId(file))) return false;
        if (isCurrent) {
            if (!current.group(3).equals(HOST)) return false;
            return !isRunning(Long.parseLong(current.group(1)),
                    current.group(2) == null ? null : Long.valueOf(current.group(2)));
        }
        return !isRunning(Long.parseLong(old.group(1)), null)
                && Files.getLastModifiedTime(file, LinkOption.NOFOLLOW_LINKS).toInstant().isBefore(oldEnough);
    }

    // Whether the process runs here: a process of that id that started at that time (when known).
    // A zombie has ended (its parent has not yet collected it: a killed task's JVM whose parent is
    // an init that does not reap) and will never remove its files. Whatever cannot be read counts
    // as running.
    private static boolean isRunning(long pid, Long start) {
        Optional<ProcessHandle> process = ProcessHandle.of(pid);
        if (process.isEmpty() || !process.get().isAlive() || isZombie(pid)) return false;
        if (start == null) return true;
        Long actual = startTicks(pid);
        return actual == null || actual.equals(start);
    }

    // Field 3 of /proc/PID/stat, the state: Z (zombie) or X (dead) for a process that has ended.
    private static boolean isZombie(long pid) {
        try {
            String stat = Files.readString(Paths.get("/proc", Long.toString(pid), "stat"));
            char state = stat.charAt(stat.lastIndexOf(')') + 2);
            return state == 'Z' || state == 'X';
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }

    // Field 22 of /proc/PID/stat: when the process started, in clock ticks after boot. Fixed for
    // the life of a process, and unlike a wall-clock time not moved when the clock is set. The
    // fields are counted after the command's name, which is in parentheses and may hold spaces.
    private static Long startTicks(long pid) {
        try {
            String stat = Files.readString(Paths.get("/proc", Long.toString(pid), "stat"));
            String[] fields = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
            return Long.valueOf(fields[19]);
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    // The machine's name, without a look-up in the network's name service (which can hang on a
    // badly configured node); characters a host name cannot hold become '_'. Null when unknown.
    private static String hostName() {
        String name = null;
        try {
            name = Files.readString(Paths.get("/proc/sys/kernel/hostname")).strip();
        } catch (IOException | RuntimeException e) {
            // Not Linux.
        }
        if (name == null || name.isEmpty()) name = System.getenv("COMPUTERNAME");
        if (name == null || name.isEmpty()) name = System.getenv("HOSTNAME");
        if (name == null || name.isEmpty()) return null;
        name = name.replaceAll("[^A-Za-z0-9.-]", "_");
        return name.length() > 64 ? name.substring(0, 64) : name;
    }
}
