// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/**
 * An MPS file that is not a model the reader accepts. The message reads {@code FILE:LINE: what}
 * (or {@code FILE: what} for a fault of the whole file, such as a missing ENDATA), and quotes at
 * most a few dozen characters of the file, with control characters escaped.
 */
public final class MpsFormatException extends ModelFileException {
    private static final long serialVersionUID = 1L;

    MpsFormatException(String file, long line, String problem) {
        super(file, line, problem);
    }
}
