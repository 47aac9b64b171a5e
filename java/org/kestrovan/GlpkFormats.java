// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.BufferedReader;
import java.io.BufferedWriter;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.function.Consumer;
import java.util.zip.GZIPInputStream;
import java.util.zip.GZIPOutputStream;

/**
 * Model files read and written by GLPK's own readers and writers, beside the model: CPLEX LP and
 * GNU MathProg in, LP and MPS out. Each read or write is one native call that makes and frees its
 * GLPK problem; the model crosses once. A file whose name ends in {@code .gz} is read and written
 * through gzip, by GLPK itself.
 */
final class GlpkFormats {
    // The formats, as the native side numbers them.
    static final int LP = 0;
    static final int MATHPROG = 1;
    static final int FREE_MPS = 2;
    static final int FIXED_MPS = 3;

    // The slots of the arrays the native methods return.
    static final int COLUMN_LOWER = 0;
    static final int COLUMN_UPPER = 1;
    static final int COST = 2;
    static final int INTEGER = 3;
    static final int ROW_LOWER = 4;
    static final int ROW_UPPER = 5;
    static final int ENTRY_ROW = 6;
    static final int ENTRY_COLUMN = 7;
    static final int ENTRY_VALUE = 8;
    static final int COLUMN_NAMES = 9;  // UTF-8, each name ended by a zero byte; empty: none
    static final int ROW_NAMES = 10;
    static final int NAME = 11;
    static final int OBJECTIVE = 12;    // double[] {1 for maximisation else 0, constant}
    static final int TEXT = 13;         // GLPK's text, UTF-8
    static final int ERROR_MESSAGE = 14;
    static final int ERROR_FILE = 15;
    static final int ERROR_LINE = 16;   // double[] {line}, 0 where GLPK named none
    static final int SLOTS = 17;

    /** The longest name GLPK takes. */
    private static final int MAX_NAME_BYTES = 255;
    /** The longest name that fits a field of fixed MPS. */
    private static final int FIXED_MPS_NAME = 8;
    /** Characters a name in CPLEX LP format may hold besides letters and digits. */
    private static final String LP_NAME_CHARACTERS = "!\"#$%&()/,.;?@_`'{}|~";

    static {
        NativeLibrary.load("kestrovan_solver");
    }

    private GlpkFormats() {
    }

    private static native Object[] readNative(int format, String path, String dataPath);

    private static native Object[] writeNative(int format, String path, double[] colLower, double[] colUpper,
            double[] cost, boolean[] integer, int ncols, double[] rowLower, double[] rowUpper, int nrows,
            int[] entryRow, int[] entryCol, double[] entryVal, int nnz, byte[] columnNames, byte[] rowNames,
            byte[] name, boolean maximize, double constant);

    /**
     * Reads an LP or MathProg model (data: a MathProg data file, or null). GLPK's text, MathProg's
     * display and printf output among it, goes to log line by line (null: nowhere).
     */
    static Model read(int format, Path file, Path data, Consumer<String> log) throws IOException {
        requireReadable(file);
        if (data != null) requireReadable(data);
        Object[] slots = readNative(format, file.toString(), data == null ? null : data.toString());
        deliver(slots, log);
        if (slots[ERROR_MESSAGE] != null) throw failure(slots);
        Model model = new Model();
        model.addColumns((double[]) slots[COLUMN_LOWER], (double[]) slots[COLUMN_UPPER], (double[]) slots[COST]);
        boolean[] integer = (boolean[]) slots[INTEGER];
        for (int j = 0; j < integer.length; j++) if (integer[j]) model.setInteger(j, true);
        model.addRows((double[]) slots[ROW_LOWER], (double[]) slots[ROW_UPPER]);
        model.setMatrix((int[]) slots[ENTRY_ROW], (int[]) slots[ENTRY_COLUMN], (double[]) slots[ENTRY_VALUE]);
        List<String> columnNames = splitNames((byte[]) slots[COLUMN_NAMES]);
        for (int j = 0; j < columnNames.size(); j++)
            if (!columnNames.get(j).isEmpty()) model.setColumnName(j, columnNames.get(j));
        List<String> rowNames = splitNames((byte[]) slots[ROW_NAMES]);
        for (int i = 0; i < rowNames.size(); i++)
            if (!rowNames.get(i).isEmpty()) model.setRowName(i, rowNames.get(i));
        String name = utf8((byte[]) slots[NAME]);
        if (!name.isEmpty()) model.setName(name);
        double[] objective = (double[]) slots[OBJECTIVE];
        model.setMaximize(objective[0] != 0);
        model.setObjectiveConstant(objective[1]);
        return model;
    }

    /**
     * Writes the model in the format given to a temporary file beside the target, then renames it
     * over the target, so that the target is either the old file or the whole new one. A name the
     * format cannot carry as it is, or a name used twice among rows or among columns, is refused
     * with an IllegalArgumentException before anything is written: GLPK's writer would replace it
     * by a made-up name, and the file would no longer name what the model names.
     */
    static void write(Model model, Path file, int format) throws IOException {
        checkNames(model, format);
        Path target = file.toAbsolutePath();
        Path folder = target.getParent();
        String fileName = target.getFileName().toString();
        boolean gzip = fileName.endsWith(".gz");
        // GLPK compresses what it writes to a name ending in .gz.
        Path temporary = Files.createTempFile(folder, "." + fileName + ".", gzip ? ".tmp.gz" : ".tmp");
        try {
            Object[] slots = writeNative(format, temporary.toString(), model.columnLowers(), model.columnUppers(),
                    model.costs(), model.integers(), model.columnCount(), model.rowLowers(), model.rowUppers(),
                    model.rowCount(), model.entryRows(), model.entryColumns(), model.entryValues(),
                    model.entryCount(), joinNames(model, true), joinNames(model, false),
                    model.name() == null ? null : (model.name() + "\0").getBytes(StandardCharsets.UTF_8),
                    model.isMaximize(), model.objectiveConstant());
            if (slots[ERROR_MESSAGE] != null) {
                String problem = utf8((byte[]) slots[ERROR_MESSAGE]);
                throw new ModelFileException(file.toString(), 0, problem);
            }
            // GLPK's MPS writer leaves the sense out; the project's reader takes an OBJSENSE section.
            if (model.isMaximize() && format != LP) addObjectiveSense(temporary, gzip);
            moveOver(temporary, target);
        } finally {
            Files.deleteIfExists(temporary);
        }
    }

    /** True where every name fits a field of fixed MPS: at most 8 characters, no blank. */
    static boolean namesFitFixedMps(Model model) {
        for (int j = 0; j < model.columnCount(); j++) if (!fitsFixedMps(model.columnName(j))) return false;
        for (int i = 0; i < model.rowCount(); i++) if (!fitsFixedMps(model.rowName(i))) return false;
        return true;
    }

    private static boolean fitsFixedMps(String name) {
        return name == null || (name.length() <= FIXED_MPS_NAME && name.indexOf(' ') < 0);
    }

    private static void requireReadable(Path file) throws IOException {
        if (!Files.exists(file)) throw new NoSuchFileException(file.toString());
        if (!Files.isRegularFile(file) || !Files.isReadable(file))
            throw new IOException(file + ": not a readable file");
    }

    private static void deliver(Object[] slots, Consumer<String> log) {
        if (log == null) return;
        String text = utf8((byte[]) slots[TEXT]);
        if (text.isEmpty()) return;
        if (text.endsWith("\n")) text = text.substring(0, text.length() - 1);
        for (String line : text.split("\n", -1)) log.accept(line);
    }

    private static ModelFileException failure(Object[] slots) {
        String file = utf8((byte[]) slots[ERROR_FILE]);
        long line = (long) ((double[]) slots[ERROR_LINE])[0];
        return new ModelFileException(file, line, utf8((byte[]) slots[ERROR_MESSAGE]));
    }

    private static String utf8(byte[] bytes) {
        return bytes == null ? "" : new String(bytes, StandardCharsets.UTF_8);
    }

    private static List<String> splitNames(byte[] joined) {
        List<String> names = new ArrayList<>();
        int start = 0;
        for (int k = 0; k < joined.length; k++) {
            if (joined[k] != 0) continue;
            names.add(new String(joined, start, k - start, StandardCharsets.UTF_8));
            start = k + 1;
        }
        return names;
    }

    private static byte[] joinNames(Model model, boolean columns) {
        int count = columns ? model.columnCount() : model.rowCount();
        StringBuilder joined = new StringBuilder();
        boolean any = false;
        for (int k = 0; k < count; k++) {
            String name = columns ? model.columnName(k) : model.rowName(k);
            if (name != null) {
                joined.append(name);
                any = true;
            }
            joined.append('\0');
        }
        return any ? joined.toString().getBytes(StandardCharsets.UTF_8) : null;
    }

    private static void checkNames(Model model, int format) {
        checkNames("column", model.columnCount(), model::columnName, format);
        checkNames("row", model.rowCount(), model::rowName, format);
        if (model.name() != null && !model.name().isEmpty()) checkName("the model's", -1, model.name(), FREE_MPS);
    }

    private static void checkNames(String what, int count, java.util.function.IntFunction<String> nameOf,
            int format) {
        Set<String> seen = new HashSet<>();
        for (int k = 0; k < count; k++) {
            String name = nameOf.apply(k);
            if (name == null || name.isEmpty()) continue;
            checkName(what, k, name, format);
            if (!seen.add(name))
                throw new IllegalArgumentException("the name '" + name + "' is used by more than one " + what
                        + "; a file would not tell them apart");
        }
    }

    private static void checkName(String what, int index, String name, int format) {
        String who = index >= 0 ? what + " " + index + " ('" + name + "')" : what + " name '" + name + "'";
        if (name.getBytes(StandardCharsets.UTF_8).length > MAX_NAME_BYTES)
            throw new IllegalArgumentException(who + " is longer than " + MAX_NAME_BYTES + " bytes");
        for (int k = 0; k < name.length(); k++)
            if (Character.isISOControl(name.charAt(k)))
                throw new IllegalArgumentException(who + " holds a control character");
        switch (format) {
            case FIXED_MPS -> {
                if (!fitsFixedMps(name))
                    throw new IllegalArgumentException(who + " does not fit fixed MPS (8 characters, no blank)");
            }
            case FREE_MPS -> {
                if (name.indexOf(' ') >= 0)
                    throw new IllegalArgumentException(who + " holds a blank, which free MPS cannot carry");
            }
            case LP -> {
                if (!isLpName(name))
                    throw new IllegalArgumentException(who + " is not a name of the LP format (letters, digits and "
                            + LP_NAME_CHARACTERS + ", not starting with a digit or '.')");
            }
            default -> { }
        }
    }

    private static boolean isLpName(String name) {
        char first = name.charAt(0);
        if ((first >= '0' && first <= '9') || first == '.') return false;
        for (int k = 0; k < name.length(); k++) {
            char c = name.charAt(k);
            boolean letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!letterOrDigit && LP_NAME_CHARACTERS.indexOf(c) < 0) return false;
        }
        return true;
    }

    /** Puts an OBJSENSE MAX section after the NAME line of an MPS file GLPK wrote. */
    private static void addObjectiveSense(Path file, boolean gzip) throws IOException {
        Path withSense = Files.createTempFile(file.getParent(), file.getFileName().toString(), gzip ? ".gz" : "");
        try {
            try (InputStream rawIn = Files.newInputStream(file);
                 InputStream in = gzip ? new GZIPInputStream(rawIn) : rawIn;
                 BufferedReader reader = new BufferedReader(new InputStreamReader(in, StandardCharsets.ISO_8859_1));
                 OutputStream rawOut = Files.newOutputStream(withSense);
                 OutputStream out = gzip ? new GZIPOutputStream(rawOut) : rawOut;
                 BufferedWriter writer = new BufferedWriter(new OutputStreamWriter(out, StandardCharsets.ISO_8859_1))) {
                boolean added = false;
                for (String line; (line = reader.readLine()) != null; ) {
                    writer.write(line);
                    writer.write('\n');
                    if (!added && line.startsWith("NAME")) {
                        writer.write("OBJSENSE\n    MAX\n");
                        added = true;
                    }
                }
            }
            Files.move(withSense, file, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(withSense);
        }
    }

    private static void moveOver(Path temporary, Path target) throws IOException {
        try {
            Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } catch (AtomicMoveNotSupportedException e) {
            Files.move(temporary, target, StandardCopyOption.REPLACE_EXISTING);
        }
    }
}
