// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.IOException;

/**
 * An MPS file that is not a model the reader accepts. The message reads {@code FILE:LINE: what}
 * (or {@code FILE: what} for a fault of the whole file, such as a missing ENDATA), and quotes at
 * most a few dozen characters of the file, with control characters escaped.
 */
public final class MpsFormatException extends IOException {
    private static final long serialVersionUID = 1L;

    /** The file as it was named to the reader. */
    private final String file;
    /** The 1-based line of the fault, or 0. */
    private final long line;
    /** What is wrong, without the file and line. */
    private final String problem;

    MpsFormatException(String file, long line, String problem) {
        super(line > 0 ? file + ":" + line + ": " + problem : file + ": " + problem);
        this.file = file;
        this.line = line;
        this.problem = problem;
    }

    /** @return the file as it was named to the reader */
    public String file() {
        return file;
    }

    /** @return the 1-based line of the fault, or 0 when the fault belongs to the whole file */
    public long line() {
        return line;
    }

    /** @return what is wrong, without the file and line */
    public String problem() {
        return problem;
    }
}
