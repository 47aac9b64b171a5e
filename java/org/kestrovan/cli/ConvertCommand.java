// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.InvalidPathException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;

import org.kestrovan.Model;
import org.kestrovan.ModelFormat;
import org.kestrovan.ModelFileException;
import org.kestrovan.ReadOptions;
import org.kestrovan.SolverException;

/** The convert mode: reads a model in one format and writes it in another. */
final class ConvertCommand {

    // The command line's options and operands, as run() sets them (--help: SolveHelp.convert()).
    private ModelFormat format;
    private String data;
    private String modelFiles;
    private boolean log;
    private String input;
    private String output;
    /** The arguments' own bytes where the JVM's strings lost some (see FileNames). */
    private Map<String, byte[]> rawArguments;

    /** The convert mode's options: the solve mode's reading options, for one model. */
    static final OptionTable<ConvertCommand> TABLE = new OptionTable<>(new String[] {"IN", "the model to read",
        "OUT", "the file to write"}, List.of(
            new OptionTable.Choice<ConvertCommand, ModelFormat>("--format", "IN's format where its name does not say"
                    + " it", ModelFiles.formatChoices()) {
                @Override
                void set(ConvertCommand c, ModelFormat format) {
                    c.format = format;
                }
            },
            new OptionTable.Value<ConvertCommand>("--data", "FILE", "the data file of a MathProg model") {
                @Override
                void set(ConvertCommand c, String value) {
                    c.data = value;
                }
            },
            new OptionTable.Value<ConvertCommand>("--allow-model-files", "DIR", "the folder its own statements may"
                    + " read and write files in") {
                @Override
                void set(ConvertCommand c, String value) {
                    c.modelFiles = value;
                }
            },
            new OptionTable.Switch<ConvertCommand>("--log", "GLPK's text while it reads (MathProg's display and"
                    + " printf output among it) on standard error") {
                @Override
                void set(ConvertCommand c, boolean on) {
                    c.log = on;
                }
            },
            OptionTable.help("-h", "--help", "this text")));

    /** Runs the convert mode with its arguments and returns the exit status. */
    static int run(String[] args) {
        ConvertCommand command = new ConvertCommand();
        command.rawArguments = FileNames.rawArguments(args);
        List<String> operands;
        try {
            OptionTable.Parsed parsed = TABLE.parse(args, command);
            if (parsed.help()) {
                System.out.println(SolveHelp.convert());
                return 0;
            }
            operands = parsed.operands();
        } catch (OptionTable.UsageError e) {
            return Main.usageError(e.getMessage());
        }
        if (operands.size() != 2)
            return Main.usageError(operands.isEmpty() ? "no model file given"
                    : operands.size() == 1 ? "no output file given" : "more than one input and one output file given");
        command.input = operands.get(0);
        command.output = operands.get(1);
        return command.call();
    }

    private int call() {
        ModelFormat inputFormat = ModelFiles.chosen(input, format);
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
