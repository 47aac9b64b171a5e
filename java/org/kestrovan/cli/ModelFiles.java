// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Locale;

import org.kestrovan.Model;
import org.kestrovan.ReadOptions;

/**
 * The model formats of the command line: the reader by --format or by the file's extension, the
 * writer by the extension.
 */
final class ModelFiles {
    static final String MPS = "mps";
    static final String LP = "lp";
    static final String MATHPROG = "mathprog";

    private ModelFiles() {
    }

    /** Whether value names a model format (--format mps|lp|mathprog). */
    static boolean isFormat(String value) {
        return value.equals(MPS) || value.equals(LP) || value.equals(MATHPROG);
    }

    /** The format of a file by its extension (a final .gz aside): .lp, .mod, else MPS. */
    static String formatOf(String file) {
        String name = file.toLowerCase(Locale.ROOT);
        if (name.endsWith(".gz")) name = name.substring(0, name.length() - 3);
        if (name.endsWith(".lp")) return LP;
        if (name.endsWith(".mod")) return MATHPROG;
        return MPS;
    }

    /** The file's base name without a final .gz and then without .mps, .lp or .mod (any case). */
    static String stem(String file) {
        String base = file;
        int slash = base.lastIndexOf('/');
        if (slash >= 0) base = base.substring(slash + 1);
        if (base.toLowerCase(Locale.ROOT).endsWith(".gz")) base = base.substring(0, base.length() - 3);
        String lower = base.toLowerCase(Locale.ROOT);
        for (String extension : new String[] {".mps", ".lp", ".mod"})
            if (lower.endsWith(extension)) return base.substring(0, base.length() - extension.length());
        return base;
    }

    /** The format of the file: the one given, or by the extension (format null). */
    static String chosen(String file, String format) {
        return format != null ? format : formatOf(file);
    }

    /**
     * Reads a model in the format given (null: by the extension). The options' data file, time
     * limit and the folder a model's statements may open files in are MathProg's; their log takes
     * GLPK's text while it reads LP and MathProg (null: nowhere).
     */
    static Model read(Path file, String format, ReadOptions options) throws IOException {
        switch (chosen(file.toString(), format)) {
            case LP: return Model.readLp(file, options.log());
            case MATHPROG: return Model.readMathProg(file, options);
            default: return Model.readMps(file);
        }
    }

    /**
     * Writes the model in the format of the file's extension: .lp as LP, .mps as MPS (fixed where
     * it carries the model, else free), each with .gz for gzip. Returns null, or why the name
     * gives no format.
     */
    static String write(Model model, Path file) throws IOException {
        switch (formatOf(file.toString())) {
            case LP:
                model.writeLp(file);
                return null;
            case MATHPROG:
                return file + ": GLPK writes no MathProg: name an .lp or .mps file";
            default:
                String name = file.getFileName().toString().toLowerCase(Locale.ROOT);
                if (!name.endsWith(".mps") && !name.endsWith(".mps.gz"))
                    return file + ": the name ends in neither .mps nor .lp (with .gz or without)";
                model.writeMps(file);
                return null;
        }
    }
}
