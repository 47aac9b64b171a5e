// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** How {@link Model#readMps(java.nio.file.Path, MpsFormat)} splits the lines of an MPS file into fields. */
public enum MpsFormat {
    /**
     * Fields are separated by blanks (free MPS, which also reads every fixed-format file whose
     * names hold no blank). A data line is read by the fixed columns instead when it fits them,
     * its fixed fields have a count the section accepts, and one of those fields holds a blank:
     * that is a fixed-format name with a blank in it.
     */
    AUTO,
    /**
     * Fixed MPS: fields by column (2-3, 5-12, 15-22, 25-36, 40-47, 50-61); names may hold blanks,
     * which are kept inside and trimmed at the ends. A data line with text outside the fields is
     * refused.
     */
    FIXED,
    /** Free MPS: fields separated by blanks or tabs; names hold no blank. */
    FREE
}
