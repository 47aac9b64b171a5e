// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.BufferedWriter;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.channels.Channels;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.time.Duration;
import java.time.Instant;
import java.util.HashMap;
import java.util.Map;
import java.util.Optional;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ThreadLocalRandom;
import java.util.concurrent.locks.LockSupport;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Files written whole or not at all: the content goes to a temporary file beside the target, which
 * is renamed over the target once complete and on disk. The temporary files of this process are
 * removed when the JVM stops on SIGTERM, SIGINT or SIGHUP (through a shutdown hook; the JVM then
 * exits with 128 plus the signal's number), and those that a process of ours left behind when it
 * could not remove them (SIGKILL, a machine that went down) are removed by the next run that
 * writes into their folder on the same machine.
 *
 * <p>A temporary name is {@code .NAME.PID+START-RANDOM@HOST.tmp}: NAME the target's file name
 * (shortened when the whole would be too long for the file system), PID the writing process's id,
 * START its start time in clock ticks after boot (where Linux gives it; {@code +START} is left out
 * elsewhere), RANDOM 32 random bits in hex, HOST this machine's name. A file of that form is
 * removed only when HOST is this machine, the file belongs to this user, and no process PID runs
 * here, or the one that runs started at another time than START (its PID was used again). Earlier
 * versions named the file {@code .NAME.PID-RANDOM.tmp}, with NAME ending in .json or .csv and no
 * host: such a file may come from any machine sharing the folder, so it is removed only when it
 * also has not changed for an hour, far longer than a write takes.
 */
final class TemporaryFiles {

    private TemporaryFiles() {
    }

    /** Writes the content of a file. */
    interface Content {
        void writeTo(Writer writer) throws IOException;
    }

    // Most file systems take names of at most 255 bytes.
    private static final int NAME_LIMIT = 255;
    private static final Duration OLD_NAME_AGE = Duration.ofHours(1);

    private static final Pattern NAME = Pattern.compile(
            "\\..+\\.([0-9]{1,10})(?:\\+([0-9]{1,19}))?-[0-9a-f]{1,8}@([A-Za-z0-9._-]{1,64})\\.tmp");
    private static final Pattern OLD_NAME =
            Pattern.compile("\\..+\\.(?i:json|csv)\\.([0-9]{1,10})-[0-9a-f]{1,8}\\.tmp");

    private static final long PID = ProcessHandle.current().pid();
    private static final Long START = startTicks(PID);
    private static final String HOST = hostName();
    private static final Long USER = userId();

    // The files of this process being written, each with its open channel; the hook closes and
    // removes them. Creating a file and adding it happen under the lock, so no file is created
    // after the hook has run.
    private static final Object LOCK = new Object();
    private static final Map<Path, FileChannel> OPEN = new HashMap<>();
    private static boolean stopping;
    private static boolean hookAdded;

    private static final Set<Path> SWEPT = ConcurrentHashMap.newKeySet();

    /**
     * Writes the content to target through a temporary file beside it: target is then either as
     * it was or whole. The first write into a folder first removes what earlier processes left
     * there.
     */
    static void write(Path target, Content content) throws IOException {
        Path folder = target.toAbsolutePath().getParent();
        if (SWEPT.add(folder)) removeStale(folder);
        Path temporary;
        FileChannel channel;
        while (true) {
            temporary = folder.resolve(temporaryName(target.getFileName().toString()));
            try {
                channel = create(temporary);
                break;
            } catch (FileAlreadyExistsException e) {
                continue;
            } catch (FileSystemException e) {
                // Said of the folder where it is the folder's fault: a read-only one.
                String why = e instanceof AccessDeniedException || "Read-only file system".equals(e.getReason())
                        ? SolutionWriter.unwritableFolder(folder) : null;
                throw why == null ? e : new FileSystemException(target.toString(), null, why);
            }
        }
        boolean moved = false;
        try {
            Writer writer = new BufferedWriter(new OutputStreamWriter(Channels.newOutputStream(channel),
                    StandardCharsets.UTF_8), 1 << 16);
            content.writeTo(writer);
            writer.flush();
            // On disk before the rename: a machine that goes down right after cannot leave an
            // empty or partial file under the final name.
            channel.force(true);
            channel.close();
            Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            moved = true;
        } catch (IOException | RuntimeException e) {
            if (isStopping()) awaitHalt();
            throw e;
        } finally {
            synchronized (LOCK) {
                OPEN.remove(temporary);
            }
            if (!moved) {
                channel.close();
                Files.deleteIfExists(temporary);
            }
        }
    }

    private static FileChannel create(Path temporary) throws IOException {
        synchronized (LOCK) {
            if (!stopping) {
                if (!hookAdded) {
                    try {
                        Runtime.getRuntime()
                                .addShutdownHook(new Thread(TemporaryFiles::removeOwn, "kestrovan-cleanup"));
                    } catch (IllegalStateException e) {
                        // The JVM is already stopping.
                        stopping = true;
                    }
                    hookAdded = true;
                }
                if (!stopping) {
                    FileChannel channel = FileChannel.open(temporary, StandardOpenOption.CREATE_NEW,
                            StandardOpenOption.WRITE);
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
                    entry.getValue().close();
                } catch (IOException e) {
                    // Removed below all the same.
                }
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

    /** The temporary name for a file named fileName, written by this process. */
    static String temporaryName(String fileName) {
        String tail = "." + PID + (START == null ? "" : "+" + START) + "-"
                + Integer.toHexString(ThreadLocalRandom.current().nextInt()) + "@" + (HOST == null ? "_" : HOST)
                + ".tmp";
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
     * behind when they ended; returns how many. Files of live processes, of other machines and of
     * other users stay.
     */
    static int removeStale(Path folder) {
        if (HOST == null || USER == null) return 0;
        int removed = 0;
        Instant oldEnough = Instant.now().minus(OLD_NAME_AGE);
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(folder, ".*.tmp")) {
            for (Path entry : entries) {
                try {
                    if (isStale(entry, oldEnough) && Files.deleteIfExists(entry)) removed++;
                } catch (IOException | RuntimeException e) {
                    // Left for a later run.
                }
            }
        } catch (IOException | RuntimeException e) {
            // A folder that cannot be listed has nothing this run can remove.
        }
        return removed;
    }

    private static boolean isStale(Path file, Instant oldEnough) throws IOException {
        String name = file.getFileName().toString();
        Matcher current = NAME.matcher(name);
        Matcher old = OLD_NAME.matcher(name);
        boolean isCurrent = current.matches();
        if (!isCurrent && !old.matches()) return false;
        if (!Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) return false;
        if (!USER.equals(owner(file))) return false;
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

    private static Long owner(Path file) {
        try {
            return ((Number) Files.getAttribute(file, "unix:uid", LinkOption.NOFOLLOW_LINKS)).longValue();
        } catch (IOException | RuntimeException e) {
            return null;
        }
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

    // The effective user id, from /proc/self/status ("Uid:" real, effective, saved, file system).
    private static Long userId() {
        try {
            for (String line : Files.readAllLines(Paths.get("/proc/self/status")))
                if (line.startsWith("Uid:")) return Long.valueOf(line.substring(4).trim().split("\\s+")[1]);
        } catch (IOException | RuntimeException e) {
            // Unknown: nothing is removed.
        }
        return null;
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
