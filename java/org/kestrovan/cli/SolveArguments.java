// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import static org.kestrovan.cli.OptionTable.choices;
import static org.kestrovan.cli.OptionTable.number;
import static org.kestrovan.cli.OptionTable.repeatable;
import static org.kestrovan.cli.OptionTable.whole;

import java.util.ArrayList;
import java.util.List;

import java.util.EnumSet;
import java.util.Set;

import org.kestrovan.Backtracking;
import org.kestrovan.Branching;
import org.kestrovan.Cut;
import org.kestrovan.Method;
import org.kestrovan.ModelFormat;
import org.kestrovan.Options;
import org.kestrovan.Pricing;
import org.kestrovan.RatioTest;
import org.kestrovan.cli.OptionTable.Choice;
import org.kestrovan.cli.OptionTable.Switch;
import org.kestrovan.cli.OptionTable.UsageError;
import org.kestrovan.cli.OptionTable.Value;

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
    ModelFormat inputFormat;
    String outputFormat;
    String data;
    /** --allow-model-files: the folder MathProg models' statements may open files in, or null. */
    String modelFiles;
    boolean log;
    /** --race: each model raced under the default portfolio (Solver.race). */
    boolean race;
    final List<String> inputs = new ArrayList<>();

    /**
     * The solve mode's options. A new option is one row here: its name, the label of its value,
     * its help, and what it sets (for a setting of the solve, through its {@link Options} setter,
     * which checks it).
     */
    static final OptionTable<SolveArguments> TABLE = new OptionTable<>(new String[] {"FILE|DIR...",
        "the models; a DIR stands for the model files in it (see above)"}, List.of(
            new Value<SolveArguments>("--jobs", "N", "models solved at once, each on its own thread (default: the"
                    + " number of cores)") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.jobs(whole(name, value));
                }
            },
            new Value<SolveArguments>("--output", "FILE|DIR/|-", "FILE.json or FILE.csv: the solution, by the"
                    + " extension; DIR/ (an existing folder, or a path ending in /): DIR/<stem>.json per model; -:"
                    + " standard output (JSON, one line per model when there are several). Files are written under a"
                    + " temporary name beside them and renamed when complete.") {
                @Override
                void set(SolveArguments s, String value) {
                    s.output = value;
                }
            },
            repeatable(new Value<SolveArguments>("--format", "json|csv|" + ModelFiles.words(), "json or csv: the format of"
                    + " --output where its name does not say it (a folder, -); "
                    + ModelFiles.wordsInText() + ": the models' format"
                    + " where their names do not say it (.lp is LP, .mod MathProg, anything else MPS, fixed or free;"
                    + " fixed-mps and free-mps read MPS in that layout alone). Given twice,"
                    + " once for the output and once for the models.") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.format(value);
                }
            }),
            new Value<SolveArguments>("--data", "FILE", "the data file of the MathProg models") {
                @Override
                void set(SolveArguments s, String value) {
                    s.data = value;
                }
            },
            new Value<SolveArguments>("--allow-model-files", "DIR", "the folder MathProg models' own statements may"
                    + " read and write files in (printf >, table IN/OUT); without it, none") {
                @Override
                void set(SolveArguments s, String value) {
                    s.modelFiles = value;
                }
            },
            new Choice<SolveArguments, Method>("--method", "the LP method: primal simplex (default), dual simplex or"
                    + " interior point", choices("simplex", Method.SIMPLEX, "dual", Method.DUAL_SIMPLEX, "interior",
                            Method.INTERIOR)) {
                @Override
                void set(SolveArguments s, Method method) {
                    s.options.method(method);
                }
            },
            new Value<SolveArguments>("--time-limit", "SECONDS", "stop each model after this time, reading and"
                    + " solving together") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.options.timeLimit(number(name, value));
                }
            },
            new Value<SolveArguments>("--iteration-limit", "N", "stop after N simplex iterations, branch and bound's"
                    + " included (0: stop at the starting basis)") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.options.iterationLimit(whole(name, value));
                }
            },
            new Value<SolveArguments>("--gap", "G", "relative MIP gap at which a model with integers counts as optimal"
                    + " (default 0)") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.options.mipGap(number(name, value));
                }
            },
            new Switch<SolveArguments>("--presolve", "run GLPK's presolver first (the default, as glpsol has it);"
                    + " --no-presolve builds an advanced initial basis of the whole model instead", true) {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.options.presolve(on);
                }
            },
            new Switch<SolveArguments>("--relax", "solve the LP relaxation of a model with integer columns") {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.options.relaxIntegers(on);
                }
            },
            new Switch<SolveArguments>("--mip-presolve", "run GLPK's MIP presolver for a model with integer columns"
                    + " (the default, glpsol's --intopt); --no-mip-presolve solves the relaxation with the simplex"
                    + " method first (glpsol's --nointopt)", true) {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.options.mipPresolve(on);
                }
            },
            new Switch<SolveArguments>("--cuts", "add every kind of cut below in branch and bound (default: none)") {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.options.allCuts();
                }
            },
            new CutSwitch("--gomory", "add Gomory's mixed integer cuts", Cut.GOMORY),
            new CutSwitch("--mir", "add mixed integer rounding cuts", Cut.MIR),
            new CutSwitch("--cover", "add mixed cover cuts", Cut.COVER),
            new CutSwitch("--clique", "add clique cuts", Cut.CLIQUE),
            new Choice<SolveArguments, Branching>("--branching", "the column branch and bound branches on: the first,"
                    + " last or most fractional, Driebeck and Tomlin's heuristic (default) or hybrid pseudocost",
                    labelled(Branching.values())) {
                @Override
                void set(SolveArguments s, Branching branching) {
                    s.options.branching(branching);
                }
            },
            new Choice<SolveArguments, Backtracking>("--backtracking", "the node branch and bound goes on with: depth"
                    + " first, breadth first, best local bound (default) or best projection",
                    labelled(Backtracking.values())) {
                @Override
                void set(SolveArguments s, Backtracking backtracking) {
                    s.options.backtracking(backtracking);
                }
            },
            new Switch<SolveArguments>("--fpump", "run GLPK's feasibility pump heuristic at the root") {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.options.feasibilityPump(on);
                }
            },
            new Value<SolveArguments>("--proxy", "SECONDS", "run GLPK's proximity search heuristic at the root for at"
                    + " most this time (glpsol gives it 60)") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    double seconds = number(name, value);
                    if (seconds == 0) throw new IllegalArgumentException("proximity search time must be above 0");
                    s.options.proximitySearch(seconds);
                }
            },
            new Switch<SolveArguments>("--rounding", "GLPK's simple rounding heuristic at each node (the default);"
                    + " --no-rounding turns it off", true) {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.options.roundingHeuristic(on);
                }
            },
            new Choice<SolveArguments, Pricing>("--pricing", "the simplex method's pricing: projected steepest edge"
                    + " (default) or textbook", labelled(Pricing.values())) {
                @Override
                void set(SolveArguments s, Pricing pricing) {
                    s.options.pricing(pricing);
                }
            },
            new Choice<SolveArguments, RatioTest>("--ratio-test", "the simplex method's ratio test: Harris' two-pass"
                    + " (default) or textbook", labelled(RatioTest.values())) {
                @Override
                void set(SolveArguments s, RatioTest test) {
                    s.options.ratioTest(test);
                }
            },
            new Value<SolveArguments>("--primal-tolerance", "T", "the simplex method's primal feasibility tolerance,"
                    + " above 0 and below 1 (default 1e-7)") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.options.primalTolerance(number(name, value));
                }
            },
            new Value<SolveArguments>("--dual-tolerance", "T", "the simplex method's dual feasibility tolerance, above"
                    + " 0 and below 1 (default 1e-7)") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.options.dualTolerance(number(name, value));
                }
            },
            new Value<SolveArguments>("--pivot-tolerance", "T", "the simplex method's pivot tolerance, above 0 and"
                    + " below 1 (default 1e-9)") {
                @Override
                void set(SolveArguments s, String value) throws UsageError {
                    s.options.pivotTolerance(number(name, value));
                }
            },
            new Switch<SolveArguments>("--race", "race each model with integer columns under several settings at once"
                    + " (these options; with all cuts; with all cuts, pseudocost branching and the feasibility pump:"
                    + " as many as the cores, 2 at least) and take the first proof; --jobs then counts threads, so"
                    + " --jobs divided by the settings raced models run at once") {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.race = on;
                }
            },
            new Switch<SolveArguments>("--log", "GLPK's log on standard error (each line after the model's stem when"
                    + " several), from reading LP and MathProg models (their display and printf output among it) to"
                    + " the solve's end") {
                @Override
                void set(SolveArguments s, boolean on) {
                    s.log = on;
                }
            },
            OptionTable.help("-h", "--help", "this text")));

    /**
     * Sets the options and models from the arguments; returns false for --help (the caller prints
     * {@link SolveHelp#text()}).
     */
    boolean parse(String[] args) throws UsageError {
        OptionTable.Parsed parsed = TABLE.parse(args, this);
        if (parsed.help()) return false;
        inputs.addAll(parsed.operands());
        if (inputs.isEmpty()) throw new UsageError("no model file given");
        if (data != null && inputFormat != null && inputFormat != ModelFormat.MATHPROG)
            throw new UsageError("--data is for MathProg models, not --format " + inputFormat.word());
        return true;
    }

    /** A switch that adds one kind of cut to those chosen. */
    private static final class CutSwitch extends Switch<SolveArguments> {
        private final Cut cut;

        CutSwitch(String name, String help, Cut cut) {
            super(name, help);
            this.cut = cut;
        }

        @Override
        void set(SolveArguments s, boolean on) {
            Set<Cut> chosen = EnumSet.of(cut);
            chosen.addAll(s.options.cuts());
            s.options.cuts(chosen.toArray(new Cut[0]));
        }
    }

    /** The choices of an enum with labels, by label, in declaration order. */
    private static <T> java.util.Map<String, T> labelled(T[] values) {
        Object[] pairs = new Object[values.length * 2];
        for (int k = 0; k < values.length; k++) {
            pairs[2 * k] = label(values[k]);
            pairs[2 * k + 1] = values[k];
        }
        return choices(pairs);
    }

    private static String label(Object value) {
        if (value instanceof Branching b) return b.label();
        if (value instanceof Backtracking b) return b.label();
        if (value instanceof Pricing p) return p.label();
        return ((RatioTest) value).label();
    }

    private void jobs(int count) {
        if (count < 1) throw new IllegalArgumentException("models at once must be at least 1: " + count);
        jobs = count;
    }

    /** A --format value: the models' format or the output's, at most one of each. */
    private void format(String value) throws UsageError {
        ModelFormat modelFormat = ModelFiles.format(value);
        boolean model = modelFormat != null;
        if (!model && !value.equals("json") && !value.equals("csv"))
            throw new UsageError("bad --format value '" + value + "': use json or csv for the output, "
                    + ModelFiles.wordsInText() + " for the models");
        if ((model ? inputFormat : outputFormat) != null)
            throw new UsageError("--format " + value + " given after another " + (model ? "model" : "output")
                    + " format");
        if (model) inputFormat = modelFormat;
        else outputFormat = value;
    }
}
