// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFileAttributeView;

/**
 * Who owns a file and who else may change it: what the loader asks of every place it loads native
 * code from. A library is as trusted as the least trusted user who could have written it, or could
 * swap it between its check and its loading: so the file, its folder and every folder above it
 * must belong to this user or to root, and neither the file nor its folder may be writable by a
 * group or by others. A folder further up may be writable by others only with the sticky bit (as
 * {@code /tmp}), which keeps them from renaming what they do not own. The group's write bit is
 * no one else's where the group is its owner's private group (the scheme with which Debian and
 * Ubuntu give each user a group of the same name and, by a umask of 002, group-writable files):
 * a group of the owner's name that has no other member. Links are followed first: the place
 * checked is where the bytes are.
 *
 * <p>Where the file system has no POSIX owners and modes (Windows), nothing is refused here.
 */
final class Ownership {

    private static final int GROUP_OR_OTHERS_WRITE = 0022;
    private static final int GROUP_WRITE = 0020;
    private static final int STICKY = 01000;
    private static final long ROOT = 0;

    private static final Long USER = readUserId();

    private Ownership() {
    }

    /** The effective user id of this process, or null where it cannot be read. */
    static Long userId() {
        return USER;
    }

    /** The numeric owner of the file itself (a link is not followed), or null where unknown. */
    static Long ownerId(Path file) {
        try {
            return ((Number) Files.getAttribute(file, "unix:uid", LinkOption.NOFOLLOW_LINKS)).longValue();
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    /**
     * Why native code at file must not be loaded, or null where it may: see the class. The file's
     * links are followed; the reason names the place at fault.
     */
    static String whyNotTrusted(Path file) {
        if (!hasOwners(file)) return null;
        Path real;
        try {
            real = file.toRealPath();
        } catch (IOException e) {
            return "cannot be read (" + e + ")";
        }
        String via = real.equals(file.toAbsolutePath()) ? "" : " (the link's target)";
        String why = whyNotTrustedPlace(real, "the file " + real + via, false, false);
        if (why == null) why = whyNotTrustedFolderAndAbove(real.getParent(), false);
        return why;
    }

    /**
     * Why folder must not hold native code this process loads, or null where it may: the folder
     * and those above it as for a library's folder; with mine, the folder itself must belong to
     * this user (a folder this process writes its cache into). folder must exist.
     */
    static String whyNotTrustedFolder(Path folder, boolean mine) {
        if (!hasOwners(folder)) return null;
        Path real;
        try {
            real = folder.toRealPath();
        } catch (IOException e) {
            return "cannot be read (" + e + ")";
        }
        return whyNotTrustedFolderAndAbove(real, mine);
    }

    private static String whyNotTrustedFolderAndAbove(Path real, boolean mine) {
        String why = whyNotTrustedPlace(real, "the folder " + real, mine, false);
        for (Path above = real.getParent(); why == null && above != null; above = above.getParent())
            why = whyNotTrustedPlace(above, "the folder " + above + " above it", false, true);
        return why;
    }

    private static String whyNotTrustedPlace(Path place, String what, boolean mine, boolean stickyWillDo) {
        long owner;
        int mode;
        try {
            owner = ((Number) Files.getAttribute(place, "unix:uid", LinkOption.NOFOLLOW_LINKS)).longValue();
            mode = (Integer) Files.getAttribute(place, "unix:mode", LinkOption.NOFOLLOW_LINKS);
        } catch (IOException | RuntimeException e) {
            return what + " cannot be checked (" + e + ")";
        }
        boolean ownerTrusted = USER != null && owner == USER || !mine && owner == ROOT;
        if (!ownerTrusted)
            return what + " belongs to " + userName(place, owner) + (mine ? ", not to this user"
                    : ", neither this user nor root");
        int othersWrite = mode & GROUP_OR_OTHERS_WRITE;
        if ((othersWrite & GROUP_WRITE) != 0 && isPrivateGroup(place, owner)) othersWrite &= ~GROUP_WRITE;
        if (othersWrite != 0 && !(stickyWillDo && (mode & STICKY) != 0))
            return what + " can be written by users other than its owner (mode " + Integer.toOctalString(mode & 07777)
                    + ")";
        return null;
    }

    // Whether the place's group is its owner's alone: named as the owner, with no member listed in
    // /etc/group and no other user in /etc/passwd whose own group it is. Whatever cannot be read
    // counts as shared.
    private static boolean isPrivateGroup(Path place, long owner) {
        try {
            PosixFileAttributeView view =
                    Files.getFileAttributeView(place, PosixFileAttributeView.class, LinkOption.NOFOLLOW_LINKS);
            var attributes = view.readAttributes();
            if (!attributes.group().getName().equals(attributes.owner().getName())) return false;
            long gid = ((Number) Files.getAttribute(place, "unix:gid", LinkOption.NOFOLLOW_LINKS)).longValue();
            for (String line : Files.readAllLines(Paths.get("/etc/group"))) {
                String[] fields = line.split(":", -1);
                if (fields.length >= 4 && fields[2].equals(Long.toString(gid))
                        && !(fields[3].isEmpty() || fields[3].equals(attributes.owner().getName())))
                    return false;
            }
            for (String line : Files.readAllLines(Paths.get("/etc/passwd"))) {
                String[] fields = line.split(":", -1);
                if (fields.length >= 4 && fields[3].equals(Long.toString(gid))
                        && !fields[2].equals(Long.toString(owner)))
                    return false;
            }
            return true;
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }

    private static String userName(Path place, long owner) {
        try {
            PosixFileAttributeView view =
                    Files.getFileAttributeView(place, PosixFileAttributeView.class, LinkOption.NOFOLLOW_LINKS);
            return "user " + view.getOwner().getName() + " (uid " + owner + ")";
        } catch (IOException | RuntimeException e) {
            return "uid " + owner;
        }
    }

    private static boolean hasOwners(Path path) {
        return USER != null && path.getFileSystem().supportedFileAttributeViews().contains("unix");
    }

    // The effective user id, from /proc/self/status ("Uid:" real, effective, saved, file system);
    // elsewhere the owner of a file this process creates.
    private static Long readUserId() {
        try {
            for (String line : Files.readAllLines(Paths.get("/proc/self/status")))
                if (line.startsWith("Uid:")) return Long.valueOf(line.substring(4).trim().split("\\s+")[1]);
        } catch (IOException | RuntimeException e) {
            // Not Linux.
        }
        Path probe = null;
        try {
            probe = Files.createTempFile("kestrovan-owner", ".tmp");
            return ownerId(probe);
        } catch (IOException | RuntimeException e) {
            return null;
        } finally {
            if (probe != null) {
                try {
                    Files.deleteIfExists(probe);
                } catch (IOException e) {
                    // Left in the temporary folder.
                }
            }
        }
    }
}
