// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.io.BufferedWriter;
import java.io.IOException;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashSet;
import java.util.Locale;
import java.util.Set;
import java.util.zip.GZIPOutputStream;

import org.kestrovan.Model;

/**
 * Writes a {@link Model} in MPS format by the conventions {@link MpsReader} reads, so that what is
 * written reads back as the same model: OBJSENSE MAX for a maximisation, the objective as the first
 * N row (named {@code obj} unless a row has that name), the objective constant as its right-hand
 * side, a range row as a G row (or an L row where that gives both bounds back exactly) with a
 * RANGES entry, integer columns between MARKER lines with both
 * bounds written, at most one lower and one upper bound line per column. A free row is written as an
 * L row with the right-hand side 1E30, which MPS readers take as no bound: a further N row would
 * be dropped on reading (by this reader and GLPK's alike), and the rows after it would move. A
 * row or column without a name gets {@code R<n>} or {@code C<n>} (n from 1, with a suffix where the
 * model already uses that name). A model without columns is written with an empty COLUMNS
 * section, which reads back.
 *
 * <p>Numbers are written in their shortest exact form. Fixed MPS gives a number 12 characters: a
 * model with a number whose exact form is longer is refused in fixed MPS, naming it (the
 * automatic format picks free MPS for it).
 *
 * <p>Written here rather than by GLPK's MPS writer: that writer leaves the objective out whenever
 * the model has a free row (the first free row then reads back as the objective), names the
 * objective row {@code R0000000} even where a row has that name, writes no sense, and rounds every
 * number to 12 significant digits.
 */
public final class MpsWriter {
    private static final double INF = Double.POSITIVE_INFINITY;
    /** Numbers whose magnitude reaches this are infinite to MPS readers. */
    private static final double MPS_INFINITY = 1e30;
    private static final int FIXED_NAME = 8;
    private static final int FIXED_NUMBER = 12;
    /** A free row's right-hand side: an L row bounded by it is free to MPS readers. */
    private static final String FREE_ROW_RHS = "1E30";

    private final Model model;
    private final boolean fixed;
    private final String[] columnNames;
    private final String[] rowNames;
    private final String objectiveName;

    private MpsWriter(Model model, boolean fixed) {
        this.model = model;
        this.fixed = fixed;
        this.columnNames = namesOf(model.columnCount(), model::columnName, "C");
        this.rowNames = namesOf(model.rowCount(), model::rowName, "R");
        Set<String> rows = Set.of(rowNames);
        String objective = "obj";
        for (int k = 1; rows.contains(objective); k++) objective = "obj" + k;
        this.objectiveName = objective;
    }

    /**
     * Whether fixed MPS carries the model exactly: every name fits 8 characters (a blank inside is
     * allowed) and every number its 12-character field.
     */
    public static boolean fitsFixed(Model model) {
        MpsWriter writer = new MpsWriter(model, true);
        for (String name : writer.columnNames) if (!fitsFixedName(name)) return false;
        for (String name : writer.rowNames) if (!fitsFixedName(name)) return false;
        if (writer.objectiveName.length() > FIXED_NAME) return false;
        for (int j = 0; j < model.columnCount(); j++)
            if (!fitsFixedNumber(model.cost(j)) || !fitsFixedNumber(model.columnLower(j))
                    || !fitsFixedNumber(model.columnUpper(j)))
                return false;
        for (int i = 0; i < model.rowCount(); i++)
            if (!fitsFixedNumber(model.rowLower(i)) || !fitsFixedNumber(model.rowUpper(i))
                    || (writer.isRange(i) && !fitsFixedNumber(writer.rangeWidth(i))))
                return false;
        for (int k = 0; k < model.entryCount(); k++) if (!fitsFixedNumber(model.entryValue(k))) return false;
        return fitsFixedNumber(model.objectiveConstant());
    }

    /**
     * Writes the model to file, gzip-compressed where the name ends in .gz (any case). Refuses (with an
     * IllegalArgumentException, before writing) what the format cannot carry: a name with a blank
     * in free MPS, a name longer than 8 characters in fixed MPS, a row whose lower bound is above
     * its upper one, a finite bound of 1e30 or more in magnitude.
     */
    static void write(Model model, Path file, boolean fixed) throws IOException {
        MpsWriter writer = new MpsWriter(model, fixed);
        writer.check();
        boolean gzip = file.getFileName().toString().toLowerCase(Locale.ROOT).endsWith(".gz");
        try (OutputStream raw = Files.newOutputStream(file);
             OutputStream out = gzip ? new GZIPOutputStream(raw, 1 << 16) : raw;
             Writer text = new BufferedWriter(new OutputStreamWriter(out, StandardCharsets.UTF_8), 1 << 16)) {
            writer.writeTo(text);
        }
    }

    private static String[] namesOf(int count, java.util.function.IntFunction<String> nameOf, String prefix) {
        String[] names = new String[count];
        Set<String> used = new HashSet<>();
        for (int k = 0; k < count; k++) {
            names[k] = nameOf.apply(k);
            if (names[k] != null && !names[k].isEmpty()) used.add(names[k]);
            else names[k] = null;
        }
        for (int k = 0; k < count; k++) {
            if (names[k] != null) continue;
            String name = prefix + (k + 1);
            for (int suffix = 1; used.contains(name); suffix++) name = prefix + (k + 1) + "_" + suffix;
            used.add(name);
            names[k] = name;
        }
        return names;
    }

    private static boolean fitsFixedName(String name) {
        return name.length() <= FIXED_NAME && name.charAt(0) != ' ' && name.charAt(name.length() - 1) != ' ';
    }

    private static boolean fitsFixedNumber(double value) {
        return Double.isInfinite(value) || exact(value).length() <= FIXED_NUMBER;
    }

    private void check() {
        for (int j = 0; j < columnNames.length; j++) {
            checkName("column", j, columnNames[j]);
            checkBound("column", j, model.columnLower(j));
            checkBound("column", j, model.columnUpper(j));
            checkNumber("column", j, columnNames[j], "cost", model.cost(j));
            checkNumber("column", j, columnNames[j], "lower bound", model.columnLower(j));
            checkNumber("column", j, columnNames[j], "upper bound", model.columnUpper(j));
        }
        for (int i = 0; i < rowNames.length; i++) {
            checkName("row", i, rowNames[i]);
            checkBound("row", i, model.rowLower(i));
            checkBound("row", i, model.rowUpper(i));
            if (model.rowLower(i) > model.rowUpper(i))
                throw new IllegalArgumentException("row " + i + " ('" + rowNames[i] + "') has its lower bound "
                        + model.rowLower(i) + " above its upper bound " + model.rowUpper(i)
                        + ", which MPS cannot express");
            checkNumber("row", i, rowNames[i], "lower bound", model.rowLower(i));
            checkNumber("row", i, rowNames[i], "upper bound", model.rowUpper(i));
            if (isRange(i))
                checkNumber("row", i, rowNames[i], "range (upper minus lower bound)", rangeWidth(i));
        }
        if (fixed) {
            for (int k = 0; k < model.entryCount(); k++) {
                double value = model.entryValue(k);
                if (!fitsFixedNumber(value))
                    throw new IllegalArgumentException("the matrix entry in row " + model.entryRow(k) + " ('"
                            + rowNames[model.entryRow(k)] + "'), column " + model.entryColumn(k) + " ('"
                            + columnNames[model.entryColumn(k)] + "') is " + exact(value) + ", " + TOO_LONG);
            }
            if (!fitsFixedNumber(model.objectiveConstant()))
                throw new IllegalArgumentException("the objective constant is " + exact(model.objectiveConstant())
                        + ", " + TOO_LONG);
        }
    }

    private static final String TOO_LONG = "which does not fit fixed MPS's 12-character field exactly (free MPS"
            + " carries it)";

    /** In fixed MPS, refuses a number whose exact form is longer than its field. */
    private void checkNumber(String what, int index, String name, String quantity, double value) {
        if (fixed && !fitsFixedNumber(value))
            throw new IllegalArgumentException(what + " " + index + " ('" + name + "') has the " + quantity + " "
                    + exact(value) + ", " + TOO_LONG);
    }

    private void checkName(String what, int index, String name) {
        if (fixed ? !fitsFixedName(name) : name.indexOf(' ') >= 0 || name.indexOf('\t') >= 0)
            throw new IllegalArgumentException(what + " " + index + " ('" + name + "') "
                    + (fixed ? "does not fit fixed MPS (8 characters)" : "holds a blank, which free MPS cannot carry"));
    }

    private static void checkBound(String what, int index, double bound) {
        if (!Double.isInfinite(bound) && Math.abs(bound) >= MPS_INFINITY)
            throw new IllegalArgumentException(what + " " + index + " has the finite bound " + bound
                    + ", which MPS readers take as infinite");
    }

    private void writeTo(Writer out) throws IOException {
        String name = model.name();
        out.write(name == null || name.isEmpty() ? "NAME\n" : (fixed ? "NAME          " : "NAME ") + name + "\n");
        if (model.isMaximize()) out.write("OBJSENSE\n    MAX\n");
        out.write("ROWS\n");
        line(out, "N", objectiveName, null, null, null, null);
        for (int i = 0; i < rowNames.length; i++) line(out, rowType(i), rowNames[i], null, null, null, null);

        out.write("COLUMNS\n");
        int[] start = new int[model.columnCount() + 1];
        int[] order = entriesByColumn(start);
        boolean inIntegers = false;
        int marker = 0;
        for (int j = 0; j < columnNames.length; j++) {
            if (model.isInteger(j) != inIntegers) {
                inIntegers = !inIntegers;
                line(out, null, "MARKER" + (marker++), "'MARKER'", null, inIntegers ? "'INTORG'" : "'INTEND'", null);
            }
            if (model.cost(j) != 0 || start[j] == start[j + 1])
                line(out, null, columnNames[j], objectiveName, number(model.cost(j)), null, null);
            for (int p = start[j]; p < start[j + 1]; p++) {
                int k = order[p];
                line(out, null, columnNames[j], rowNames[model.entryRow(k)], number(model.entryValue(k)), null, null);
            }
        }
        if (inIntegers) line(out, null, "MARKER" + marker, "'MARKER'", null, "'INTEND'", null);

        out.write("RHS\n");
        if (model.objectiveConstant() != 0)
            line(out, null, "RHS", objectiveName, number(model.objectiveConstant()), null, null);
        for (int i = 0; i < rowNames.length; i++) {
            double rhs = rightHandSide(i);
            if (isFree(i)) line(out, null, "RHS", rowNames[i], FREE_ROW_RHS, null, null);
            else if (rhs != 0) line(out, null, "RHS", rowNames[i], number(rhs), null, null);
        }

        boolean rangesWritten = false;
        for (int i = 0; i < rowNames.length; i++) {
            if (!isRange(i)) continue;
            if (!rangesWritten) out.write("RANGES\n");
            rangesWritten = true;
            line(out, null, "RNG", rowNames[i], number(rangeWidth(i)), null, null);
        }

        boolean boundsWritten = false;
        for (int j = 0; j < columnNames.length; j++) {
            double lower = model.columnLower(j), upper = model.columnUpper(j);
            boolean integer = model.isInteger(j);
            if (!integer && lower == 0 && upper == INF) continue;
            if (!boundsWritten) out.write("BOUNDS\n");
            boundsWritten = true;
            String column = columnNames[j];
            if (lower == upper) {
                line(out, "FX", "BND", column, number(lower), null, null);
                continue;
            }
            if (lower == -INF && upper == INF) {
                line(out, "FR", "BND", column, null, null, null);
                continue;
            }
            // The lower bound first, so that a negative upper bound is not read as making it -inf.
            if (lower == -INF) line(out, "MI", "BND", column, null, null, null);
            else if (lower != 0 || integer || upper < 0) line(out, "LO", "BND", column, number(lower), null, null);
            if (upper != INF) line(out, "UP", "BND", column, number(upper), null, null);
            else if (integer) line(out, "PL", "BND", column, null, null, null);
        }
        out.write("ENDATA\n");
    }

    private boolean isRange(int i) {
        double lower = model.rowLower(i), upper = model.rowUpper(i);
        return lower != -INF && upper != INF && lower != upper;
    }

    /**
     * A range row's RANGES value R: readers take a G row [r, r + R] and an L row [r - R, r], so R
     * is the width upper - lower, or a neighbour of it, with which one of the two sums gives the
     * other bound back exactly (rangeAsL says which).
     */
    private double rangeWidth(int i) {
        double lower = model.rowLower(i), upper = model.rowUpper(i), width = upper - lower;
        for (double r : new double[] {width, Math.nextUp(width), Math.nextDown(width)})
            if (lower + r == upper || upper - r == lower) return r;
        return width;
    }

    /** Whether a range row is written as an L row (its upper bound as the right-hand side). */
    private boolean rangeAsL(int i) {
        double width = rangeWidth(i);
        return model.rowLower(i) + width != model.rowUpper(i) && model.rowUpper(i) - width == model.rowLower(i);
    }

    private String rowType(int i) {
        double lower = model.rowLower(i), upper = model.rowUpper(i);
        if (lower == upper) return "E";
        if (isRange(i) && rangeAsL(i)) return "L";
        if (lower != -INF) return "G";
        return "L";  // a free row too, with the right-hand side FREE_ROW_RHS
    }

    private boolean isFree(int i) {
        return model.rowLower(i) == -INF && model.rowUpper(i) == INF;
    }

    private double rightHandSide(int i) {
        double lower = model.rowLower(i), upper = model.rowUpper(i);
        if (isRange(i) && rangeAsL(i)) return upper;
        if (lower != -INF) return lower;
        if (upper != INF) return upper;
        return 0;
    }

    /** The entries' numbers grouped by column, in their order within each column. */
    private int[] entriesByColumn(int[] start) {
        int n = model.entryCount();
        for (int k = 0; k < n; k++) start[model.entryColumn(k) + 1]++;
        for (int j = 0; j + 1 < start.length; j++) start[j + 1] += start[j];
        int[] next = start.clone();
        int[] order = new int[n];
        for (int k = 0; k < n; k++) order[next[model.entryColumn(k)]++] = k;
        return order;
    }

    /** One data line: in fixed MPS by columns 2-3, 5-12, 15-22, 25-36, 40-47, 50-61; in free MPS by blanks. */
    private void line(Writer out, String type, String name1, String name2, String number1, String name3,
            String number2) throws IOException {
        StringBuilder line = new StringBuilder(64);
        line.append(' ');
        if (fixed) {
            pad(line, type, 3);
            pad(line, name1, 10);
            if (name2 != null || number1 != null || name3 != null) pad(line, name2, 10);
            if (number1 != null || name3 != null) pad(line, number1, 15);
            if (name3 != null) pad(line, name3, 10);
            if (number2 != null) line.append(number2);
        } else {
            if (type != null) line.append(type).append(' ');
            for (String field : new String[] {name1, name2, number1, name3, number2})
                if (field != null) line.append(field).append(' ');
            line.setLength(line.length() - 1);
        }
        while (line.length() > 0 && line.charAt(line.length() - 1) == ' ') line.setLength(line.length() - 1);
        out.write(line.append('\n').toString());
    }

    private static void pad(StringBuilder line, String field, int width) {
        int end = line.length() + width;
        if (field != null) line.append(field);
        while (line.length() < end) line.append(' ');
    }

    // check() has refused, in fixed MPS, every number that does not fit its field.
    private String number(double value) {
        return exact(value);
    }

    /** The shortest decimal that reads back as value: 3 rather than 3.0, 1E-5 rather than 1.0E-5. */
    static String exact(double value) {
        if (value == Math.rint(value) && Math.abs(value) < 1e15) return Long.toString((long) value);
        return shorten(Double.toString(value));
    }

    private static String shorten(String number) {
        int e = number.indexOf('e') >= 0 ? number.indexOf('e') : number.indexOf('E');
        String mantissa = e < 0 ? number : number.substring(0, e);
        String exponent = e < 0 ? "" : "E" + Integer.parseInt(number.substring(e + 1));
        if (mantissa.indexOf('.') >= 0) {
            int end = mantissa.length();
            while (mantissa.charAt(end - 1) == '0') end--;
            if (mantissa.charAt(end - 1) == '.') end--;
            mantissa = mantissa.substring(0, end);
        }
        return mantissa + exponent;
    }
}
