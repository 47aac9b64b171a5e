// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.nio.file.Path;
import java.util.function.Consumer;

/**
 * How GLPK reads a MathProg model: its data file, where GLPK's text goes, how long the read may take, and the
 * folder a MathProg model's own statements may open files in. The setters return this object:
 * {@code new ReadOptions().timeLimit(10).allowModelFiles(Path.of("work"))}. Safe by default: no
 * log, no time limit, and no file opened by the model.
 *
 * <p>A MathProg model can read and write files itself: {@code printf ... > "FILE";} and
 * {@code >>}, {@code table ... IN "CSV" "FILE"} and {@code OUT}. glpsol lets it open any file the
 * process can; here such a statement is refused with a {@link ModelFileException} naming its
 * file and line, unless a folder is allowed, and then only for files inside that folder (after
 * resolving {@code ..} and symbolic links) that are regular files or not there yet. Relative names
 * are taken from the working folder, as GLPK takes them. The data file given to the read is the
 * caller's and always read.
 */
public final class ReadOptions {
    Path data;
    Consumer<String> log;
    double timeLimitSeconds = Double.POSITIVE_INFINITY;
    Path modelFilesFolder;

    /** Options with every default: no log, no time limit, no file opened by the model. */
    public ReadOptions() {
    }

    /**
     * A MathProg data file, read after the model; the model file's own data section is then
     * skipped, as glpsol does (default: none).
     * @param data the data file, or null for none
     * @return these options
     */
    public ReadOptions data(Path data) {
        this.data = data;
        return this;
    }

    /**
     * Where GLPK's text goes, the model's display and printf output among it: one line at a time,
     * without its line end, on the calling thread while the read runs (default: nowhere).
     * @param log takes each line; null: nowhere
     * @return these options
     */
    public ReadOptions log(Consumer<String> log) {
        this.log = log;
        return this;
    }

    /**
     * The seconds the read may take (default: no limit). A read past it ends with a
     * {@link ModelFileException} ("reading stopped: the time limit of ... s was reached", at the
     * statement it was in), GLPK's memory freed.
     * @param seconds above 0, or {@link Double#POSITIVE_INFINITY} for none
     * @return these options
     */
    public ReadOptions timeLimit(double seconds) {
        if (!(seconds > 0)) throw new IllegalArgumentException("the time limit must be above 0 seconds: " + seconds);
        this.timeLimitSeconds = seconds;
        return this;
    }

    /**
     * The folder a MathProg model's statements may read and write files in (default: none, so
     * no file at all).
     * @param folder an existing folder, or null for none
     * @return these options
     */
    public ReadOptions allowModelFiles(Path folder) {
        this.modelFilesFolder = folder;
        return this;
    }

    /** @return the data file, or null for none */
    public Path data() {
        return data;
    }

    /** @return where GLPK's text goes, or null for nowhere */
    public Consumer<String> log() {
        return log;
    }

    /** @return the time limit in seconds, infinite for none */
    public double timeLimit() {
        return timeLimitSeconds;
    }

    /** @return the folder the model may open files in, or null for none */
    public Path modelFilesFolder() {
        return modelFilesFolder;
    }
}
