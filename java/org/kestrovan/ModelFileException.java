// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.IOException;

/**
 * A model file that a reader refused (GLPK's LP or MathProg reader, or the MPS reader, which throws
 * the subclass {@link MpsFormatException}), or a model GLPK's writer could not write. The message
 * reads {@code FILE:LINE: what} where the reader named a line (or {@code FILE: what}); GLPK's
 * readers give the what in GLPK's own words.
 */
public class ModelFileException extends IOException {
    private static final long serialVersionUID = 1L;

    /** The file as it was named to the reader or writer. */
    private final String file;
    /** The 1-based line of the fault, or 0. */
    private final long line;
    /** What is wrong, without the file and line. */
    private final String problem;

    /**
     * @param file    the file as it was named
     * @param line    the 1-based line of the fault, or 0 for none
     * @param problem what is wrong
     */
    ModelFileException(String file, long line, String problem) {
        super(line > 0 ? file + ":" + line + ": " + problem : file + ": " + problem);
        this.file = file;
        this.line = line;
        this.problem = problem;
    }

    /** @return the file as it was named to the reader or writer */
    public String file() {
        return file;
    }

    /** @return the 1-based line of the fault, or 0 where the reader named none */
    public long line() {
        return line;
    }

    /** @return what is wrong, without the file and line */
    public String problem() {
        return problem;
    }
}
