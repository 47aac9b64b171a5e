// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.util.Arrays;
import java.util.List;

import org.kestrovan.MpsFormatException;

/**
 * The BOUNDS section of an MPS file: each line sets a column's lower or upper bound (or both),
 * and a column takes one of each. It remembers which bound each column has been given and by
 * which type, for the message when a second one comes.
 */
final class MpsBounds {

    private static final double INF = Double.POSITIVE_INFINITY;
    private static final byte LOWER_GIVEN = 1;
    private static final byte UPPER_GIVEN = 2;

    private final MpsScanner scan;
    private final ModelBuilder model;
    private final List<String> notes;
    private String boundSet;
    private byte[] boundFlags = new byte[64];
    private String[] lowerBy = new String[64];
    private String[] upperBy = new String[64];

    MpsBounds(MpsScanner scan, ModelBuilder model, List<String> notes) {
        this.scan = scan;
        this.model = model;
        this.notes = notes;
    }

    /** Makes room for column j, the column just added. */
    void columnAdded(int j) {
        if (j == boundFlags.length) {
            boundFlags = Arrays.copyOf(boundFlags, j * 2);
            lowerBy = Arrays.copyOf(lowerBy, j * 2);
            upperBy = Arrays.copyOf(upperBy, j * 2);
        }
    }

    /** Whether the file gave column j any bound. */
    boolean anyGiven(int j) {
        return boundFlags[j] != 0;
    }

    /** Reads one BOUNDS line; columns are looked up in the table given. */
    void read(NameTable columnTable) throws MpsFormatException {
        boolean needsValue;
        String type = scan.text(0);
        switch (type) {
            case "UP", "LO", "FX", "LI", "UI" -> needsValue = true;
            case "FR", "MI", "PL", "BV" -> needsValue = false;
            case "SC" -> throw scan.error("SC (semi-continuous) bounds are not supported");
            default -> throw scan.error("unknown bound type " + scan.quote(0) + " (known: UP, LO, FX, FR, MI, PL, BV, LI, UI)");
        }
        int setField = -1;
        int columnField;
        if (needsValue) {
            if (scan.fieldCount() == 4) {
                setField = 1;
                columnField = 2;
            } else if (scan.fieldCount() == 3) {
                columnField = 1;
            } else {
                throw scan.error("a " + type + " bound line holds a bound set name, a column name and a value");
            }
        } else if (scan.fieldCount() == 2) {
            columnField = 1;
        } else if (scan.fieldCount() == 4 || scan.fieldCount() == 3 && columnId(columnTable, 2) >= 0) {
            // BV may carry a value (1), which is ignored like the peers do.
            setField = 1;
            columnField = 2;
        } else if (scan.fieldCount() == 3) {
            columnField = 1;
        } else {
            throw scan.error("a " + type + " bound line holds a bound set name and a column name");
        }
        if (setField >= 0) {
            String set = scan.text(setField);
            if (boundSet != null && !boundSet.equals(set))
                throw scan.error("a second BOUNDS set " + scan.quote(setField) + " (only one, " + MpsScanner.escape(boundSet) + ", is read)");
            boundSet = set;
        }
        int j = columnId(columnTable, columnField);
        if (j < 0) throw scan.error("unknown column " + scan.quote(columnField));
        double value = needsValue ? scan.number(scan.fieldCount() - 1, true) : 0;
        boolean lower = !type.equals("UP") && !type.equals("UI") && !type.equals("PL");
        boolean upper = !type.equals("LO") && !type.equals("LI") && !type.equals("MI");
        if (lower && (boundFlags[j] & LOWER_GIVEN) != 0)
            throw scan.error("column " + scan.quote(columnField) + ": " + type + " after " + lowerBy[j]
                    + ": a column takes one lower bound");
        if (upper && (boundFlags[j] & UPPER_GIVEN) != 0)
            throw scan.error("column " + scan.quote(columnField) + ": " + type + " after " + upperBy[j]
                    + ": a column takes one upper bound");
        switch (type) {
            case "UP", "UI" -> {
                model.setColumnUpper(j, value);
                if (type.equals("UP") && value < 0 && (boundFlags[j] & LOWER_GIVEN) == 0 && model.columnLower(j) == 0) {
                    model.setColumnLower(j, -INF);
                    notes.add(scan.where() + ": negative upper bound on column " + scan.quote(columnField)
                            + " with no lower bound given: the lower bound is taken as -infinity");
                }
            }
            case "LO", "LI" -> model.setColumnLower(j, value);
            case "FX" -> {
                if (Double.isInfinite(value)) throw scan.error("a fixed bound must be finite");
                model.setColumnLower(j, value);
                model.setColumnUpper(j, value);
            }
            case "FR" -> {
                model.setColumnLower(j, -INF);
                model.setColumnUpper(j, INF);
            }
            case "MI" -> model.setColumnLower(j, -INF);
            case "PL" -> model.setColumnUpper(j, INF);
            case "BV" -> {
                model.setColumnLower(j, 0);
                model.setColumnUpper(j, 1);
            }
            default -> throw new IllegalStateException(type);
        }
        if (type.equals("LI") || type.equals("UI") || type.equals("BV")) model.setInteger(j);
        if (lower) {
            boundFlags[j] |= LOWER_GIVEN;
            lowerBy[j] = type;
        }
        if (upper) {
            boundFlags[j] |= UPPER_GIVEN;
            upperBy[j] = type;
        }
    }

    private int columnId(NameTable columnTable, int field) {
        byte[] buf = scan.buffer();
        int s = scan.start(field);
        int e = scan.end(field);
        return columnTable.find(buf, s, e, NameTable.hash(buf, s, e));
    }
}
