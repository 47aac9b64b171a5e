// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;

import org.kestrovan.Model;
import org.kestrovan.ModelFileException;
import org.kestrovan.ModelFormat;
import org.kestrovan.ReadOptions;
import org.kestrovan.SolverException;
import org.kestrovan.internal.ApiAccess;
import org.kestrovan.internal.AtomicFile;
import org.kestrovan.internal.ModelArrays;
import org.kestrovan.internal.NativeLibrary;
import org.kestrovan.internal.PathBytes;

/**
 * Model files read and written by GLPK's own readers and writers, beside the model: CPLEX LP and
 * GNU MathProg in, LP out. Each read or write is one native call that makes and frees its GLPK
 * problem; the model crosses once. A file whose name ends in {@code .gz} (in any case) is read and written
 * through gzip, by GLPK itself. File names cross as the bytes the file system has them by (see
 * {@link PathBytes}), not as JNI's modified UTF-8.
 */
public final class GlpkFormats {
    // The formats, as the native side numbers them (see nativeCode).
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
    static final int ERROR_GLPK = 17;   // set where GLPK itself failed rather than refusing the file
    static final int SLOTS = 18;

    /** The longest name GLPK takes. */
    private static final int MAX_NAME_BYTES = 255;

    static {
        NativeLibrary.load("kestrovan_solver");
    }

    private GlpkFormats() {
    }

    private static native Object[] readNative(int format, byte[] path, byte[] dataPath, byte[] modelFilesFolder,
            double timeLimit, ModelRead reader);

    private static native Object[] writeNative(int format, byte[] path, double[] colLower, double[] colUpper,
            double[] cost, boolean[] integer, int ncols, double[] rowLower, double[] rowUpper, int nrows,
            int[] entryRow, int[] entryCol, double[] entryVal, int nnz, byte[] columnNames, byte[] rowNames,
            byte[] name, boolean maximize, double constant);

    /**
     * Reads an LP or MathProg model (data: a MathProg data file, or null) on a reading thread of
     * its own, as the options say (log, time limit, the model's files; null: the defaults).
     */
    public static Model read(ModelFormat format, Path file, Path data, ReadOptions options) throws IOException {
        ModelRead reader = start(format, file, data, options != null ? options : new ReadOptions(), false);
        return modelOf(file, reader.awaitModel(), reader);
    }

    /**
     * Starts a MathProg read that keeps GLPK's translator for the statements after solve; and
     * returns once the model is read (the reader then waits for {@link ModelRead#postsolve}).
     */
    public static ModelRead startMathProg(Path file, Path data, ReadOptions options) throws IOException {
        return start(ModelFormat.MATHPROG, file, data, options, true);
    }

    private static ModelRead start(ModelFormat format, Path file, Path data, ReadOptions options, boolean keep)
            throws IOException {
        requireReadable(file);
        if (data != null) requireReadable(data);
        int code = nativeCode(format);
        FileName model = new FileName(file);
        FileName dataFile = data == null ? null : new FileName(data);
        byte[] folder = options.modelFilesFolder() == null ? null : PathBytes.of(options.modelFilesFolder());
        double limit = options.timeLimit();
        return ModelRead.start(reader -> readNative(code, model.bytes, dataFile == null ? null : dataFile.bytes,
                folder, limit, reader), keep, options.log(), model, dataFile);
    }

    /** The format's number for the native side: GLPK reads LP and MathProg, and writes LP. */
    private static int nativeCode(ModelFormat format) {
        return switch (format) {
            case LP -> LP;
            case MATHPROG -> MATHPROG;
            default -> throw new IllegalArgumentException("GLPK's readers and writer are for LP and MathProg, not "
                    + format);
        };
    }

    /**
     * A file as the caller named it and as its bytes go to GLPK: GLPK names the file by those
     * bytes in its messages, which show the caller's name again.
     */
    static final class FileName {
        final String shown;
        final byte[] bytes;

        FileName(Path file) throws IOException {
            shown = file.toString();
            bytes = PathBytes.of(file);
        }

        String restore(String text) {
            return text.replace(PathBytes.text(bytes), shown);
        }
    }

    /** The model in the read's slots, or the exception for its error slots. */
    public static Model modelOf(Path file, Object[] slots, ModelRead read) throws IOException {
        if (slots[ERROR_MESSAGE] != null) throw failure(slots, read);
        ModelArrays built = new ModelArrays();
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
        if (!name.isEmpty()) built.name = name;
        double[] objective = (double[]) slots[OBJECTIVE];
        built.maximize = objective[0] != 0;
        built.objectiveConstant = objective[1];
        try {
            return ApiAccess.api().newModel().apply(built);
        } catch (IllegalArgumentException e) {
            // GLPK keeps names as given: a MathProg name cut to GLPK's 255 bytes may meet another.
            throw ApiAccess.api().modelFileException().of(file.toString(), 0, e.getMessage());
        }
    }

    /**
     * Writes the model in LP format with GLPK's writer, atomically. Refused with an
     * IllegalArgumentException before anything is written: a name GLPK does not take (longer than
     * 255 bytes, a control character), a model without columns.
     */
    public static void writeLp(Model model, Path file) throws IOException {
        // GLPK writes such a model as a warning its reader then refuses.
        if (model.columnCount() == 0)
            throw new IllegalArgumentException("a model without columns cannot be written in LP format");
        checkNames("column", model.columnCount(), model::columnName);
        checkNames("row", model.rowCount(), model::rowName);
        if (model.name() != null && !model.name().isEmpty()) checkName("the model's name", model.name());
        ModelArrays m = ApiAccess.api().storage().apply(model);
        AtomicFile.writeByName(file, temporary -> {
            byte[] path = PathBytes.of(temporary);
            Object[] slots = writeNative(LP, path, m.colLower, m.colUpper, m.cost, m.integer, m.ncols, m.rowLower,
                    m.rowUpper, m.nrows, m.entryRow, m.entryCol, m.entryVal, m.nnz,
                    joinNames(model, true), joinNames(model, false),
                    m.name == null ? null : (m.name + "\0").getBytes(StandardCharsets.UTF_8),
                    m.maximize, m.objectiveConstant);
            // GLPK names the file it was given: the user's name instead of the temporary one.
            if (slots[ERROR_MESSAGE] != null)
                throw ApiAccess.api().modelFileException().of(file.toString(), 0,
                        utf8((byte[]) slots[ERROR_MESSAGE]).replace(PathBytes.text(path), file.toString()));
        });
    }

    private static void requireReadable(Path file) throws IOException {
        if (!Files.exists(file)) throw new NoSuchFileException(file.toString());
        if (!Files.isRegularFile(file) || !Files.isReadable(file))
            throw new IOException(file + ": not a readable file");
    }

    /**
     * The exception for the read's error slots: a ModelFileException where GLPK refused the file,
     * a SolverException where GLPK itself failed (out of memory, say).
     */
    public static IOException failure(Object[] slots, ModelRead read) {
        String file = read.restore(utf8((byte[]) slots[ERROR_FILE]));
        long line = (long) ((double[]) slots[ERROR_LINE])[0];
        String message = read.restore(utf8((byte[]) slots[ERROR_MESSAGE]));
        if (slots[ERROR_GLPK] != null) throw new SolverException(message + " (while reading " + file + ")");
        return ApiAccess.api().modelFileException().of(file, line, message);
    }

    /** Whether the slots a read ended with are its error slots. */
    public static boolean failed(Object[] slots) {
        return slots != null && slots[ERROR_MESSAGE] != null;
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
    public static void checkNames(String what, int count, java.util.function.IntFunction<String> nameOf) {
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
