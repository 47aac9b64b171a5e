// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Locale;

import org.kestrovan.Model;
import org.kestrovan.ModelFileException;
import org.kestrovan.ModelFormat;
import org.kestrovan.ReadOptions;

/**
 * The model formats of the command line: the reader by --format or by the file's name, the writer
 * by the name. The words and the endings are the formats' own ({@link ModelFormat}).
 */
final class ModelFiles {
    private ModelFiles() {
    }

    /** The format a --format value names (mps, lp, mathprog...), or null for none. */
    static ModelFormat format(String value) {
        return ModelFormat.ofWord(value);
    }

    /** The names of model files in a folder, as messages list them. */
    static final String MODEL_NAMES = ".mps, .lp or .mod, with .gz or without";

    /**
     * Whether a file's name says it holds a model the command reads (any case): .mps, .lp or
     * .mod, each with .gz or without. A folder given to solve stands for the files so named.
     */
    static boolean isModelName(String name) {
        String lower = name.toLowerCase(Locale.ROOT);
        if (lower.endsWith(".gz")) lower = lower.substring(0, lower.length() - 3);
        return lower.endsWith(".mps") || lower.endsWith(".lp") || lower.endsWith(".mod");
    }

    /** The model formats by their --format words, in the order of ModelFormat. */
    static java.util.Map<String, ModelFormat> formatChoices() {
        java.util.Map<String, ModelFormat> choices = new java.util.LinkedHashMap<>();
        for (ModelFormat format : ModelFormat.values()) choices.put(format.word(), format);
        return choices;
    }

    /** The --format words of the model formats as a message lists them: "mps, ..., lp or mathprog". */
    static String wordsInText() {
        return OptionTable.either(java.util.List.of(words().split("\\|")));
    }

    /** The --format words of the model formats, as the usage lists them: mps|lp|mathprog... */
    static String words() {
        StringBuilder words = new StringBuilder();
        for (ModelFormat format : ModelFormat.values()) words.append(words.length() == 0 ? "" : "|").append(format.word());
        return words.toString();
    }

    /** The format of a file by its name (a final .gz aside): .lp, .mod, else MPS. */
    static ModelFormat formatOf(String file) {
        ModelFormat format = ModelFormat.ofFileName(file);
        return format != null ? format : ModelFormat.MPS;
    }

    /** The file's base name without a final .gz and then without a model format's ending (any case). */
    static String stem(String file) {
        String base = file;
        int slash = base.lastIndexOf('/');
        if (slash >= 0) base = base.substring(slash + 1);
        if (base.toLowerCase(Locale.ROOT).endsWith(".gz")) base = base.substring(0, base.length() - 3);
        String lower = base.toLowerCase(Locale.ROOT);
        for (ModelFormat format : ModelFormat.values())
            for (String ending : format.endings())
                if (lower.endsWith(ending)) return base.substring(0, base.length() - ending.length());
        return base;
    }

    /** The format of the file: the one given, or by its name (format null). */
    static ModelFormat chosen(String file, ModelFormat format) {
        return format != null ? format : formatOf(file);
    }

    /**
     * Reads a model in the format given (null: by the name). The options' data file, time limit
     * and the folder a model's statements may open files in are MathProg's; their log takes GLPK's
     * text while it reads LP and MathProg (null: nowhere).
     */
    static Model read(Path file, ModelFormat format, ReadOptions options) throws IOException {
        ModelFormat chosen = chosen(file.toString(), format);
        try {
            return Model.read(file, chosen, chosen.isMps() ? null : options);
        } catch (ModelFileException e) {
            if (chosen.isMps()) throw e;
            // GLPK opens the files by their bytes; a name the JVM could not read as text is shown
            // by its bytes, escaped, rather than with replacement characters.
            String message = e.getMessage();
            String shown = shown(file, message);
            Path data = options.data();
            if (data != null) shown = shown(data, shown);
            if (shown.equals(message)) throw e;
            throw new NamedReadFailure(shown);
        }
    }

    // The message with the file's name, where the JVM could not read it as text, shown by its bytes.
    private static String shown(Path file, String message) {
        String name = file.toString();
        if (name.indexOf('\ufffd') < 0) return message;
        return message.replace(name, FileNames.printable(FileNames.fileNameBytes(file)));
    }

    /** A model file GLPK refused, whose name the JVM could not read: the message with the name's own bytes. */
    static final class NamedReadFailure extends IOException {
        private static final long serialVersionUID = 1L;

        NamedReadFailure(String message) {
            super(message);
        }
    }

    /**
     * Writes the model in the format of the file's extension: .lp as LP, .mps as MPS (fixed where
     * it carries the model, else free), each with .gz for gzip. Returns null, or why the name
     * gives no format.
     */
    static String write(Model model, Path file) throws IOException {
        ModelFormat format = ModelFormat.of(file);
        if (format == ModelFormat.MATHPROG) return file + ": GLPK writes no MathProg: name an .lp or .mps file";
        if (format == null) return file + ": the name ends in neither .mps nor .lp (with .gz or without)";
        model.write(file, format);
        return null;
    }
}
