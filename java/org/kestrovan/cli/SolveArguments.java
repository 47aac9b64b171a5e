// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import static org.kestrovan.cli.OptionTable.choices;
import static org.kestrovan.cli.OptionTable.flag;
import static org.kestrovan.cli.OptionTable.help;
import static org.kestrovan.cli.OptionTable.negatable;
import static org.kestrovan.cli.OptionTable.value;

import java.util.ArrayList;
import java.util.List;

import org.kestrovan.Method;
import org.kestrovan.Options;
import org.kestrovan.cli.OptionTable.UsageError;

/**
 * The {@code solve} command's options and models as the command line gives them, read by the
 * rows of {@link #TABLE}: the solve's own settings go straight into {@link Options}, whose
 * setters check them; the rest are the command line's. A wrong one is a usage error.
 */
final class SolveArguments {

    /** How to solve: what the options set of the solver API's. */
    final Options options = new Options();
    /** Models solved at once (null: the number of cores). */
    Integer jobs;
    String output;
    /** The models' format (null: by their names) and the output's (null: by --output's name). */
    String inputFormat;
    String outputFormat;
    String data;
    /** --allow-model-files: the folder MathProg models' statements may open files in, or null. */
    String modelFiles;
    boolean log;
    final List<String> inputs = new ArrayList<>();

    /**
     * The solve mode's options. A new option is one row here (its name, the label of its value,
     * its help, and the setter it calls; an {@link Options} setter for a setting of the solve).
     */
    static final OptionTable<SolveArguments> TABLE = new OptionTable<>(new String[] {"FILE|DIR...",
        "the models; a DIR stands for the model files in it (see above)"}, List.of(
            value("--jobs", "N", "models solved at once, each on its own thread (default: the number of cores)",
                    OptionTable::whole, SolveArguments::jobs),
            value("--output", "FILE|DIR/|-", "FILE.json or FILE.csv: the solution, by the extension; DIR/ (an"
                    + " existing folder, or a path ending in /): DIR/<stem>.json per model; -: standard output (JSON,"
                    + " one line per model when there are several). Files are written under a temporary name beside"
                    + " them and renamed when complete.", OptionTable::text, (s, v) -> s.output = v),
            value("--format", "json|csv|mps|lp|mathprog", "json or csv: the format of --output where its name does"
                    + " not say it (a folder, -); mps, lp or mathprog: the models' format where their names do not say"
                    + " it (.lp is LP, .mod MathProg, anything else MPS). Given twice, once for the output and once for"
                    + " the models.", OptionTable::text, SolveArguments::format).repeatable(),
            value("--data", "FILE", "the data file of the MathProg models", OptionTable::text, (s, v) -> s.data = v),
            value("--allow-model-files", "DIR", "the folder MathProg models' own statements may read and write files"
                    + " in (printf >, table IN/OUT); without it, none", OptionTable::text, (s, v) -> s.modelFiles = v),
            OptionTable.choice("--method", "the LP method: primal simplex (default), dual simplex or interior point",
                    choices("simplex", Method.SIMPLEX, "dual", Method.DUAL_SIMPLEX, "interior", Method.INTERIOR),
                    (SolveArguments s, Method m) -> s.options.method(m)),
            value("--time-limit", "SECONDS", "stop each model after this time, reading and solving together",
                    OptionTable::number, (s, t) -> s.options.timeLimit(t)),
            value("--iteration-limit", "N", "stop after N simplex iterations, branch and bound's included (0: stop"
                    + " at the starting basis)", OptionTable::whole, (s, n) -> s.options.iterationLimit(n)),
            value("--gap", "G", "relative MIP gap at which a model with integers counts as optimal (default 0)",
                    OptionTable::number, (s, g) -> s.options.mipGap(g)),
            negatable("--presolve", "run GLPK's presolver first (the default, as glpsol has it); --no-presolve"
                    + " builds an advanced initial basis of the whole model instead",
                    (SolveArguments s, Boolean on) -> s.options.presolve(on)),
            flag("--relax", "solve the LP relaxation of a model with integer columns",
                    (SolveArguments s, Boolean on) -> s.options.relaxIntegers(on)),
            flag("--log", "GLPK's log on standard error (each line after the model's stem when several), from"
                    + " reading LP and MathProg models (their display and printf output among it) to the solve's end",
                    (SolveArguments s, Boolean on) -> s.log = on),
            help("-h", "--help", "this text")));

    /**
     * Sets the options and models from the arguments; returns false for --help (the caller prints
     * {@link SolveHelp#text()}).
     */
    boolean parse(String[] args) throws UsageError {
        OptionTable.Parsed parsed = TABLE.parse(args, this);
        if (parsed.help()) return false;
        inputs.addAll(parsed.operands());
        if (inputs.isEmpty()) throw new UsageError("no model file given");
        if (data != null && inputFormat != null && !inputFormat.equals(ModelFiles.MATHPROG))
            throw new UsageError("--data is for MathProg models, not --format " + inputFormat);
        return true;
    }

    private void jobs(int count) {
        if (count < 1) throw new IllegalArgumentException("models at once must be at least 1: " + count);
        jobs = count;
    }

    /** A --format value: the models' format or the output's, at most one of each. */
    private void format(String value) throws UsageError {
        boolean model = ModelFiles.isFormat(value);
        if (!model && !value.equals("json") && !value.equals("csv"))
            throw new UsageError("bad --format value '" + value + "': use json or csv for the output, mps, lp or"
                    + " mathprog for the models");
        if ((model ? inputFormat : outputFormat) != null)
            throw new UsageError("--format " + value + " given after another " + (model ? "model" : "output") + " format");
        if (model) inputFormat = value;
        else outputFormat = value;
    }
}
