// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Objects;

import org.kestrovan.Model;
import org.kestrovan.ModelFormat;
import org.kestrovan.ReadOptions;
import org.kestrovan.internal.AtomicFile;

/**
 * A model read from, or written to, a file in one of the formats: the MPS reader and writer here,
 * GLPK's LP and MathProg readers and its LP writer through {@link GlpkFormats}. What the model's
 * own read and write methods hand on to.
 */
public final class Formats {
    private Formats() {
    }

    /**
     * Reads a model in the format given. The options (null: the defaults) are for LP and
     * MathProg: GLPK's log, and for MathProg the data file, the time limit and the folder the
     * model's statements may open files in.
     */
    public static Model read(Path file, ModelFormat format, ReadOptions options) throws IOException {
        Objects.requireNonNull(file, "file");
        Objects.requireNonNull(format, "format");
        if (format.isMps()) return MpsReader.read(file, format);
        ReadOptions given = options != null ? options : new ReadOptions();
        return GlpkFormats.read(format, file, format == ModelFormat.MATHPROG ? given.data() : null, given);
    }

    /**
     * Writes the model in the format given, whole under a temporary name, then renamed over the
     * file (see {@link AtomicFile}).
     *
     * @throws IllegalArgumentException where the format cannot carry the model, or is MathProg
     */
    public static void write(Model model, Path file, ModelFormat format) throws IOException {
        Objects.requireNonNull(file, "file");
        Objects.requireNonNull(format, "format");
        switch (format) {
            case LP -> GlpkFormats.writeLp(model, file);
            case MATHPROG -> throw new IllegalArgumentException("GLPK writes no MathProg: write LP or MPS");
            default -> {
                GlpkFormats.checkNames("column", model.columnCount(), model::columnName);
                GlpkFormats.checkNames("row", model.rowCount(), model::rowName);
                boolean fixed = format == ModelFormat.FIXED_MPS
                        || (format == ModelFormat.MPS && MpsWriter.fitsFixed(model));
                AtomicFile.writeByName(file, temporary -> MpsWriter.write(model, temporary, fixed));
            }
        }
    }
}
