// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

import org.kestrovan.ModelFormat;
import org.kestrovan.MpsFormatException;
import org.kestrovan.internal.ApiAccess;

/**
 * The bytes of an MPS file, line by line: one reused buffer, the fields of the current line (split
 * at blanks, or by the fixed-format columns), the numbers in them, and messages that quote them.
 * It knows nothing of sections beyond the shape of a fixed-format line each one expects
 * ({@link #ROWS_LINE} and the like); {@link MpsReader} holds the grammar.
 */
final class MpsScanner {

    static final int MAX_LINE = 1 << 20;
    static final double INFINITE_VALUE = 1e30;
    private static final double INF = Double.POSITIVE_INFINITY;
    private static final int BUFFER = 2 * MAX_LINE + (1 << 16);
    private static final int FIRST_BUFFER = 1 << 17;
    private static final int MAX_FIELDS = 8;
    private static final int QUOTE_LIMIT = 40;

    // The shapes of a data line that the automatic format may read by the fixed columns.
    static final int OTHER_LINE = 0;
    static final int ROWS_LINE = 1;
    static final int COLUMNS_LINE = 2;
    static final int VECTOR_LINE = 3;  // RHS and RANGES
    static final int BOUNDS_LINE = 4;

    private final InputStream in;
    private final String source;
    private final ModelFormat format;
    // Starts small, so that a small file costs little, and grows to BUFFER for long lines.
    private byte[] buf = new byte[FIRST_BUFFER];
    private int bufEnd;
    private boolean eof;
    private long lineNumber;
    // The next line starts at pos; the current one is [lineStart, lineEnd) without its line end.
    private int pos;
    private int lineStart;
    private int lineEnd;

    // Fields of the current line: [fieldStart[k], fieldEnd[k]) in buf.
    private final int[] fieldStart = new int[MAX_FIELDS + 1];
    private final int[] fieldEnd = new int[MAX_FIELDS + 1];
    private int fieldCount;
    private final int[] fixedStart = new int[6];
    private final int[] fixedEnd = new int[6];
    // Whether the fixed reading of the line left text out (a '$' comment, columns 73 on).
    private boolean fixedCut;

    MpsScanner(InputStream in, String source, ModelFormat format) {
        this.in = in;
        this.source = source;
        this.format = format;
    }

    // ---- lines ----

    /** Moves to the next line; false at the end of the input. */
    boolean nextLine() throws IOException {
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
        if (lineEnd < 0) {
            if (pos == bufEnd) return false;
            lineEnd = bufEnd;
        }
        lineNumber++;
        int end = lineEnd;
        if (end - pos > MAX_LINE) throw error("line longer than 1 MiB");
        if (end > pos && buf[end - 1] == '\r') end--;
        this.lineStart = pos;
        this.lineEnd = end;
        // Past the line end; a last line without one leaves pos at the end of the input, so the
        // next call ends there instead of reading the same bytes again.
        pos = Math.min(lineEnd + 1, bufEnd);
        return true;
    }

    /** Splits the current line at blanks; false for a blank or comment line. */
    boolean splitLine() {
        if (lineStart == lineEnd || buf[lineStart] == '*') return false;
        splitBlanks(lineStart, lineEnd);
        return fieldCount > 0;
    }

    /** Whether the current line starts a section: its first byte is not a blank. */
    boolean isHeader() {
        return buf[lineStart] != ' ' && buf[lineStart] != '\t';
    }

    /**
     * Takes the fields of a data line by the format: the fixed columns for the fixed format, and
     * for the automatic one where the line is laid out in them, has the shape given, and the
     * blank split cannot be right (see {@link #fixedReadingFits}). In a COLUMNS line read by
     * column the column name stays the first field even when blank (then it is empty: the line
     * continues the column before); a blank set name is left out, as free MPS leaves it out; a
     * bound type that takes no value does not read field 4. False for a fixed-format line whose
     * fields do not have the shape (a pair not whole, field 1 filled in COLUMNS, RHS or RANGES),
     * which the grammar refuses: dropping blank fields would pair the others wrongly.
     */
    boolean chooseFields(int shape) throws MpsFormatException {
        if (format == ModelFormat.FIXED_MPS) {
            if (!splitFixed(lineStart, lineEnd))
                throw error("text outside the fixed-format fields (columns 2-3, 5-12, 15-22, 25-36, 40-47, 50-61)");
            return useFixedFields(shape);
        }
        if (format == ModelFormat.MPS && fieldCount > 1 && splitFixed(lineStart, lineEnd) && fixedReadingFits(shape))
            return useFixedFields(shape);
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
    private static final byte[] MARKER = "'MARKER'".getBytes(StandardCharsets.US_ASCII);

    /**
     * Splits the line by the fixed columns into fixedStart/fixedEnd, each field trimmed; false if
     * text lies outside them or a tab inside. A '$' in the first column of field 3 or 5 starts a
     * comment that runs to the end of the line, and columns 73 on are not read, as in glpsol;
     * fixedCut says whether that left text out.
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

    private boolean pairsWhole() {
        return filled(2) && filled(3) && filled(4) == filled(5);
    }

    private boolean isFixedMarker() {
        int s = fixedStart[2];
        return fixedEnd[2] - s == MARKER.length && Arrays.equals(buf, s, s + MARKER.length, MARKER, 0, MARKER.length)
                && filled(4) && !filled(3) && !filled(5);
    }

    private boolean boundTakesNoValue() {
        int s = fixedStart[0];
        if (fixedEnd[0] - s != 2) return false;
        int a = buf[s];
        int b = buf[s + 1];
        return a == 'F' && b == 'R' || a == 'M' && b == 'I' || a == 'P' && b == 'L' || a == 'B' && b == 'V';
    }

    /** The fields of the line from its fixed fields, by the shape; false if they lack the shape. */
    private boolean useFixedFields(int shape) {
        fieldCount = 0;
        switch (shape) {
            case COLUMNS_LINE -> {
                if (filled(0)) return false;
                addFixed(1, true);
                if (isFixedMarker()) {
                    addFixed(2, false);
                    addFixed(4, false);
                    return true;
                }
                if (!pairsWhole()) return false;
                for (int f = 2; f < 6; f++) addFixed(f, false);
            }
            case VECTOR_LINE -> {
                if (filled(0) || !pairsWhole()) return false;
                for (int f = 1; f < 6; f++) addFixed(f, false);
            }
            case BOUNDS_LINE -> {
                boolean noValue = boundTakesNoValue();
                for (int f = 0; f < 6; f++) if (f != 3 || !noValue) addFixed(f, false);
            }
            default -> {
                for (int f = 0; f < 6; f++) addFixed(f, false);
            }
        }
        return true;
    }

    private void addFixed(int f, boolean evenIfBlank) {
        if (!evenIfBlank && !filled(f)) return;
        fieldStart[fieldCount] = fixedStart[f];
        fieldEnd[fieldCount] = fixedEnd[f];
        fieldCount++;
    }

    /**
     * For the automatic format: whether a data line laid out in the fixed columns is read by
     * them. It is when its fixed fields are filled the way the section fills them and the blank
     * split cannot be right: it gives a count of fields the section does not take (a blank
     * column name, a comment), or a fixed field holds a blank (a name with a blank in it), or
     * text follows the fields that the fixed reading leaves out (a comment, a sequence number).
     */
    private boolean fixedReadingFits(int shape) {
        boolean filledAsTheSectionFills = switch (shape) {
            case ROWS_LINE -> filled(0) && filled(1) && !filled(2) && !filled(3) && !filled(4) && !filled(5);
            case COLUMNS_LINE -> !filled(0) && (pairsWhole() || isFixedMarker());
            case VECTOR_LINE -> !filled(0) && pairsWhole();
            case BOUNDS_LINE -> filled(0) && filled(2) && !filled(4) && !filled(5);
            default -> false;
        };
        if (!filledAsTheSectionFills) return false;
        boolean countTaken = switch (shape) {
            case ROWS_LINE -> fieldCount == 2;
            case COLUMNS_LINE -> fieldCount == 3 || fieldCount == 5;
            case VECTOR_LINE -> fieldCount >= 2 && fieldCount <= 5;
            default -> fieldCount >= 2 && fieldCount <= 4;
        };
        if (!countTaken || fixedCut) return true;
        for (int f = 0; f < 6; f++)
            for (int k = fixedStart[f]; k < fixedEnd[f]; k++) if (buf[k] == ' ') return true;
        return false;
    }

    // ---- fields ----

    int fieldCount() {
        return fieldCount;
    }

    /** The bytes the field positions point into. */
    byte[] buffer() {
        return buf;
    }

    int start(int field) {
        return fieldStart[field];
    }

    int end(int field) {
        return fieldEnd[field];
    }

    boolean is(int field, String word) {
        int s = fieldStart[field];
        int length = fieldEnd[field] - s;
        if (length != word.length()) return false;
        for (int k = 0; k < length; k++) if (buf[s + k] != word.charAt(k)) return false;
        return true;
    }

    boolean equalsText(int field, String text) {
        return text.equals(text(field));
    }

    String text(int field) {
        return new String(buf, fieldStart[field], fieldEnd[field] - fieldStart[field], StandardCharsets.UTF_8);
    }

    /** The rest of the line after the first skip bytes of the field, without surrounding blanks; null if none. */
    String restOfLine(int field, int skip) {
        int s = fieldStart[field] + skip;
        int e = lineEnd;
        while (s < e && (buf[s] == ' ' || buf[s] == '\t')) s++;
        while (e > s && (buf[e - 1] == ' ' || buf[e - 1] == '\t')) e--;
        return s == e ? null : new String(buf, s, e - s, StandardCharsets.UTF_8);
    }

    // ---- numbers ----

    private static final double[] POWERS_OF_TEN = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    /**
     * The number in a field. Exact: when the digits make an integer of at most 2^53 and the
     * decimal exponent is at most 22 in magnitude, both are exact doubles and one multiplication or
     * division rounds once, to the nearest double; anything else goes to Double.parseDouble.
     */
    double number(int field, boolean infinityAllowed) throws MpsFormatException {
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

    String source() {
        return source;
    }

    long lineNumber() {
        return lineNumber;
    }

    /** FILE:LINE of the current line, for a note. */
    String where() {
        return source + ":" + lineNumber;
    }

    MpsFormatException error(String problem) {
        return ApiAccess.api().mpsFormatException().of(source, lineNumber, problem);
    }

    String quote(int field) {
        return quote(buf, fieldStart[field], fieldEnd[field]);
    }

    // A field the file already quotes ('INTBEG') is shown with one pair of quotes.
    String quoteUnquoted(int field) {
        int s = fieldStart[field];
        int e = fieldEnd[field];
        if (e - s >= 2 && buf[s] == '\'' && buf[e - 1] == '\'') return quote(buf, s + 1, e - 1);
        return quote(field);
    }

    /** At most QUOTE_LIMIT bytes of the file between quotes; control, non-ASCII and backslash bytes as \xNN. */
    static String quote(byte[] bytes, int start, int end) {
        return appendEscaped(new StringBuilder("'"), bytes, start, end).append('\'').toString();
    }

    /** A name read earlier, shown in a message without quotes but escaped as {@link #quote} does. */
    static String escape(String text) {
        byte[] bytes = text.getBytes(StandardCharsets.UTF_8);
        return appendEscaped(new StringBuilder(), bytes, 0, bytes.length).toString();
    }

    private static StringBuilder appendEscaped(StringBuilder out, byte[] bytes, int start, int end) {
        int limit = Math.min(end, start + QUOTE_LIMIT);
        for (int k = start; k < limit; k++) {
            int b = bytes[k] & 0xff;
            if (b < 0x20 || b >= 0x7f || b == '\\') out.append(String.format("\\x%02x", b));
            else out.append((char) b);
        }
        if (end > limit) out.append("...");
        return out;
    }
}
