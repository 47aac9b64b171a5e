// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** How {@link Model#readMps(java.nio.file.Path, MpsFormat)} splits the lines of an MPS file into fields. */
public enum MpsFormat {
    /**
     * Each data line is split at blanks, unless it is laid out in the fixed columns, its fixed
     * fields are filled the way the section fills them, and the split at blanks cannot be right:
     * it gives a number of fields the section does not take (a blank column name, a '$'
     * comment), a fixed field holds a blank (a name with a blank in it), or text lies beyond the
     * fields (a comment, a sequence number in columns 73-80). Reads free files and fixed files,
     * GLPK's examples among them.
     */
    AUTO,
    /**
     * Fixed MPS, as glpsol --mps reads it: fields by column (2-3, 5-12, 15-22, 25-36, 40-47,
     * 50-61), trimmed at the ends; names may hold blanks, which are kept inside. A blank column
     * name continues the column before, a blank set name is the set before, a '$' in the first
     * column of field 3 or 5 starts a comment, columns 73 on are not read. A data line with other
     * text outside the fields, a tab, or fields that are not whole pairs is refused.
     */
    FIXED,
    /** Free MPS: fields separated by blanks or tabs; names hold no blank. */
    FREE
}
