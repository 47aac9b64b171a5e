// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Locale;

/** Where --output sends the solutions. */
final class OutputTarget {
    enum Kind { NONE, STANDARD_OUTPUT, FILE, DIRECTORY }

    final Kind kind;
    final Path path;
    final String format;

    private OutputTarget(Kind kind, Path path, String format) {
        this.kind = kind;
        this.path = path;
        this.format = format;
    }

    static OutputTarget of(String output, String format, int models) {
        if (format != null && !format.equals("json") && !format.equals("csv"))
            throw new IllegalArgumentException("bad --format value '" + format + "': use json or csv");
        if (output == null) {
            if (format != null) throw new IllegalArgumentException("--format needs --output");
            return new OutputTarget(Kind.NONE, null, null);
        }
        if (output.equals("-")) return new OutputTarget(Kind.STANDARD_OUTPUT, null, format == null ? "json" : format);
        if (output.isEmpty()) throw new IllegalArgumentException("--output needs a file, a folder or -");
        Path path;
        try {
            path = Paths.get(output);
        } catch (InvalidPathException e) {
            throw new IllegalArgumentException("--output " + output + ": " + e.getMessage());
        }
        if (output.endsWith("/") || Files.isDirectory(path))
            return new OutputTarget(Kind.DIRECTORY, path, format == null ? "json" : format);
        String lower = output.toLowerCase(Locale.ROOT);
        String byName = lower.endsWith(".json") ? "json" : lower.endsWith(".csv") ? "csv" : null;
        // A device or a FIFO (/dev/null, a named pipe) has no extension to go by: JSON, as for -.
        if (byName == null && Files.exists(path) && !Files.isRegularFile(path)) byName = "json";
        if (format == null && byName == null)
            throw new IllegalArgumentException("--output " + output + ": name a .json or .csv file, a folder"
                    + " (ending in /) or -, or give --format");
        if (models > 1)
            throw new IllegalArgumentException("--output " + output + " is one file for " + models
                    + " models: name a folder (ending in /) or -");
        return new OutputTarget(Kind.FILE, path, format != null ? format : byName);
    }
}
