// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.BufferedWriter;
import java.io.IOException;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.PrintStream;
import java.io.Writer;
import java.math.BigDecimal;
import java.math.MathContext;
import java.math.RoundingMode;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Locale;

import org.kestrovan.Model;
import org.kestrovan.Solution;
import org.kestrovan.internal.AtomicFile;

import com.google.gson.stream.JsonWriter;

/**
 * Writes what the solve mode found: the report for reading, the summary line, JSON (with gson, so
 * escaping and numbers are a library's business) and CSV. Numbers in JSON and CSV are Java's
 * shortest form that reads back to the same double; null (JSON) or an empty field (CSV) stands
 * for a missing bound and for a value GLPK does not give.
 */
final class SolutionWriter {

    private SolutionWriter() {
    }

    // ---- the summary line and the report ----

    static String summaryLine(SolveCommand.Run run, int nameWidth) {
        String line = String.format(Locale.ROOT, "%-" + Math.max(1, nameWidth) + "s  %-11s  %16s  %9.3f s", run.stem,
                run.statusName(), Double.isNaN(run.objective) ? "-" : readable(run.objective), run.seconds);
        if (run.error != null) line += "  " + run.error;
        return run.writeError == null ? line : line + "  not written: " + run.writeError;
    }

    /** The report for reading; nothing for a model that failed (its message went to standard error). */
    static void writeReport(SolveCommand.Run run, PrintStream out) {
        if (run.error != null) return;
        Model model = run.model;
        Solution solution = run.solution;
        boolean point = run.hasPoint();
        StringBuilder text = new StringBuilder();
        text.append("Model      ").append(run.name == null ? run.stem : run.name).append('\n');
        text.append("File       ").append(run.file).append('\n');
        text.append("Status     ").append(run.statusName()).append(solution.isMip() ? " (with integer columns)" : "")
                .append('\n');
        text.append("Objective  ").append(readable(run.objective)).append('\n');
        if (solution.isMip() && !Double.isNaN(solution.bestBound()))
            text.append("Bound      ").append(readable(solution.bestBound())).append('\n');
        text.append("Time       ").append(seconds(run.seconds)).append(" s").append(System.lineSeparator());
        out.print(text);

        int n = model.columnCount();
        double[] x = solution.x();
        double[] reducedCost = solution.isMip() ? null : solution.reducedCost();
        String[][] columns = new String[n][];
        for (int j = 0; j < n; j++) {
            String name = model.columnName(j) == null ? Integer.toString(j) : model.columnName(j);
            if (model.isInteger(j)) name += " (int)";
            columns[j] = new String[] {name, point ? readable(x[j]) : "-",
                reducedCost == null || !point ? "-" : readable(reducedCost[j]), readable(model.columnLower(j)),
                readable(model.columnUpper(j))};
        }
        out.println();
        table(out, new String[] {"Column", "Value", "Reduced cost", "Lower", "Upper"}, columns);

        int m = model.rowCount();
        if (m == 0) return;
        double[] activity = solution.rowActivity();
        double[] dual = solution.isMip() ? null : solution.rowDual();
        String[][] rows = new String[m][];
        for (int i = 0; i < m; i++) {
            String name = model.rowName(i) == null ? Integer.toString(i) : model.rowName(i);
            rows[i] = new String[] {name, point ? readable(activity[i]) : "-",
                dual == null || !point ? "-" : readable(dual[i]), readable(model.rowLower(i)),
                readable(model.rowUpper(i))};
        }
        out.println();
        table(out, new String[] {"Row", "Activity", "Dual", "Lower", "Upper"}, rows);
    }

    // The first column left-aligned, the numbers right-aligned, two spaces between.
    private static void table(PrintStream out, String[] header, String[][] cells) {
        int[] width = new int[header.length];
        for (int c = 0; c < header.length; c++) width[c] = header[c].length();
        for (String[] line : cells)
            for (int c = 0; c < line.length; c++) width[c] = Math.max(width[c], line[c].length());
        StringBuilder text = new StringBuilder();
        appendLine(text, header, width);
        for (String[] line : cells) {
            appendLine(text, line, width);
            if (text.length() > 1 << 16) {
                out.print(text);
                text.setLength(0);
            }
        }
        out.print(text);
    }

    private static void appendLine(StringBuilder text, String[] line, int[] width) {
        text.append(line[0]).append(" ".repeat(width[0] - line[0].length()));
        for (int c = 1; c < line.length; c++)
            text.append("  ").append(" ".repeat(width[c] - line[c].length())).append(line[c]);
        text.append('\n');
    }

    /**
     * Seconds to three decimals, as {@code %.3f} writes them. Not through String.format: the
     * formatter's first use loads the locale data, a tenth of the time the command takes on a
     * small model.
     */
    static String seconds(double value) {
        return BigDecimal.valueOf(value).setScale(3, RoundingMode.HALF_UP).toPlainString();
    }

    /** A number for reading: whole numbers as they are, others to 10 significant digits. */
    static String readable(double value) {
        if (Double.isNaN(value)) return "-";
        if (Double.isInfinite(value)) return value > 0 ? "+inf" : "-inf";
        if (value == 0) return "0";
        if (value == Math.rint(value) && Math.abs(value) < 1e15) return Long.toString((long) value);
        BigDecimal rounded = new BigDecimal(value).round(new MathContext(10)).stripTrailingZeros();
        int exponent = rounded.precision() - rounded.scale() - 1;
        return exponent >= -5 && exponent < 15 ? rounded.toPlainString() : rounded.toString();
    }

    // ---- JSON and CSV ----

    /** Writes the run in the format to a stream; JSON in one line when compact. */
    static void write(SolveCommand.Run run, String format, PrintStream out, boolean compact) {
        try {
            Writer writer = new BufferedWriter(new OutputStreamWriter(nonClosing(out), StandardCharsets.UTF_8), 1 << 16);
            if (format.equals("csv")) {
                writeCsv(run, writer);
            } else {
                writeJson(run, writer, !compact);
                writer.write('\n');
            }
            writer.flush();
        } catch (IOException e) {
            // PrintStream keeps the error; the caller checks it once at the end.
        }
    }

    /**
     * Writes the run to the file whole or not at all (see {@link AtomicFile}: a link is followed,
     * a device or a FIFO is written in place).
     */
    static void writeFile(SolveCommand.Run run, String format, Path file) throws IOException {
        AtomicFile.write(file, out -> {
            Writer writer = new BufferedWriter(new OutputStreamWriter(out, StandardCharsets.UTF_8), 1 << 16);
            writeTo(run, format, writer);
            writer.flush();
        });
    }

    private static void writeTo(SolveCommand.Run run, String format, Writer writer) throws IOException {
        if (format.equals("csv")) {
            writeCsv(run, writer);
        } else {
            writeJson(run, writer, true);
            writer.write('\n');
        }
    }

    static void writeJson(SolveCommand.Run run, Writer writer, boolean indent) throws IOException {
        JsonWriter json = new JsonWriter(writer);
        if (indent) json.setIndent(" ");
        json.setSerializeNulls(true);
        json.beginObject();
        json.name("model").value(run.stem);
        json.name("file").value(run.file);
        json.name("name").value(run.name);
        json.name("status").value(run.statusName());
        number(json.name("objective"), run.objective);
        number(json.name("time"), run.seconds);
        if (run.error != null) json.name("error").value(run.error);
        Model model = run.model;
        Solution solution = run.solution;
        if (solution != null) settings(json.name("settings"), solution.settings());
        json.name("columns").beginArray();
        if (model != null && solution != null) {
            boolean point = run.hasPoint();
            double[] x = solution.x();
            double[] reducedCost = solution.isMip() ? null : solution.reducedCost();
            for (int j = 0; j < model.columnCount(); j++) {
                json.beginObject();
                json.name("name").value(model.columnName(j));
                number(json.name("value"), point ? x[j] : Double.NaN);
                number(json.name("reducedCost"), point && reducedCost != null ? reducedCost[j] : Double.NaN);
                number(json.name("lower"), model.columnLower(j));
                number(json.name("upper"), model.columnUpper(j));
                json.endObject();
            }
        }
        json.endArray();
        json.name("rows").beginArray();
        if (model != null && solution != null) {
            boolean point = run.hasPoint();
            double[] activity = solution.rowActivity();
            double[] dual = solution.isMip() ? null : solution.rowDual();
            for (int i = 0; i < model.rowCount(); i++) {
                json.beginObject();
                json.name("name").value(model.rowName(i));
                number(json.name("activity"), point ? activity[i] : Double.NaN);
                number(json.name("dual"), point && dual != null ? dual[i] : Double.NaN);
                number(json.name("lower"), model.rowLower(i));
                number(json.name("upper"), model.rowUpper(i));
                json.endObject();
            }
        }
        json.endArray();
        json.endObject();
        json.flush();
    }

    // The settings the solve used (Solution.settings()): strings, booleans, numbers, lists of strings.
    private static void settings(JsonWriter json, java.util.Map<String, Object> settings) throws IOException {
        json.beginObject();
        for (java.util.Map.Entry<String, Object> setting : settings.entrySet()) {
            json.name(setting.getKey());
            Object value = setting.getValue();
            if (value instanceof Boolean b) json.value(b);
            else if (value instanceof Double d) number(json, d);
            else if (value instanceof Number n) json.value(n);
            else if (value instanceof java.util.List<?> list) {
                json.beginArray();
                for (Object item : list) json.value(String.valueOf(item));
                json.endArray();
            } else json.value(String.valueOf(value));
        }
        json.endObject();
    }

    private static void number(JsonWriter json, double value) throws IOException {
        if (Double.isFinite(value)) json.value(value);
        else json.nullValue();
    }

    static final String CSV_HEADER = "type,name,value,marginal,lower,upper";

    static void writeCsv(SolveCommand.Run run, Writer out) throws IOException {
        out.write(CSV_HEADER + "\n");
        csvLine(out, "model", run.stem, Double.NaN, Double.NaN, Double.NaN, Double.NaN);
        csvLine(out, "file", run.file, Double.NaN, Double.NaN, Double.NaN, Double.NaN);
        csvLine(out, "name", run.name, Double.NaN, Double.NaN, Double.NaN, Double.NaN);
        csvLine(out, "status", run.statusName(), Double.NaN, Double.NaN, Double.NaN, Double.NaN);
        csvLine(out, "objective", null, run.objective, Double.NaN, Double.NaN, Double.NaN);
        csvLine(out, "time", null, run.seconds, Double.NaN, Double.NaN, Double.NaN);
        if (run.error != null) csvLine(out, "error", run.error, Double.NaN, Double.NaN, Double.NaN, Double.NaN);
        Model model = run.model;
        Solution solution = run.solution;
        if (model == null || solution == null) return;
        boolean point = run.hasPoint();
        double[] x = solution.x();
        double[] reducedCost = solution.isMip() ? null : solution.reducedCost();
        for (int j = 0; j < model.columnCount(); j++)
            csvLine(out, "column", model.columnName(j), point ? x[j] : Double.NaN,
                    point && reducedCost != null ? reducedCost[j] : Double.NaN, model.columnLower(j),
                    model.columnUpper(j));
        double[] activity = solution.rowActivity();
        double[] dual = solution.isMip() ? null : solution.rowDual();
        for (int i = 0; i < model.rowCount(); i++)
            csvLine(out, "row", model.rowName(i), point ? activity[i] : Double.NaN,
                    point && dual != null ? dual[i] : Double.NaN, model.rowLower(i), model.rowUpper(i));
    }

    private static void csvLine(Writer out, String type, String name, double value, double marginal, double lower,
            double upper) throws IOException {
        out.write(type);
        out.write(',');
        if (name != null) out.write(csvField(name));
        for (double number : new double[] {value, marginal, lower, upper}) {
            out.write(',');
            if (Double.isFinite(number)) out.write(Double.toString(number));
        }
        out.write('\n');
    }

    // RFC 4180: a field holding a comma, a quote or a line end is quoted, its quotes doubled.
    static String csvField(String text) {
        if (text.indexOf(',') < 0 && text.indexOf('"') < 0 && text.indexOf('\n') < 0 && text.indexOf('\r') < 0)
            return text;
        return '"' + text.replace("\"", "\"\"") + '"';
    }

    /**
     * What went wrong with a file, in a few words. The system's own words ("No space left on
     * device", "Read-only file system") start in lower case, as the command's messages do.
     */
    static String reason(Exception e) {
        if (e instanceof NoSuchFileException) return "no such file or folder";
        if (e instanceof AccessDeniedException) return "permission denied";
        if (e instanceof FileAlreadyExistsException) return "a file of that name is in the way";
        String text = e instanceof FileSystemException f && f.getReason() != null ? f.getReason()
                : String.valueOf(e.getMessage());
        return text.length() > 1 && Character.isUpperCase(text.charAt(0)) && Character.isLowerCase(text.charAt(1))
                ? Character.toLowerCase(text.charAt(0)) + text.substring(1) : text;
    }

    /** Why no file can be made in the folder, or null when one can (see {@link AtomicFile}). */
    static String unwritableFolder(Path folder) {
        return AtomicFile.unwritableFolder(folder);
    }

    private static OutputStream nonClosing(PrintStream out) {
        return new OutputStream() {
            @Override
            public void write(int b) {
                out.write(b);
            }

            @Override
            public void write(byte[] bytes, int offset, int length) {
                out.write(bytes, offset, length);
            }

            @Override
            public void flush() {
                out.flush();
            }
        };
    }
}
