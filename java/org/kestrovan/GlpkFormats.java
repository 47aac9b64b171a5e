// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.List;
import java.util.concurrent.ThreadLocalRandom;
import java.util.function.Consumer;

import org.kestrovan.internal.NativeLibrary;

/**
 * Model files read and written by GLPK's own readers and writers, beside the model: CPLEX LP and
 * GNU MathProg in, LP out. Each read or write is one native call that makes and frees its GLPK
 * problem; the model crosses once. A file whose name ends in {@code .gz} is read and written
 * through gzip, by GLPK itself. Also the atomic replacement every model writer uses.
 */
final class GlpkFormats {
    // The formats, as the native side numbers them.
    static final int LP = 0;
    static final int MATHPROG = 1;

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
        ModelBuilder built = new ModelBuilder();
        built.colLower = (double[]) slots[COLUMN_LOWER];
        built.colUpper = (double[]) slots[COLUMN_UPPER];
        built.cost = (double[]) slots[COST];
        built.integer = (boolean[]) slots[INTEGER];
        built.ncols = built.colLower.length;
        built.colNames = splitNames((byte[]) slots[COLUMN_NAMES], built.ncols);
        built.rowLower = (double[]) slots[ROW_LOWER];
        built.rowUpper = (double[]) slots[ROW_UPPER];
        built.nrows = built.rowLower.length;
        built.rowNames = splitNames((byte[]) slots[ROW_NAMES], built.nrows);
        built.entryRow = (int[]) slots[ENTRY_ROW];
        built.entryCol = (int[]) slots[ENTRY_COLUMN];
        built.entryVal = (double[]) slots[ENTRY_VALUE];
        built.nnz = built.entryVal.length;
        String name = utf8((byte[]) slots[NAME]);
        if (!name.isEmpty()) built.setName(name);
        double[] objective = (double[]) slots[OBJECTIVE];
        built.setMaximize(objective[0] != 0);
        built.setObjectiveConstant(objective[1]);
        try {
            return built.build(List.of());
        } catch (IllegalArgumentException e) {
            // GLPK keeps names as given: a MathProg name cut to GLPK's 255 bytes may meet another.
            throw new ModelFileException(file.toString(), 0, e.getMessage());
        }
    }

    /** Writes a file: the content goes to the path given. */
    interface FileWriting {
        void writeTo(Path file) throws IOException;
    }

    /**
     * Writes a file under a temporary name beside the target, then renames it over the target, so
     * that the target is either the old file or the whole new one; the temporary file is gone
     * afterwards on every path. The temporary name keeps a final .gz, which the writers go by.
     */
    static void replaceAtomically(Path file, FileWriting writing) throws IOException {
        Path target = file.toAbsolutePath();
        String fileName = target.getFileName().toString();
        String suffix = fileName.endsWith(".gz") ? ".tmp.gz" : ".tmp";
        // Made empty by the process's own file creation mask, as the target would be (a temporary
        // file from Files.createTempFile would hand its owner-only permissions on to the target).
        Path temporary;
        while (true) {
            temporary = target.resolveSibling("." + fileName + "." + ProcessHandle.current().pid() + "-"
                    + Integer.toHexString(ThreadLocalRandom.current().nextInt()) + suffix);
            try {
                Files.newOutputStream(temporary, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE).close();
                break;
            } catch (FileAlreadyExistsException e) {
                continue;
            }
        }
        try {
            writing.writeTo(temporary);
            try {
                Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            } catch (AtomicMoveNotSupportedException e) {
                Files.move(temporary, target, StandardCopyOption.REPLACE_EXISTING);
            }
        } finally {
            Files.deleteIfExists(temporary);
        }
    }

    /**
     * Writes the model in LP format with GLPK's writer, atomically. Refused with an
     * IllegalArgumentException before anything is written: a name GLPK does not take (longer than
     * 255 bytes, a control character), a model without columns.
     */
    static void writeLp(Model model, Path file) throws IOException {
        // GLPK writes such a model as a warning its reader then refuses.
        if (model.columnCount() == 0)
            throw new IllegalArgumentException("a model without columns cannot be written in LP format");
        checkNames("column", model.columnCount(), model::columnName);
        checkNames("row", model.rowCount(), model::rowName);
        if (model.name() != null && !model.name().isEmpty()) checkName("the model's name", model.name());
        replaceAtomically(file, temporary -> {
            Object[] slots = writeNative(LP, temporary.toString(), model.columnLowerStorage(),
                    model.columnUpperStorage(), model.costStorage(), model.integerStorage(), model.columnCount(),
                    model.rowLowerStorage(), model.rowUpperStorage(), model.rowCount(), model.entryRowStorage(),
                    model.entryColumnStorage(), model.entryValueStorage(), model.entryCount(),
                    joinNames(model, true), joinNames(model, false),
                    model.name() == null ? null : (model.name() + "\0").getBytes(StandardCharsets.UTF_8),
                    model.isMaximize(), model.objectiveConstant());
            if (slots[ERROR_MESSAGE] != null)
                throw new ModelFileException(file.toString(), 0, utf8((byte[]) slots[ERROR_MESSAGE]));
        });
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

    /** The names joined by the native side, null for a name GLPK did not have. */
    private static String[] splitNames(byte[] joined, int count) {
        String[] names = new String[count];
        int start = 0;
        for (int k = 0, n = 0; k < joined.length && n < count; k++) {
            if (joined[k] != 0) continue;
            if (k > start) names[n] = new String(joined, start, k - start, StandardCharsets.UTF_8);
            n++;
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

    /**
     * Refuses the names GLPK would end the process on. A name used twice cannot be in a model:
     * the model refuses it when it is set.
     */
    static void checkNames(String what, int count, java.util.function.IntFunction<String> nameOf) {
        for (int k = 0; k < count; k++) {
            String name = nameOf.apply(k);
            // The message, naming the row or column, is made only where the name is refused.
            if (name != null && !name.isEmpty() && nameProblem(name) != null) checkName(what + " " + k, name);
        }
    }

    private static void checkName(String who, String name) {
        String problem = nameProblem(name);
        if (problem != null) throw new IllegalArgumentException(who + " ('" + name + "') " + problem);
    }

    /** Why GLPK would not take the name (it would end the process), or null where it would. */
    private static String nameProblem(String name) {
        if (name.getBytes(StandardCharsets.UTF_8).length > MAX_NAME_BYTES)
            return "is longer than " + MAX_NAME_BYTES + " bytes";
        for (int k = 0; k < name.length(); k++)
            if (Character.isISOControl(name.charAt(k))) return "holds a control character";
        return null;
    }
}
