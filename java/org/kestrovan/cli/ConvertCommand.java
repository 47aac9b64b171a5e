// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.InvalidPathException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

import org.kestrovan.Model;
import org.kestrovan.ModelFormat;
import org.kestrovan.ModelFileException;
import org.kestrovan.ReadOptions;
import org.kestrovan.SolverException;

/** The convert mode: reads a model in one format and writes it in another. */
final class ConvertCommand {

    // The command line's options and operands, as run() sets them (--help: SolveHelp.CONVERT).
    private String format;
    private String data;
    private String modelFiles;
    private boolean log;
    private String input;
    private String output;
    /** The arguments' own bytes where the JVM's strings lost some (see FileNames). */
    private Map<String, byte[]> rawArguments;

    /**
     * Runs the convert mode with its arguments and returns the exit status. Options and operands
     * as {@link Arguments} reads them.
     */
    static int run(String[] args) {
        ConvertCommand command = new ConvertCommand();
        command.rawArguments = FileNames.rawArguments(args);
        List<String> operands = new ArrayList<>();
        Set<String> seen = new HashSet<>();
        Arguments arguments = new Arguments(args);
        while (arguments.next()) {
            String name = arguments.name;
            if (name == null) {
                operands.add(arguments.current);
                continue;
            }
            if (name.equals("-h") || name.equals("--help")) {
                System.out.println(SolveHelp.CONVERT);
                return 0;
            }
            boolean takesValue = name.equals("--format") || name.equals("--data") || name.equals("--allow-model-files");
            if (!takesValue && !name.equals("--log")) return Main.usageError("Unknown option: " + arguments.current);
            if (!seen.add(name)) return Main.usageError("option " + name + " should be given only once");
            if (!takesValue) {
                if (arguments.inline != null) return Main.usageError("option " + name + " takes no value");
                command.log = true;
                continue;
            }
            String value = arguments.value();
            if (value == null)
                return Main.usageError("Missing required parameter for option " + name + " ("
                        + (name.equals("--format") ? ModelFiles.words() : name.equals("--data") ? "FILE" : "DIR") + ")");
            if (name.equals("--data")) command.data = value;
            else if (name.equals("--allow-model-files")) command.modelFiles = value;
            else command.format = value;
        }
        if (operands.size() != 2)
            return Main.usageError(operands.isEmpty() ? "no model file given"
                    : operands.size() == 1 ? "no output file given" : "more than one input and one output file given");
        command.input = operands.get(0);
        command.output = operands.get(1);
        return command.call();
    }

    private int call() {
        if (format != null && ModelFiles.format(format) == null)
            return Main.usageError("bad --format value '" + format + "': use " + ModelFiles.words().replace("|", ", "));
        ModelFormat inputFormat = ModelFiles.chosen(input, format == null ? null : ModelFiles.format(format));
        if (data != null && inputFormat != ModelFormat.MATHPROG)
            return Main.usageError("--data is for a MathProg model");
        Path in;
        Path out;
        String shownInput = FileNames.printable(input);
        String shownOutput = FileNames.printable(output);
        ReadOptions reading = new ReadOptions().log(log ? System.err::println : null);
        try {
            in = FileNames.path(input, rawArguments.get(input));
            out = FileNames.path(output, rawArguments.get(output));
            if (data != null) reading.data(FileNames.path(data, rawArguments.get(data)));
            if (modelFiles != null) reading.allowModelFiles(FileNames.path(modelFiles, rawArguments.get(modelFiles)));
        } catch (InvalidPathException e) {
            return Main.fail(2, FileNames.printable(e.getInput()) + ": " + SolveCommand.unnamable());
        }
        Model model;
        try {
            model = ModelFiles.read(in, inputFormat, reading);
        } catch (ModelFileException | ModelFiles.NamedReadFailure e) {
            return Main.fail(2, FileNames.oneLine(e.getMessage()));
        } catch (SolverException e) {
            return Main.fail(1, shownInput + ": GLPK failed: " + FileNames.oneLine(e.getMessage()));
        } catch (NoSuchFileException e) {
            return Main.fail(2, FileNames.printable(e.getFile()) + ": no such file");
        } catch (AccessDeniedException e) {
            return Main.fail(2, FileNames.printable(e.getFile()) + ": permission denied");
        } catch (IOException e) {
            return Main.fail(2, shownInput + ": cannot read: " + FileNames.oneLine(e.getMessage()));
        } catch (LinkageError e) {
            return Main.loadError(e);
        }
        try {
            String problem = ModelFiles.write(model, out);
            if (problem != null) return Main.usageError(FileNames.oneLine(problem));
        } catch (IllegalArgumentException e) {
            return Main.fail(2, shownOutput + ": the model cannot be written in this format: "
                    + FileNames.oneLine(e.getMessage()));
        } catch (IOException e) {
            return Main.fail(1, "cannot write " + shownOutput + ": " + FileNames.oneLine(SolutionWriter.reason(e)));
        } catch (LinkageError e) {
            return Main.loadError(e);
        }
        return 0;
    }
}
