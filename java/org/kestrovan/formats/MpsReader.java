// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.PushbackInputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.zip.GZIPInputStream;
import java.util.zip.ZipException;

import org.kestrovan.Model;
import org.kestrovan.ModelFormat;
import org.kestrovan.MpsFormatException;
import org.kestrovan.internal.ApiAccess;

/**
 * Reads an MPS file into a {@link Model} as GLPK's reader (glpsol) does, and OBJSENSE and OBJNAME too.
 *
 * <ul>
 * <li>Sections in this order, each at most once: NAME, OBJSENSE and OBJNAME (either order, before
 * ROWS), ROWS, COLUMNS, RHS, RANGES, BOUNDS, ENDATA. OBJSENSE takes MAX or MIN (also MAXIMIZE,
 * MINIMIZE and the -ISE spellings) on its own line or on the next one; OBJNAME likewise names the
 * objective row (glpsol 5.0 refuses both sections). Lines starting with '*' are comments. Text
 * after ENDATA is not read.
 * <li>ROWS: N, E, L, G. The objective is the N row OBJNAME names, else the first N row; other N
 * rows are dropped with their entries (a non-zero right-hand side of one is noted).
 * <li>COLUMNS: a column's entries must be contiguous; a row given twice in a column is refused.
 * {@code 'MARKER' 'INTORG'} and {@code 'MARKER' 'INTEND'} enclose integer columns.
 * <li>RHS: the objective row's right-hand side r makes the objective constant r, as GLPK's reader
 * does, so that objectives agree with glpsol's (clp and the older MPS convention take -r: on
 * CoinUtils' e226, whose objective row has RHS -7.113, glpsol reports -25.86492907 and clp
 * -11.63892907). One RHS set and one RANGES set are read; a second set is refused.
 * <li>RANGES R on a row with right-hand side r: E row [r, r+R] for R &gt; 0, [r+R, r] for R &lt; 0;
 * L row [r-|R|, r]; G row [r, r+|R|]. N rows take no range.
 * <li>BOUNDS UP LO FX FR MI PL BV LI UI. Columns default to [0, +inf), an integer column with no
 * BOUNDS line at all to [0, 1]. A negative UP on a column with no lower bound given (so far)
 * makes the lower bound -inf, with a note; a negative UI does not. A column takes one lower and
 * one upper bound: a second one (UP twice, LO after FX, FR after MI...) is refused. SC
 * (semi-continuous) bounds are refused as not supported.
 * <li>Values of 1e30 or more in magnitude in RHS, RANGES and BOUNDS are infinite, as are the
 * words INF and INFINITY; matrix values and costs must be finite. Numbers are read exactly (the
 * double nearest the decimal); D may stand for E in an exponent.
 * <li>Fields: see {@link ModelFormat}. gzip-compressed files are recognised by their first bytes.
 * </ul>
 *
 * <p>Hand-written rather than built on a general parser because speed and bounded cost on any
 * input are its job: it works on the bytes in one reused buffer ({@link MpsScanner}: lines,
 * fields and numbers), looks names up in its own open-addressing tables over those bytes
 * ({@link NameTable}: one String per distinct name), and refuses a line longer than 1 MiB or a
 * control character as soon as it sees one. This class is the section grammar; it fills the model
 * through a {@link ModelBuilder}. Readers of other formats go beside it and build the same way.
 */
public final class MpsReader {

    private static final double INF = Double.POSITIVE_INFINITY;
    private static final String COLUMNS_LINE =
            "a COLUMNS line holds a column name and one or two pairs of row name and value";

    // Sections, in file order.
    private static final int NONE = 0;
    private static final int NAME = 1;
    private static final int OBJSENSE = 2;
    private static final int OBJNAME = 3;
    private static final int ROWS = 4;
    private static final int COLUMNS = 5;
    private static final int RHS = 6;
    private static final int RANGES = 7;
    private static final int BOUNDS = 8;
    private static final String[] SECTION_NAMES = {"", "NAME", "OBJSENSE", "OBJNAME", "ROWS", "COLUMNS", "RHS",
        "RANGES", "BOUNDS"};

    // Where a row name leads: the objective, a dropped N row, or a model row (>= 0).
    private static final int OBJECTIVE_ROW = -1;
    private static final int DROPPED_ROW = -2;

    private final MpsScanner scan;
    private final ModelBuilder model = new ModelBuilder();
    private final List<String> notes = new ArrayList<>();
    private final MpsBounds bounds;
    private int section = NONE;
    private int lastSection = NONE;
    private final boolean[] seen = new boolean[BOUNDS + 1];
    private boolean senseGiven;
    private boolean objectiveNameGiven;

    private final NameTable rowTable = new NameTable();
    private int[] rowTarget = new int[64];
    private byte[] rowKind = new byte[64];
    private String requestedObjective;
    private String objectiveRow;
    private double[] rhs = new double[64];
    private double[] range = new double[64];
    private byte[] modelRowKind = new byte[64];
    private boolean objectiveRhsGiven;
    private String rhsSet;
    private String rangeSet;

    private final NameTable columnTable = new NameTable();
    private int currentColumn = -1;
    private boolean currentHasCost;
    private boolean inIntegerBlock;
    private int[] rowLastColumn = new int[64];

    private MpsReader(MpsScanner scan) {
        this.scan = scan;
        this.bounds = new MpsBounds(scan, model, notes);
    }

    static Model read(Path file, ModelFormat format) throws IOException {
        if (format == null) throw new NullPointerException("format");
        try (InputStream raw = Files.newInputStream(file)) {
            return read(raw, file.toString(), format);
        }
    }

    /** Reads from a stream (gzip-compressed or not); source names it in messages. */
    public static Model read(InputStream raw, String source, ModelFormat format) throws IOException {
        PushbackInputStream peek = new PushbackInputStream(raw, 2);
        byte[] magic = new byte[2];
        int got = peek.readNBytes(magic, 0, 2);
        peek.unread(magic, 0, got);
        boolean gzip = got == 2 && (magic[0] & 0xff) == 0x1f && (magic[1] & 0xff) == 0x8b;
        InputStream in;
        try {
            in = gzip ? new GZIPInputStream(peek, 1 << 16) : peek;
        } catch (ZipException | EOFException e) {
            throw ApiAccess.api().mpsFormatException().of(source, 0, "broken gzip data (" + e.getMessage() + ")");
        }
        MpsScanner scan = new MpsScanner(in, source, format);
        try {
            return new MpsReader(scan).parse();
        } catch (ZipException | EOFException e) {
            if (!gzip) throw e;
            throw ApiAccess.api().mpsFormatException().of(source, scan.lineNumber(), "broken gzip data (" + e.getMessage() + ")");
        }
    }

    // ---- lines ----

    private Model parse() throws IOException {
        boolean ended = false;
        boolean anyLine = false;
        while (!ended && scan.nextLine()) {
            if (readLine()) anyLine = true;
            if (section < 0) ended = true;
        }
        if (!anyLine) throw ApiAccess.api().mpsFormatException().of(scan.source(), 0, "the file holds no model");
        if (!ended) throw ApiAccess.api().mpsFormatException().of(scan.source(), 0, "the file ends without ENDATA");
        return finish();
    }

    /** Handles one line; false for a blank or comment line. */
    private boolean readLine() throws MpsFormatException {
        if (!scan.splitLine()) return false;
        if (scan.isHeader()) {
            startSection();
            return true;
        }
        if (!scan.chooseFields(shape(section)))
            throw scan.error(section == COLUMNS ? COLUMNS_LINE : vectorLine(SECTION_NAMES[section]));
        switch (section) {
            case NONE, NAME -> throw scan.error("data line outside a section");
            case OBJSENSE -> readSense(0);
            case OBJNAME -> readObjectiveName(0);
            case ROWS -> readRow();
            case COLUMNS -> readColumnLine();
            case RHS -> readRhsLine();
            case RANGES -> readRangeLine();
            case BOUNDS -> bounds.read(columnTable);
            default -> throw new IllegalStateException();
        }
        return true;
    }

    // The shape of a fixed-format line in each section.
    private static int shape(int section) {
        return switch (section) {
            case ROWS -> MpsScanner.ROWS_LINE;
            case COLUMNS -> MpsScanner.COLUMNS_LINE;
            case RHS, RANGES -> MpsScanner.VECTOR_LINE;
            case BOUNDS -> MpsScanner.BOUNDS_LINE;
            default -> MpsScanner.OTHER_LINE;
        };
    }

    // ---- sections ----

    private void startSection() throws MpsFormatException {
        int next;
        if (scan.is(0, "NAME")) next = NAME;
        else if (scan.is(0, "OBJSENSE")) next = OBJSENSE;
        else if (scan.is(0, "OBJNAME")) next = OBJNAME;
        else if (scan.is(0, "ROWS")) next = ROWS;
        else if (scan.is(0, "COLUMNS")) next = COLUMNS;
        else if (scan.is(0, "RHS")) next = RHS;
        else if (scan.is(0, "RANGES")) next = RANGES;
        else if (scan.is(0, "BOUNDS")) next = BOUNDS;
        else if (scan.is(0, "ENDATA")) {
            section = -1;
            return;
        } else {
            throw scan.error("unknown or unsupported section " + scan.quote(0)
                    + " (known: NAME, OBJSENSE, OBJNAME, ROWS, COLUMNS, RHS, RANGES, BOUNDS, ENDATA)");
        }
        String title = SECTION_NAMES[next];
        int rank = next == OBJNAME ? OBJSENSE : next;
        int lastRank = lastSection == OBJNAME ? OBJSENSE : lastSection;
        if (rank < lastRank) throw scan.error(title + " after " + SECTION_NAMES[lastSection]);
        if (seen[next]) throw scan.error("a second " + title + " section");
        if (next == COLUMNS && !seen[ROWS]) throw scan.error("COLUMNS before ROWS");
        if (next > COLUMNS && !seen[COLUMNS]) throw scan.error(title + " before COLUMNS");
        seen[next] = true;
        section = next;
        lastSection = next;
        switch (next) {
            case NAME -> model.setName(scan.restOfLine(0, 4));
            case OBJSENSE -> {
                if (scan.fieldCount() > 1) readSense(1);
            }
            case OBJNAME -> {
                if (scan.fieldCount() > 1) readObjectiveName(1);
            }
            default -> {
            }
        }
    }

    private void readSense(int first) throws MpsFormatException {
        if (scan.fieldCount() - first != 1) throw scan.error("OBJSENSE takes one word, MAX or MIN");
        if (senseGiven) throw scan.error("a second objective sense");
        if (scan.is(first, "MAX") || scan.is(first, "MAXIMIZE") || scan.is(first, "MAXIMISE")) model.setMaximize(true);
        else if (scan.is(first, "MIN") || scan.is(first, "MINIMIZE") || scan.is(first, "MINIMISE")) model.setMaximize(false);
        else throw scan.error("unknown objective sense " + scan.quote(first) + " (use MAX or MIN)");
        senseGiven = true;
    }

    private void readObjectiveName(int first) throws MpsFormatException {
        if (scan.fieldCount() - first != 1) throw scan.error("OBJNAME takes one row name");
        if (objectiveNameGiven) throw scan.error("a second objective name");
        requestedObjective = scan.text(first);
        objectiveNameGiven = true;
    }

    private void readRow() throws MpsFormatException {
        if (scan.fieldCount() != 2) throw scan.error("a ROWS line holds a row type and a row name");
        byte[] buf = scan.buffer();
        if (scan.end(0) - scan.start(0) != 1) throw scan.error("unknown row type " + scan.quote(0) + " (use N, E, L or G)");
        byte kind = buf[scan.start(0)];
        if (kind != 'N' && kind != 'E' && kind != 'L' && kind != 'G')
            throw scan.error("unknown row type " + scan.quote(0) + " (use N, E, L or G)");
        int s = scan.start(1);
        int e = scan.end(1);
        int hash = NameTable.hash(buf, s, e);
        if (rowTable.find(buf, s, e, hash) >= 0) throw scan.error("row " + scan.quote(1) + " is defined twice");
        int id = rowTable.add(buf, s, e, hash);
        if (id >= rowTarget.length) growRowIds();
        String rowName = rowTable.string(id);
        if (kind == 'N') {
            boolean objective = requestedObjective != null ? rowName.equals(requestedObjective) : objectiveRow == null;
            if (objective) objectiveRow = rowName;
            rowTarget[id] = objective ? OBJECTIVE_ROW : DROPPED_ROW;
            rowKind[id] = kind;
            return;
        }
        int i = model.addRow(rowName);
        if (i == rhs.length) {
            rhs = Arrays.copyOf(rhs, i * 2);
            range = Arrays.copyOf(range, i * 2);
            rowLastColumn = Arrays.copyOf(rowLastColumn, i * 2);
            modelRowKind = Arrays.copyOf(modelRowKind, i * 2);
        }
        modelRowKind[i] = kind;
        range[i] = Double.NaN;
        rowTarget[id] = i;
        rowKind[id] = kind;
    }

    private void growRowIds() {
        rowTarget = Arrays.copyOf(rowTarget, rowTarget.length * 2);
        rowKind = Arrays.copyOf(rowKind, rowKind.length * 2);
    }

    private void readColumnLine() throws MpsFormatException {
        if (scan.fieldCount() == 3 && scan.is(1, "'MARKER'")) {
            if (scan.is(2, "'INTORG'")) inIntegerBlock = true;
            else if (scan.is(2, "'INTEND'")) inIntegerBlock = false;
            else throw scan.error("unknown MARKER keyword " + scan.quoteUnquoted(2) + " (known: 'INTORG', 'INTEND')");
            return;
        }
        if (scan.fieldCount() != 3 && scan.fieldCount() != 5) throw scan.error(COLUMNS_LINE);
        byte[] buf = scan.buffer();
        int s = scan.start(0);
        int e = scan.end(0);
        // A blank column name (fixed MPS only) continues the column of the line before.
        if (s == e && currentColumn < 0) throw scan.error("the first COLUMNS line names no column");
        if (s < e && (currentColumn < 0 || !columnTable.equals(currentColumn, buf, s, e))) {
            int hash = NameTable.hash(buf, s, e);
            if (columnTable.find(buf, s, e, hash) >= 0)
                throw scan.error("column " + scan.quote(0) + " appears again after other columns (its entries must be contiguous)");
            int id = columnTable.add(buf, s, e, hash);
            int j = model.addColumn(columnTable.string(id), inIntegerBlock);
            bounds.columnAdded(j);
            currentColumn = j;
            currentHasCost = false;
        }
        int j = currentColumn;
        for (int f = 1; f < scan.fieldCount(); f += 2) {
            int target = rowTarget(f);
            double value = scan.number(f + 1, false);
            if (target == OBJECTIVE_ROW) {
                if (currentHasCost) throw scan.error("column " + columnTable.quoted(j) + " has two costs");
                currentHasCost = true;
                model.setCost(j, value);
            } else if (target >= 0) {
                if (rowLastColumn[target] == j + 1)
                    throw scan.error("column " + columnTable.quoted(j) + " has two entries in row " + scan.quote(f));
                rowLastColumn[target] = j + 1;
                model.appendEntry(target, j, value);
            }
        }
    }

    private void readRhsLine() throws MpsFormatException {
        int first = vectorStart("RHS");
        if (first == 1) rhsSet = sameSet(rhsSet, "RHS");
        for (int f = first; f < scan.fieldCount(); f += 2) {
            int target = rowTarget(f);
            double value = scan.number(f + 1, true);
            if (target == OBJECTIVE_ROW) {
                if (objectiveRhsGiven) throw scan.error("a second right-hand side for row " + scan.quote(f));
                if (Double.isInfinite(value)) throw scan.error("the objective row's right-hand side must be finite");
                objectiveRhsGiven = true;
                model.setObjectiveConstant(value == 0 ? 0.0 : value);
            } else if (target == DROPPED_ROW) {
                if (value != 0)
                    notes.add(scan.where() + ": right-hand side of free row " + scan.quote(f) + " ignored");
            } else {
                if (rhsGiven(target)) throw scan.error("a second right-hand side for row " + scan.quote(f));
                if (modelRowKind[target] == 'E' && Double.isInfinite(value))
                    throw scan.error("equality row " + scan.quote(f) + " has an infinite right-hand side");
                rhs[target] = value;
                markRhs(target);
            }
        }
    }

    // Rows whose right-hand side has been given, as a bit set grown on demand.
    private long[] rhsGivenBits = new long[1];

    private boolean rhsGiven(int row) {
        int word = row >>> 6;
        return word < rhsGivenBits.length && (rhsGivenBits[word] & (1L << row)) != 0;
    }

    private void markRhs(int row) {
        int word = row >>> 6;
        if (word >= rhsGivenBits.length) rhsGivenBits = Arrays.copyOf(rhsGivenBits, Math.max(word + 1, rhsGivenBits.length * 2));
        rhsGivenBits[word] |= 1L << row;
    }

    private void readRangeLine() throws MpsFormatException {
        int first = vectorStart("RANGES");
        if (first == 1) rangeSet = sameSet(rangeSet, "RANGES");
        for (int f = first; f < scan.fieldCount(); f += 2) {
            int target = rowTarget(f);
            double value = scan.number(f + 1, true);
            if (target < 0) throw scan.error("row " + scan.quote(f) + " is a free (N) row and takes no range");
            if (!Double.isNaN(range[target])) throw scan.error("a second range for row " + scan.quote(f));
            range[target] = value;
        }
    }

    // RHS and RANGES lines: pairs of row name and value, after a set name when the count is odd.
    private int vectorStart(String title) throws MpsFormatException {
        int first = scan.fieldCount() % 2;
        if (scan.fieldCount() - first != 2 && scan.fieldCount() - first != 4)
            throw scan.error(vectorLine(title));
        return first;
    }

    private static String vectorLine(String title) {
        return "a " + title + " line holds a set name and one or two pairs of row name and value";
    }

    private String sameSet(String current, String title) throws MpsFormatException {
        if (current != null && !scan.equalsText(0, current))
            throw scan.error("a second " + title + " set " + scan.quote(0) + " (only one, " + MpsScanner.escape(current) + ", is read)");
        return current != null ? current : scan.text(0);
    }

    // ---- the end ----

    private Model finish() throws MpsFormatException {
        if (!seen[ROWS]) throw ApiAccess.api().mpsFormatException().of(scan.source(), 0, "no ROWS section");
        if (requestedObjective != null && objectiveRow == null)
            throw ApiAccess.api().mpsFormatException().of(scan.source(), 0, "OBJNAME names " + requestedObjective + ", which is not an N row");
        for (int id = 0; id < rowTable.count; id++) {
            int i = rowTarget[id];
            if (i < 0) continue;
            double r = rhs[i];
            double rng = range[i];
            boolean ranged = !Double.isNaN(rng);
            switch (rowKind[id]) {
                case 'E' -> model.setRowBounds(i, ranged && rng < 0 ? r + rng : r, ranged && rng > 0 ? r + rng : r);
                case 'L' -> model.setRowBounds(i, ranged ? r - Math.abs(rng) : -INF, r);
                default -> model.setRowBounds(i, r, ranged ? r + Math.abs(rng) : INF);
            }
        }
        for (int j = 0; j < model.columnCount(); j++)
            if (model.isInteger(j) && !bounds.anyGiven(j)) model.setColumnUpper(j, 1);
        try {
            return model.build(notes.isEmpty() ? List.of() : Collections.unmodifiableList(new ArrayList<>(notes)));
        } catch (IllegalArgumentException e) {
            // Two names apart in bytes but not as text (bytes that are not UTF-8 read as U+FFFD).
            throw ApiAccess.api().mpsFormatException().of(scan.source(), 0, e.getMessage());
        }
    }

    // ---- names ----

    private int rowTarget(int field) throws MpsFormatException {
        byte[] buf = scan.buffer();
        int s = scan.start(field);
        int e = scan.end(field);
        int id = rowTable.find(buf, s, e, NameTable.hash(buf, s, e));
        if (id < 0) throw scan.error("unknown row " + scan.quote(field));
        return rowTarget[id];
    }
}
