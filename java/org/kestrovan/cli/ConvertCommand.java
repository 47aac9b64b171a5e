// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.InvalidPathException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.concurrent.Callable;

import org.kestrovan.Model;
import org.kestrovan.ModelFileException;

import picocli.CommandLine;
import picocli.CommandLine.Command;
import picocli.CommandLine.Option;
import picocli.CommandLine.Parameters;

/** The convert mode: reads a model in one format and writes it in another. */
@Command(name = "convert", sortOptions = false, separator = " ",
        customSynopsis = {"java -jar kestrovan.jar convert [OPTIONS] IN OUT"},
        description = {
            "Reads the model IN (MPS, CPLEX LP or GNU MathProg, by --format or by its extension:",
            ".lp, .mod, anything else MPS; gzip-compressed where the name ends in .gz) and writes it",
            "to OUT in the format of OUT's extension: .lp (GLPK's LP writer) or .mps (fixed MPS where",
            "every name and number fits its field, else free), .gz for gzip. OUT is written under a",
            "temporary name beside it and renamed when complete.",
            ""},
        footerHeading = "%n",
        footer = {
            "Exit status: 0 written; 1 OUT could not be written or the native library did not load;",
            "2 bad usage, or IN cannot be read, is refused, or cannot be written in OUT's format."})
final class ConvertCommand implements Callable<Integer> {

    @Option(names = "--format", paramLabel = "mps|lp|mathprog", description = "IN's format where its name does not say it")
    private String format;

    @Option(names = "--data", paramLabel = "FILE", description = "the data file of a MathProg model")
    private String data;

    @Option(names = "--log", description = "GLPK's text while it reads (MathProg's display and printf output among it) on standard error")
    private boolean log;

    @Option(names = {"-h", "--help"}, usageHelp = true, description = "this text")
    private boolean help;

    @Parameters(index = "0", paramLabel = "IN", description = "the model to read")
    private String input;

    @Parameters(index = "1", paramLabel = "OUT", description = "the file to write")
    private String output;

    static int run(String[] args) {
        CommandLine commandLine = new CommandLine(new ConvertCommand());
        commandLine.setUsageHelpWidth(96);
        commandLine.setParameterExceptionHandler((e, arguments) -> Main.usageError(e.getMessage().replace("'", "")));
        commandLine.setExecutionExceptionHandler((e, command, parsed) -> {
            throw e;
        });
        return commandLine.execute(args);
    }

    @Override
    public Integer call() {
        if (format != null && !ModelFiles.isFormat(format))
            return Main.usageError("bad --format value '" + format + "': use mps, lp or mathprog");
        String inputFormat = format != null ? format : ModelFiles.formatOf(input);
        if (data != null && !inputFormat.equals(ModelFiles.MATHPROG))
            return Main.usageError("--data is for a MathProg model");
        Path in;
        Path out;
        Path dataFile;
        try {
            in = Paths.get(input);
            out = Paths.get(output);
            dataFile = data == null ? null : Paths.get(data);
        } catch (InvalidPathException e) {
            return Main.usageError("not a path: " + e.getInput());
        }
        Model model;
        try {
            model = ModelFiles.read(in, inputFormat, dataFile, log ? System.err::println : null);
        } catch (ModelFileException e) {
            return Main.fail(2, e.getMessage());
        } catch (NoSuchFileException e) {
            return Main.fail(2, e.getFile() + ": no such file");
        } catch (AccessDeniedException e) {
            return Main.fail(2, e.getFile() + ": permission denied");
        } catch (IOException e) {
            return Main.fail(2, input + ": cannot read: " + e.getMessage());
        } catch (LinkageError e) {
            return Main.loadError(e);
        }
        try {
            String problem = ModelFiles.write(model, out);
            if (problem != null) return Main.usageError(problem);
        } catch (IllegalArgumentException e) {
            return Main.fail(2, output + ": the model cannot be written in this format: " + e.getMessage());
        } catch (IOException e) {
            return Main.fail(1, "cannot write " + output + ": " + SolutionWriter.reason(e));
        } catch (LinkageError e) {
            return Main.loadError(e);
        }
        return 0;
    }
}
