// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;

import org.kestrovan.Model;
import org.kestrovan.ModelFileException;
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
        String chosen = chosen(file.toString(), format);
        if (chosen.equals(MPS)) return Model.readMps(file);
        // GLPK opens the file by a name in the JVM's encoding: a name that encoding cannot hold is
        // handed over as a link of a plain name, in a private folder, to the file's own bytes.
        Path data = options.data();
        Path modelLink = null;
        Path dataLink = null;
        try {
            modelLink = plainLink(file);
            dataLink = data == null ? null : plainLink(data);
            Path model = modelLink != null ? modelLink : file;
            if (chosen.equals(LP)) return Model.readLp(model, options.log());
            ReadOptions linked = new ReadOptions().data(dataLink != null ? dataLink : data).log(options.log())
                    .timeLimit(options.timeLimit()).allowModelFiles(options.modelFilesFolder());
            return Model.readMathProg(model, linked);
        } catch (ModelFileException e) {
            if (modelLink == null && dataLink == null) throw e;
            String message = e.getMessage();
            if (modelLink != null) message = message.replace(modelLink.toString(), FileNames.printable(FileNames.fileNameBytes(file)));
            if (dataLink != null) message = message.replace(dataLink.toString(), FileNames.printable(FileNames.fileNameBytes(data)));
            throw new LinkedReadFailure(message);
        } finally {
            removeLink(modelLink);
            removeLink(dataLink);
        }
    }

    /** A model file read through a link (see read) that GLPK refused: the message with the file's own name. */
    static final class LinkedReadFailure extends IOException {
        private static final long serialVersionUID = 1L;

        LinkedReadFailure(String message) {
            super(message);
        }
    }

    // A link named model.EXT (the file's extensions kept in lower case, .gz among them) to the
    // file, in a new folder of the system's temporary folder; null where the file's name needs
    // none. GLPK decompresses a file whose name ends in ".gz" exactly: a name ending in ".GZ"
    // (which the command takes for gzip, as it takes ".MPS") gets a link too.
    private static Path plainLink(Path file) throws IOException {
        String name = file.toString();
        String lower = name.toLowerCase(Locale.ROOT);
        boolean gzipInOtherCase = lower.endsWith(".gz") && !name.endsWith(".gz");
        if (!gzipInOtherCase && name.indexOf('\ufffd') < 0
                && java.nio.charset.Charset.forName(System.getProperty("sun.jnu.encoding", "UTF-8")).newEncoder()
                        .canEncode(name))
            return null;
        String extension = "";
        for (String known : new String[] {".lp.gz", ".mod.gz", ".dat.gz", ".gz", ".lp", ".mod", ".dat"}) {
            if (lower.endsWith(known)) {
                extension = known;
                break;
            }
        }
        Path folder = Files.createTempDirectory("kestrovan-model");
        return Files.createSymbolicLink(folder.resolve("model" + extension), file.toAbsolutePath());
    }

    private static void removeLink(Path link) throws IOException {
        if (link == null) return;
        Files.deleteIfExists(link);
        Files.deleteIfExists(link.getParent());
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
