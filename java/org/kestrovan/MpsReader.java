// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.PushbackInputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.zip.GZIPInputStream;
import java.util.zip.ZipException;

/**
 * Reads an MPS file into a {@link Model}, by the conventions glpsol and clp share.
 *
 * <ul>
 * <li>Sections in this order, each at most once: NAME, OBJSENSE and OBJNAME (either order, before
 * ROWS), ROWS, COLUMNS, RHS, RANGES, BOUNDS, ENDATA. OBJSENSE takes MAX or MIN (also MAXIMIZE,
 * MINIMIZE and the -ISE spellings) on its own line or on the next one; OBJNAME likewise names the
 * objective row. Lines starting with '*' are comments. Text after ENDATA is not read.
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
 * <li>Fields: see {@link MpsFormat}. gzip-compressed files are recognised by their first bytes.
 * </ul>
 *
 * <p>Hand-written rather than built on a general parser because speed and bounded cost on any
 * input are its job: it works on the bytes in one reused buffer, looks names up in its own
 * open-addressing tables over those bytes (one String per distinct name), and refuses a line
 * longer than 1 MiB or a control character as soon as it sees one.
 */
final class MpsReader {

    static final int MAX_LINE = 1 << 20;
    static final double INFINITE_VALUE = 1e30;
    private static final double INF = Double.POSITIVE_INFINITY;
    private static final int BUFFER = 2 * MAX_LINE + (1 << 16);
    private static final int FIRST_BUFFER = 1 << 17;
    private static final int MAX_FIELDS = 8;
    private static final int QUOTE_LIMIT = 40;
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

    // Bound flags of a column.
    private static final byte LOWER_GIVEN = 1;
    private static final byte UPPER_GIVEN = 2;

    private final InputStream in;
    private final String source;
    private final MpsFormat format;
    // Starts small, so that a small file costs little, and grows to BUFFER for long lines.
    private byte[] buf = new byte[FIRST_BUFFER];
    private int bufEnd;
    private boolean eof;
    private long lineNumber;

    // Fields of the current line: [fieldStart[k], fieldEnd[k]) in buf.
    private final int[] fieldStart = new int[MAX_FIELDS + 1];
    private final int[] fieldEnd = new int[MAX_FIELDS + 1];
    private int fieldCount;
    private final int[] fixedStart = new int[6];
    private final int[] fixedEnd = new int[6];
    // Whether the fixed reading of the line left text out (a '$' comment, columns 73 on).
    private boolean fixedCut;

    private final Model model = new Model();
    private final List<String> notes = new ArrayList<>();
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
    private String boundSet;

    private final NameTable columnTable = new NameTable();
    private int currentColumn = -1;
    private boolean currentHasCost;
    private boolean inIntegerBlock;
    private int[] rowLastColumn = new int[64];
    private byte[] boundFlags = new byte[64];
    private String[] lowerBy = new String[64];
    private String[] upperBy = new String[64];

    private MpsReader(InputStream in, String source, MpsFormat format) {
        this.in = in;
        this.source = source;
        this.format = format;
    }

    static Model read(Path file, MpsFormat format) throws IOException {
        if (format == null) throw new NullPointerException("format");
        try (InputStream raw = Files.newInputStream(file)) {
            return read(raw, file.toString(), format);
        }
    }

    /** Reads from a stream (gzip-compressed or not); source names it in messages. */
    static Model read(InputStream raw, String source, MpsFormat format) throws IOException {
        PushbackInputStream peek = new PushbackInputStream(raw, 2);
        byte[] magic = new byte[2];
        int got = peek.readNBytes(magic, 0, 2);
        peek.unread(magic, 0, got);
        boolean gzip = got == 2 && (magic[0] & 0xff) == 0x1f && (magic[1] & 0xff) == 0x8b;
        InputStream in;
        try {
            in = gzip ? new GZIPInputStream(peek, 1 << 16) : peek;
        } catch (ZipException | EOFException e) {
            throw new MpsFormatException(source, 0, "broken gzip data (" + e.getMessage() + ")");
        }
        MpsReader reader = new MpsReader(in, source, format);
        try {
            return reader.parse();
        } catch (ZipException | EOFException e) {
            if (!gzip) throw e;
            throw new MpsFormatException(source, reader.lineNumber, "broken gzip data (" + e.getMessage() + ")");
        }
    }

    // ---- lines ----

    private Model parse() throws IOException {
        int pos = 0;
        boolean ended = false;
        boolean anyLine = false;
        while (!ended) {
            int lineEnd = -1;
            int scan = pos;
            while (true) {
                for (int k = scan; k < bufEnd; k++) {
                    byte b = buf[k];
                    if (b < 0x20 && b >= 0 || b == 0x7f) {
                        if (b == '\n') {
                            lineEnd = k;
                            break;
                        }
                        if (b != '\t' && b != '\r') {
                            lineNumber++;
                            throw error(String.format("control character 0x%02x at column %d", b, k - pos + 1));
                        }
                    }
                }
                if (lineEnd >= 0) break;
                if (bufEnd - pos > MAX_LINE) {
                    lineNumber++;
                    throw error("line longer than 1 MiB");
                }
                if (eof) break;
                scan = bufEnd;
                if (buf.length - bufEnd < (1 << 16)) {
                    System.arraycopy(buf, pos, buf, 0, bufEnd - pos);
                    scan -= pos;
                    bufEnd -= pos;
                    pos = 0;
                    if (buf.length - bufEnd < (1 << 16)) buf = Arrays.copyOf(buf, Math.min(BUFFER, 2 * buf.length));
                }
                int n = in.read(buf, bufEnd, buf.length - bufEnd);
                if (n < 0) eof = true;
                else bufEnd += n;
            }
            // The file's last line may lack its line end: it is read, and then the file is done.
            boolean lastLine = lineEnd < 0;
            if (lastLine) {
                if (pos == bufEnd) break;
                lineEnd = bufEnd;
            }
            lineNumber++;
            int end = lineEnd;
            if (end - pos > MAX_LINE) throw error("line longer than 1 MiB");
            if (end > pos && buf[end - 1] == '\r') end--;
            if (readLine(pos, end)) anyLine = true;
            if (section < 0) ended = true;
            if (lastLine) break;
            pos = lineEnd + 1;
        }
        if (!anyLine) throw new MpsFormatException(source, 0, "the file holds no model");
        if (!ended) throw new MpsFormatException(source, 0, "the file ends without ENDATA");
        return finish();
    }

    /** Handles one line; false for a blank or comment line. */
    private boolean readLine(int start, int end) throws MpsFormatException {
        if (start == end || buf[start] == '*') return false;
        boolean header = buf[start] != ' ' && buf[start] != '\t';
        splitBlanks(start, end);
        if (fieldCount == 0) return false;
        if (header) {
            startSection(start, end);
            return true;
        }
        if (format == MpsFormat.FIXED) {
            if (!splitFixed(start, end))
                throw error("text outside the fixed-format fields (columns 2-3, 5-12, 15-22, 25-36, 40-47, 50-61)");
            useFixedFields();
        } else if (format == MpsFormat.AUTO && fieldCount > 1 && splitFixed(start, end) && fixedReadingFits()) {
            useFixedFields();
        }
        switch (section) {
            case NONE, NAME -> throw error("data line outside a section");
            case OBJSENSE -> readSense(0);
            case OBJNAME -> readObjectiveName(0);
            case ROWS -> readRow();
            case COLUMNS -> readColumnLine();
            case RHS -> readRhsLine();
            case RANGES -> readRangeLine();
            case BOUNDS -> readBound();
            default -> throw new IllegalStateException();
        }
        return true;
    }

    private void splitBlanks(int start, int end) {
        fieldCount = 0;
        int k = start;
        while (k < end) {
            while (k < end && (buf[k] == ' ' || buf[k] == '\t' || buf[k] == '\r')) k++;
            if (k == end) break;
            int s = k;
            while (k < end && buf[k] != ' ' && buf[k] != '\t' && buf[k] != '\r') k++;
            if (fieldCount <= MAX_FIELDS) {
                fieldStart[fieldCount] = s;
                fieldEnd[fieldCount] = k;
            }
            fieldCount++;
        }
    }

    private static final int[] FIXED_FROM = {1, 4, 14, 24, 39, 49};
    private static final int[] FIXED_TO = {3, 12, 22, 36, 47, 61};
    // Columns 73 to 80 of a card held its sequence number: glpsol does not read them, nor do we.
    private static final int FIXED_READ = 72;

    /**
     * Splits the line by the fixed columns into fixedStart/fixedEnd, each field trimmed; false if
     * text lies outside them or a tab inside. A '$' in the first column of field 3 or 5 starts a
     * comment that runs to the end of the line, and columns 73 on are not read, as in glpsol.
     */
    private boolean splitFixed(int start, int end) {
        int length = Math.min(end - start, FIXED_READ);
        if (length > FIXED_FROM[2] && buf[start + FIXED_FROM[2]] == '$') length = FIXED_FROM[2];
        else if (length > FIXED_FROM[4] && buf[start + FIXED_FROM[4]] == '$') length = FIXED_FROM[4];
        fixedCut = false;
        for (int k = start + length; k < end && !fixedCut; k++) fixedCut = buf[k] != ' ' && buf[k] != '\t';
        for (int k = 0; k < length; k++) {
            byte b = buf[start + k];
            if (b == '\t') return false;
            if (b != ' ' && fixedField(k) < 0) return false;
        }
        for (int f = 0; f < 6; f++) {
            int s = start + Math.min(FIXED_FROM[f], length);
            int e = start + Math.min(FIXED_TO[f], length);
            while (s < e && buf[s] == ' ') s++;
            while (e > s && buf[e - 1] == ' ') e--;
            fixedStart[f] = s;
            fixedEnd[f] = e;
        }
        return true;
    }

    private static int fixedField(int column) {
        for (int f = 0; f < 6; f++) if (column >= FIXED_FROM[f] && column < FIXED_TO[f]) return f;
        return -1;
    }

    private boolean filled(int f) {
        return fixedStart[f] < fixedEnd[f];
    }

    /**
     * Turns the fixed fields into the fields the section's grammar reads, as free MPS would give
     * them: in COLUMNS the column name stays first even when blank (an empty field, which
     * continues the previous column); a blank set name in RHS, RANGES and BOUNDS is left out, as
     * free MPS may leave it out; a bound type that takes no value does not read field 4. A line
     * whose pairs are not whole is refused here, since dropping blank fields would pair them wrongly.
     */
    private void useFixedFields() throws MpsFormatException {
        fieldCount = 0;
        switch (section) {
            case COLUMNS -> {
                if (!filled(0) && isFixedMarker()) {
                    fixedField(1, true);
                    fixedField(2, false);
                    fixedField(4, false);
                    return;
                }
                if (filled(0) || !pairsWhole()) throw error(COLUMNS_LINE);
                fixedField(1, true);
            }
            case RHS, RANGES -> {
                if (filled(0) || !pairsWhole()) throw error(vectorLine(SECTION_NAMES[section]));
                fixedField(1, false);
            }
            case BOUNDS -> {
                fixedField(0, false);
                fixedField(1, false);
                fixedField(2, false);
                if (!boundTakesNoValue()) fixedField(3, false);
                fixedField(4, false);
                fixedField(5, false);
                return;
            }
            default -> {
                for (int f = 0; f < 6; f++) fixedField(f, false);
                return;
            }
        }
        for (int f = 2; f < 6; f++) fixedField(f, false);
    }

    private void fixedField(int f, boolean evenIfBlank) {
        if (!evenIfBlank && !filled(f)) return;
        fieldStart[fieldCount] = fixedStart[f];
        fieldEnd[fieldCount] = fixedEnd[f];
        fieldCount++;
    }

    private boolean pairsWhole() {
        return filled(2) && filled(3) && filled(4) == filled(5);
    }

    private boolean isFixedMarker() {
        int s = fixedStart[2];
        return fixedEnd[2] - s == 8 && Arrays.equals(buf, s, s + 8, MARKER, 0, 8) && filled(4) && !filled(3)
                && !filled(5);
    }

    private static final byte[] MARKER = "'MARKER'".getBytes(StandardCharsets.US_ASCII);

    private boolean boundTakesNoValue() {
        int s = fixedStart[0];
        if (fixedEnd[0] - s != 2) return false;
        int a = buf[s];
        int b = buf[s + 1];
        return a == 'F' && b == 'R' || a == 'M' && b == 'I' || a == 'P' && b == 'L' || a == 'B' && b == 'V';
    }

    /**
     * For the automatic format: whether a data line laid out in the fixed columns is read by
     * them. It is when its fixed fields are filled the way the section fills them and the blank
     * split cannot be right: it gives a count of fields the section does not take (a blank
     * column name, a comment), or a fixed field holds a blank (a name with a blank in it), or
     * text follows the fields that the fixed reading leaves out (a comment, a sequence number).
     */
    private boolean fixedReadingFits() {
        boolean shape = switch (section) {
            case ROWS -> filled(0) && filled(1) && !filled(2) && !filled(3) && !filled(4) && !filled(5);
            case COLUMNS -> !filled(0) && (pairsWhole() || isFixedMarker()) && (filled(1) || currentColumn >= 0);
            case RHS, RANGES -> !filled(0) && pairsWhole();
            case BOUNDS -> filled(0) && filled(2) && !filled(4) && !filled(5);
            default -> false;
        };
        if (!shape) return false;
        boolean countTaken = switch (section) {
            case ROWS -> fieldCount == 2;
            case COLUMNS -> fieldCount == 3 || fieldCount == 5;
            case RHS, RANGES -> fieldCount >= 2 && fieldCount <= 5;
            default -> fieldCount >= 2 && fieldCount <= 4;
        };
        if (!countTaken) return true;
        for (int f = 0; f < 6; f++)
            for (int k = fixedStart[f]; k < fixedEnd[f]; k++) if (buf[k] == ' ') return true;
        return fixedCut;
    }

    // ---- sections ----

    private void startSection(int start, int end) throws MpsFormatException {
        int next;
        if (is(0, "NAME")) next = NAME;
        else if (is(0, "OBJSENSE")) next = OBJSENSE;
        else if (is(0, "OBJNAME")) next = OBJNAME;
        else if (is(0, "ROWS")) next = ROWS;
        else if (is(0, "COLUMNS")) next = COLUMNS;
        else if (is(0, "RHS")) next = RHS;
        else if (is(0, "RANGES")) next = RANGES;
        else if (is(0, "BOUNDS")) next = BOUNDS;
        else if (is(0, "ENDATA")) {
            section = -1;
            return;
        } else {
            throw error("unknown or unsupported section " + quote(0)
                    + " (known: NAME, OBJSENSE, OBJNAME, ROWS, COLUMNS, RHS, RANGES, BOUNDS, ENDATA)");
        }
        String title = SECTION_NAMES[next];
        int rank = next == OBJNAME ? OBJSENSE : next;
        int lastRank = lastSection == OBJNAME ? OBJSENSE : lastSection;
        if (rank < lastRank) throw error(title + " after " + SECTION_NAMES[lastSection]);
        if (seen[next]) throw error("a second " + title + " section");
        if (next == COLUMNS && !seen[ROWS]) throw error("COLUMNS before ROWS");
        if (next > COLUMNS && !seen[COLUMNS]) throw error(title + " before COLUMNS");
        seen[next] = true;
        section = next;
        lastSection = next;
        switch (next) {
            case NAME -> {
                int s = fieldStart[0] + 4;
                int e = end;
                while (s < e && (buf[s] == ' ' || buf[s] == '\t')) s++;
                while (e > s && (buf[e - 1] == ' ' || buf[e - 1] == '\t')) e--;
                model.name = s == e ? null : new String(buf, s, e - s, StandardCharsets.UTF_8);
            }
            case OBJSENSE -> {
                if (fieldCount > 1) readSense(1);
            }
            case OBJNAME -> {
                if (fieldCount > 1) readObjectiveName(1);
            }
            default -> {
            }
        }
    }

    private void readSense(int first) throws MpsFormatException {
        if (fieldCount - first != 1) throw error("OBJSENSE takes one word, MAX or MIN");
        if (senseGiven) throw error("a second objective sense");
        if (is(first, "MAX") || is(first, "MAXIMIZE") || is(first, "MAXIMISE")) model.maximize = true;
        else if (is(first, "MIN") || is(first, "MINIMIZE") || is(first, "MINIMISE")) model.maximize = false;
        else throw error("unknown objective sense " + quote(first) + " (use MAX or MIN)");
        senseGiven = true;
    }

    private void readObjectiveName(int first) throws MpsFormatException {
        if (fieldCount - first != 1) throw error("OBJNAME takes one row name");
        if (objectiveNameGiven) throw error("a second objective name");
        requestedObjective = text(first);
        objectiveNameGiven = true;
    }

    private void readRow() throws MpsFormatException {
        if (fieldCount != 2) throw error("a ROWS line holds a row type and a row name");
        if (fieldEnd[0] - fieldStart[0] != 1) throw error("unknown row type " + quote(0) + " (use N, E, L or G)");
        byte kind = buf[fieldStart[0]];
        if (kind != 'N' && kind != 'E' && kind != 'L' && kind != 'G')
            throw error("unknown row type " + quote(0) + " (use N, E, L or G)");
        int s = fieldStart[1];
        int e = fieldEnd[1];
        int hash = NameTable.hash(buf, s, e);
        if (rowTable.find(buf, s, e, hash) >= 0) throw error("row " + quote(1) + " is defined twice");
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
        int i = model.nrows;
        model.growRows(i + 1);
        if (model.rowNames == null) model.rowNames = new String[model.rowLower.length];
        model.rowNames[i] = rowName;
        model.nrows++;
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
        if (fieldCount == 3 && is(1, "'MARKER'")) {
            if (is(2, "'INTORG'")) inIntegerBlock = true;
            else if (is(2, "'INTEND'")) inIntegerBlock = false;
            else throw error("unknown MARKER keyword " + quoteUnquoted(2) + " (known: 'INTORG', 'INTEND')");
            return;
        }
        if (fieldCount != 3 && fieldCount != 5)
            throw error(COLUMNS_LINE);
        int s = fieldStart[0];
        int e = fieldEnd[0];
        // A blank column name (fixed MPS only) continues the column of the line before.
        if (s == e && currentColumn < 0) throw error("the first COLUMNS line names no column");
        if (s < e && (currentColumn < 0 || !columnTable.equals(currentColumn, buf, s, e))) {
            int hash = NameTable.hash(buf, s, e);
            if (columnTable.find(buf, s, e, hash) >= 0)
                throw error("column " + quote(0) + " appears again after other columns (its entries must be contiguous)");
            int id = columnTable.add(buf, s, e, hash);
            int j = model.ncols;
            model.growColumns(j + 1);
            if (model.colNames == null) model.colNames = new String[model.colLower.length];
            model.colNames[j] = columnTable.string(id);
            model.colLower[j] = 0;
            model.colUpper[j] = INF;
            model.cost[j] = 0;
            model.integer[j] = inIntegerBlock;
            model.ncols++;
            if (j == boundFlags.length) {
                boundFlags = Arrays.copyOf(boundFlags, j * 2);
                lowerBy = Arrays.copyOf(lowerBy, j * 2);
                upperBy = Arrays.copyOf(upperBy, j * 2);
            }
            currentColumn = j;
            currentHasCost = false;
        }
        int j = currentColumn;
        for (int f = 1; f < fieldCount; f += 2) {
            int target = rowTarget(f);
            double value = number(f + 1, false);
            if (target == OBJECTIVE_ROW) {
                if (currentHasCost) throw error("column " + columnTable.quoted(j) + " has two costs");
                currentHasCost = true;
                model.cost[j] = value;
            } else if (target >= 0) {
                if (rowLastColumn[target] == j + 1)
                    throw error("column " + columnTable.quoted(j) + " has two entries in row " + quote(f));
                rowLastColumn[target] = j + 1;
                model.appendEntry(target, j, value);
            }
        }
    }

    private void readRhsLine() throws MpsFormatException {
        int first = vectorStart("RHS");
        if (first == 1) rhsSet = sameSet(rhsSet, "RHS");
        for (int f = first; f < fieldCount; f += 2) {
            int target = rowTarget(f);
            double value = number(f + 1, true);
            if (target == OBJECTIVE_ROW) {
                if (objectiveRhsGiven) throw error("a second right-hand side for row " + quote(f));
                if (Double.isInfinite(value)) throw error("the objective row's right-hand side must be finite");
                objectiveRhsGiven = true;
                model.objectiveConstant = value == 0 ? 0.0 : value;
            } else if (target == DROPPED_ROW) {
                if (value != 0)
                    notes.add(source + ":" + lineNumber + ": right-hand side of free row " + quote(f) + " ignored");
            } else {
                if (rhsGiven(target)) throw error("a second right-hand side for row " + quote(f));
                if (modelRowKind[target] == 'E' && Double.isInfinite(value))
                    throw error("equality row " + quote(f) + " has an infinite right-hand side");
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
        for (int f = first; f < fieldCount; f += 2) {
            int target = rowTarget(f);
            double value = number(f + 1, true);
            if (target < 0) throw error("row " + quote(f) + " is a free (N) row and takes no range");
            if (!Double.isNaN(range[target])) throw error("a second range for row " + quote(f));
            range[target] = value;
        }
    }

    private void readBound() throws MpsFormatException {
        boolean needsValue;
        String type = text(0);
        switch (type) {
            case "UP", "LO", "FX", "LI", "UI" -> needsValue = true;
            case "FR", "MI", "PL", "BV" -> needsValue = false;
            case "SC" -> throw error("SC (semi-continuous) bounds are not supported");
            default -> throw error("unknown bound type " + quote(0) + " (known: UP, LO, FX, FR, MI, PL, BV, LI, UI)");
        }
        int setField = -1;
        int columnField;
        if (needsValue) {
            if (fieldCount == 4) {
                setField = 1;
                columnField = 2;
            } else if (fieldCount == 3) {
                columnField = 1;
            } else {
                throw error("a " + type + " bound line holds a bound set name, a column name and a value");
            }
        } else if (fieldCount == 2) {
            columnField = 1;
        } else if (fieldCount == 4 || fieldCount == 3 && columnId(2) >= 0) {
            // BV may carry a value (1), which is ignored like the peers do.
            setField = 1;
            columnField = 2;
        } else if (fieldCount == 3) {
            columnField = 1;
        } else {
            throw error("a " + type + " bound line holds a bound set name and a column name");
        }
        if (setField >= 0) {
            String set = text(setField);
            if (boundSet != null && !boundSet.equals(set))
                throw error("a second BOUNDS set " + quote(setField) + " (only one, " + boundSet + ", is read)");
            boundSet = set;
        }
        int j = columnId(columnField);
        if (j < 0) throw error("unknown column " + quote(columnField));
        double value = needsValue ? number(fieldCount - 1, true) : 0;
        boolean lower = !type.equals("UP") && !type.equals("UI") && !type.equals("PL");
        boolean upper = !type.equals("LO") && !type.equals("LI") && !type.equals("MI");
        if (lower && (boundFlags[j] & LOWER_GIVEN) != 0)
            throw error("column " + quote(columnField) + ": " + type + " after " + lowerBy[j]
                    + ": a column takes one lower bound");
        if (upper && (boundFlags[j] & UPPER_GIVEN) != 0)
            throw error("column " + quote(columnField) + ": " + type + " after " + upperBy[j]
                    + ": a column takes one upper bound");
        switch (type) {
            case "UP", "UI" -> {
                model.colUpper[j] = value;
                if (type.equals("UP") && value < 0 && (boundFlags[j] & LOWER_GIVEN) == 0 && model.colLower[j] == 0) {
                    model.colLower[j] = -INF;
                    notes.add(source + ":" + lineNumber + ": negative upper bound on column " + quote(columnField)
                            + " with no lower bound given: the lower bound is taken as -infinity");
                }
            }
            case "LO", "LI" -> model.colLower[j] = value;
            case "FX" -> {
                if (Double.isInfinite(value)) throw error("a fixed bound must be finite");
                model.colLower[j] = value;
                model.colUpper[j] = value;
            }
            case "FR" -> {
                model.colLower[j] = -INF;
                model.colUpper[j] = INF;
            }
            case "MI" -> model.colLower[j] = -INF;
            case "PL" -> model.colUpper[j] = INF;
            case "BV" -> {
                model.colLower[j] = 0;
                model.colUpper[j] = 1;
            }
            default -> throw new IllegalStateException(type);
        }
        if (type.equals("LI") || type.equals("UI") || type.equals("BV")) model.integer[j] = true;
        if (lower) {
            boundFlags[j] |= LOWER_GIVEN;
            lowerBy[j] = type;
        }
        if (upper) {
            boundFlags[j] |= UPPER_GIVEN;
            upperBy[j] = type;
        }
    }

    // RHS and RANGES lines: pairs of row name and value, after a set name when the count is odd.
    private int vectorStart(String title) throws MpsFormatException {
        int first = fieldCount % 2;
        if (fieldCount - first != 2 && fieldCount - first != 4)
            throw error(vectorLine(title));
        return first;
    }

    private static String vectorLine(String title) {
        return "a " + title + " line holds a set name and one or two pairs of row name and value";
    }

    private String sameSet(String current, String title) throws MpsFormatException {
        if (current != null && !equalsText(0, current))
            throw error("a second " + title + " set " + quote(0) + " (only one, " + current + ", is read)");
        return current != null ? current : text(0);
    }

    // ---- the end ----

    private Model finish() throws MpsFormatException {
        if (!seen[ROWS]) throw new MpsFormatException(source, 0, "no ROWS section");
        if (requestedObjective != null && objectiveRow == null)
            throw new MpsFormatException(source, 0, "OBJNAME names " + requestedObjective + ", which is not an N row");
        if (model.ncols == 0) throw new MpsFormatException(source, 0, "the model has no columns");
        for (int id = 0; id < rowTable.count; id++) {
            int i = rowTarget[id];
            if (i < 0) continue;
            double r = rhs[i];
            double rng = range[i];
            boolean ranged = !Double.isNaN(rng);
            switch (rowKind[id]) {
                case 'E' -> {
                    model.rowLower[i] = ranged && rng < 0 ? r + rng : r;
                    model.rowUpper[i] = ranged && rng > 0 ? r + rng : r;
                }
                case 'L' -> {
                    model.rowLower[i] = ranged ? r - Math.abs(rng) : -INF;
                    model.rowUpper[i] = r;
                }
                default -> {
                    model.rowLower[i] = r;
                    model.rowUpper[i] = ranged ? r + Math.abs(rng) : INF;
                }
            }
        }
        for (int j = 0; j < model.ncols; j++)
            if (model.integer[j] && boundFlags[j] == 0) model.colUpper[j] = 1;
        model.notes = notes.isEmpty() ? List.of() : Collections.unmodifiableList(new ArrayList<>(notes));
        return model;
    }

    // ---- fields ----

    private boolean is(int field, String word) {
        int s = fieldStart[field];
        int length = fieldEnd[field] - s;
        if (length != word.length()) return false;
        for (int k = 0; k < length; k++) if (buf[s + k] != word.charAt(k)) return false;
        return true;
    }

    private boolean equalsText(int field, String text) {
        return text.equals(text(field));
    }

    private String text(int field) {
        return new String(buf, fieldStart[field], fieldEnd[field] - fieldStart[field], StandardCharsets.UTF_8);
    }

    private int rowTarget(int field) throws MpsFormatException {
        int s = fieldStart[field];
        int e = fieldEnd[field];
        int id = rowTable.find(buf, s, e, NameTable.hash(buf, s, e));
        if (id < 0) throw error("unknown row " + quote(field));
        return rowTarget[id];
    }

    private int columnId(int field) {
        int s = fieldStart[field];
        int e = fieldEnd[field];
        return columnTable.find(buf, s, e, NameTable.hash(buf, s, e));
    }

    private static final double[] POWERS_OF_TEN = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    /**
     * The number in a field. Exact: when the digits make an integer of at most 2^53 and the
     * decimal exponent is at most 22 in magnitude, both are exact doubles and one multiplication or
     * division rounds once, to the nearest double; anything else goes to Double.parseDouble.
     */
    private double number(int field, boolean infinityAllowed) throws MpsFormatException {
        int s = fieldStart[field];
        int e = fieldEnd[field];
        int p = s;
        boolean negative = false;
        if (p < e && (buf[p] == '+' || buf[p] == '-')) negative = buf[p++] == '-';
        long mantissa = 0;
        int significant = 0;
        int exponent = 0;
        int digits = 0;
        while (p < e && buf[p] >= '0' && buf[p] <= '9') {
            int d = buf[p++] - '0';
            digits++;
            if (mantissa != 0 || d != 0) {
                significant++;
                if (significant <= 18) mantissa = mantissa * 10 + d;
                else exponent++;
            }
        }
        if (p < e && buf[p] == '.') {
            p++;
            while (p < e && buf[p] >= '0' && buf[p] <= '9') {
                int d = buf[p++] - '0';
                digits++;
                if (mantissa != 0 || d != 0) {
                    significant++;
                    if (significant <= 18) {
                        mantissa = mantissa * 10 + d;
                        exponent--;
                    }
                } else {
                    exponent--;
                }
            }
        }
        boolean ok = digits > 0;
        if (ok && p < e && (buf[p] == 'e' || buf[p] == 'E' || buf[p] == 'd' || buf[p] == 'D')) {
            p++;
            boolean expNegative = false;
            if (p < e && (buf[p] == '+' || buf[p] == '-')) expNegative = buf[p++] == '-';
            int expDigits = 0;
            int written = 0;
            while (p < e && buf[p] >= '0' && buf[p] <= '9') {
                if (written < 100000) written = written * 10 + (buf[p] - '0');
                p++;
                expDigits++;
            }
            ok = expDigits > 0;
            exponent += expNegative ? -written : written;
        }
        if (!ok || p != e) {
            if (infinityAllowed && isInfinityWord(s, e)) return buf[s] == '-' ? -INF : INF;
            throw error("not a number: " + quote(field));
        }
        double value;
        if (significant <= 18 && mantissa <= (1L << 53) && exponent >= -22 && exponent <= 22) {
            value = exponent >= 0 ? mantissa * POWERS_OF_TEN[exponent] : mantissa / POWERS_OF_TEN[-exponent];
            if (negative) value = -value;
        } else {
            char[] chars = new char[e - s];
            for (int k = 0; k < chars.length; k++) {
                char c = (char) buf[s + k];
                chars[k] = c == 'd' || c == 'D' ? 'e' : c;
            }
            value = Double.parseDouble(new String(chars));
        }
        if (infinityAllowed) {
            if (value >= INFINITE_VALUE) return INF;
            if (value <= -INFINITE_VALUE) return -INF;
        } else if (Double.isInfinite(value)) {
            throw error("not a finite number: " + quote(field));
        }
        return value;
    }

    private boolean isInfinityWord(int s, int e) {
        if (s < e && (buf[s] == '+' || buf[s] == '-')) s++;
        String word = new String(buf, s, e - s, StandardCharsets.ISO_8859_1);
        return word.equalsIgnoreCase("inf") || word.equalsIgnoreCase("infinity");
    }

    // ---- messages ----

    private MpsFormatException error(String problem) {
        return new MpsFormatException(source, lineNumber, problem);
    }

    private String quote(int field) {
        return quote(buf, fieldStart[field], fieldEnd[field]);
    }

    // A field the file already quotes ('INTBEG') is shown with one pair of quotes.
    private String quoteUnquoted(int field) {
        int s = fieldStart[field];
        int e = fieldEnd[field];
        if (e - s >= 2 && buf[s] == '\'' && buf[e - 1] == '\'') return quote(buf, s + 1, e - 1);
        return quote(field);
    }

    /** At most QUOTE_LIMIT bytes of the file between quotes; control, non-ASCII and backslash bytes as \xNN. */
    static String quote(byte[] bytes, int start, int end) {
        StringBuilder out = new StringBuilder("'");
        int limit = Math.min(end, start + QUOTE_LIMIT);
        for (int k = start; k < limit; k++) {
            int b = bytes[k] & 0xff;
            if (b < 0x20 || b >= 0x7f || b == '\\') out.append(String.format("\\x%02x", b));
            else out.append((char) b);
        }
        if (end > limit) out.append("...");
        return out.append('\'').toString();
    }

    /**
     * Names by their bytes: an open-addressing table of ids (0, 1, 2... in order of arrival),
     * the bytes kept in one pool, one String made per name.
     */
    static final class NameTable {
        private byte[] pool = new byte[1 << 12];
        private int poolSize;
        private int[] start = new int[64];
        private int[] length = new int[64];
        private int[] hashes = new int[64];
        private String[] strings = new String[64];
        private int[] slots = new int[128];
        int count;

        static int hash(byte[] bytes, int s, int e) {
            int h = 0x811c9dc5;
            for (int k = s; k < e; k++) h = (h ^ bytes[k]) * 0x01000193;
            return h ^ (h >>> 16);
        }

        int find(byte[] bytes, int s, int e, int hash) {
            int mask = slots.length - 1;
            for (int p = hash & mask;; p = (p + 1) & mask) {
                int id = slots[p] - 1;
                if (id < 0) return -1;
                if (hashes[id] == hash && equals(id, bytes, s, e)) return id;
            }
        }

        boolean equals(int id, byte[] bytes, int s, int e) {
            return Arrays.equals(pool, start[id], start[id] + length[id], bytes, s, e);
        }

        /** Adds a name not in the table yet and returns its id. */
        int add(byte[] bytes, int s, int e, int hash) {
            int n = e - s;
            if (poolSize + n > pool.length) pool = Arrays.copyOf(pool, Math.max(pool.length * 2, poolSize + n));
            System.arraycopy(bytes, s, pool, poolSize, n);
            if (count == start.length) {
                int capacity = count * 2;
                start = Arrays.copyOf(start, capacity);
                length = Arrays.copyOf(length, capacity);
                hashes = Arrays.copyOf(hashes, capacity);
                strings = Arrays.copyOf(strings, capacity);
            }
            int id = count++;
            start[id] = poolSize;
            length[id] = n;
            hashes[id] = hash;
            strings[id] = new String(bytes, s, n, StandardCharsets.UTF_8);
            poolSize += n;
            if (count * 2 > slots.length) {
                slots = new int[slots.length * 2];
                for (int k = 0; k < count; k++) place(k);
            } else {
                place(id);
            }
            return id;
        }

        String string(int id) {
            return strings[id];
        }

        /** The name as messages quote it. */
        String quoted(int id) {
            return quote(pool, start[id], start[id] + length[id]);
        }

        private void place(int id) {
            int mask = slots.length - 1;
            int p = hashes[id] & mask;
            while (slots[p] != 0) p = (p + 1) & mask;
            slots[p] = id + 1;
        }
    }
}
