// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import static org.kestrovan.cli.SolveCommand.usage;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

import org.kestrovan.Method;
import org.kestrovan.ModelFormat;
import org.kestrovan.Options;
import org.kestrovan.cli.SolveCommand.Exit;

/**
 * The {@code solve} command's options and models as the command line gives them, read with
 * {@link Arguments} and checked: a wrong one stops the command with a usage error.
 */
final class SolveArguments {

    // The options, as parse() sets them (--help: SolveHelp.TEXT); SolveCommand reads them.
    Integer jobs;
    String output;
    /** The --format values: the models' format, the output's, or both; checkFormats() sorts them. */
    private final List<String> formats = new ArrayList<>();
    String data;
    /** --allow-model-files: the folder MathProg models' statements may open files in, or null. */
    String modelFiles;
    private String method = "simplex";
    private Double timeLimit;
    private Integer iterationLimit;
    private Double gap;
    private boolean presolve = true;
    private boolean relax;
    boolean log;
    final List<String> inputs = new ArrayList<>();

    /**
     * Sets the options and inputs from the arguments; prints the help text and returns false for
     * --help. Options and inputs as {@link Arguments} reads them.
     */
    boolean parse(String[] args) throws Exit {
        Set<String> seen = new HashSet<>();
        Arguments arguments = new Arguments(args);
        while (arguments.next()) {
            String name = arguments.name;
            if (name == null) {
                inputs.add(arguments.current);
                continue;
            }
            String inline = arguments.inline;
            switch (name) {
                case "-h": case "--help":
                    System.out.println(SolveHelp.TEXT);
                    return false;
                case "--presolve": case "--no-presolve": case "--relax": case "--log":
                    if (inline != null) throw usage("option " + name + " takes no value");
                    once(seen, name.equals("--no-presolve") ? "--presolve" : name);
                    if (name.equals("--relax")) relax = true;
                    else if (name.equals("--log")) log = true;
                    else presolve = name.equals("--presolve");
                    continue;
                default:
                    break;
            }
            String label = VALUE_LABELS.get(name);
            if (label == null) throw usage("Unknown option: " + arguments.current);
            // --format may come twice: once for the models, once for the output.
            if (!name.equals("--format")) once(seen, name);
            String value = arguments.value();
            if (value == null) throw usage("Missing required parameter for option " + name + " (" + label + ")");
            switch (name) {
                case "--jobs": jobs = whole(name, value); break;
                case "--iteration-limit": iterationLimit = whole(name, value); break;
                case "--time-limit": timeLimit = number(name, value); break;
                case "--gap": gap = number(name, value); break;
                case "--output": output = value; break;
                case "--format": formats.add(value); break;
                case "--data": data = value; break;
                case "--allow-model-files": modelFiles = value; break;
                default: method = value; break;
            }
        }
        if (inputs.isEmpty()) throw usage("no model file given");
        return true;
    }

    /** The options that take a value, with the value's name in the help text. */
    private static final Map<String, String> VALUE_LABELS = Map.of("--jobs", "N", "--output", "FILE|DIR/|-",
            "--format", "json|csv|" + ModelFiles.words(), "--data", "FILE", "--method", "simplex|dual|interior", "--time-limit", "SECONDS",
            "--iteration-limit", "N", "--gap", "G", "--allow-model-files", "DIR");

    private static void once(Set<String> seen, String name) throws Exit {
        if (!seen.add(name)) throw usage("option " + name + " should be given only once");
    }

    private static int whole(String name, String value) throws Exit {
        try {
            return Integer.parseInt(value);
        } catch (NumberFormatException e) {
            // A whole number too large for the option is said to be out of range, with the range
            // (both options that take one, --jobs and --iteration-limit, start at 1).
            if (value.matches("[+-]?[0-9]+"))
                throw usage("Invalid value for option " + name + ": " + value + " is out of range (1 to "
                        + Integer.MAX_VALUE + ")");
            throw usage("Invalid value for option " + name + ": " + value + " is not a whole number");
        }
    }

    private static double number(String name, String value) throws Exit {
        try {
            return Double.parseDouble(value);
        } catch (NumberFormatException e) {
            throw usage("Invalid value for option " + name + ": " + value + " is not a number");
        }
    }

    /** The solve options from the command line's, each checked. */
    Options options() throws Exit {
        Method lpMethod;
        switch (method) {
            case "simplex": lpMethod = Method.SIMPLEX; break;
            case "dual": lpMethod = Method.DUAL_SIMPLEX; break;
            case "interior": lpMethod = Method.INTERIOR; break;
            default: throw usage("bad --method value '" + method + "': use simplex, dual or interior");
        }
        Options options = new Options().method(lpMethod).presolve(presolve).relaxIntegers(relax);
        if (jobs != null && jobs < 1) throw usage("--jobs must be at least 1, not " + jobs);
        if (timeLimit != null) {
            if (!(timeLimit > 0) || timeLimit.isInfinite())
                throw usage("--time-limit must be a number of seconds above 0, not " + timeLimit);
            options.timeLimit(timeLimit);
        }
        if (iterationLimit != null) {
            if (iterationLimit < 1) throw usage("--iteration-limit must be at least 1, not " + iterationLimit);
            options.iterationLimit(iterationLimit);
        }
        if (gap != null) {
            if (!(gap >= 0) || gap.isInfinite()) throw usage("--gap must be a number of at least 0, not " + gap);
            options.mipGap(gap);
        }
        return options;
    }

    /** The models' format (null: by their names) and the output's (null: by --output's name). */
    ModelFormat inputFormat;
    String outputFormat;

    /** Sorts the --format values into the models' format and the output's, at most one of each. */
    void checkFormats() throws Exit {
        for (String value : formats) {
            ModelFormat modelFormat = ModelFiles.format(value);
            boolean model = modelFormat != null;
            if (!model && !value.equals("json") && !value.equals("csv"))
                throw usage("bad --format value '" + value + "': use json or csv for the output, "
                        + ModelFiles.words().replace("|", ", ") + " for the models");
            if ((model ? inputFormat : outputFormat) != null)
                throw usage("--format " + value + " given after another " + (model ? "model" : "output") + " format");
            if (model) inputFormat = modelFormat;
            else outputFormat = value;
        }
        if (data != null && inputFormat != null && inputFormat != ModelFormat.MATHPROG)
            throw usage("--data is for MathProg models, not --format " + inputFormat.word());
    }
}
