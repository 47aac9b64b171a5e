// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.file.AccessDeniedException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

import org.kestrovan.internal.LpArrays;
import org.kestrovan.Model;
import org.kestrovan.ModelFormat;
import org.kestrovan.MpsFormatException;

/**
 * The command line: reads the MPS file given (or takes the built-in example), calls
 * {@code kestrovan.runGLPK} once and reports on standard error what GLPK's report cannot show.
 * Exits with status 2 on bad usage or input and 1 if GLPK failed or the native library could not
 * be loaded; returns normally on success. Its options, and the solve and convert modes', are each
 * mode's {@link OptionTable}.
 *
 * <p>The solve mode ({@link SolveCommand}) exits with a status for each outcome of a model: 0
 * optimal, 3 infeasible, 4 unbounded, 5 stopped by a limit at a feasible point, 6 stopped without
 * one, 7 no verdict; 2 for a model that cannot be read or is refused and for bad usage, 1 for a
 * failure. With several models, the first model in the order given that could not be read, was
 * refused or failed (2 or 1) gives the status, whatever the others found, so that an infeasible
 * model never hides a refused one; if none did, the first model that is not optimal gives it.
 * Every mode exits with 141 where the reader of standard output closed it early.
 */
public final class Main {

    // Class kestrovan is in the unnamed package, which code in a named package cannot name: it is
    // reached through reflection, which also lets the command line turn its loading error into
    // one line, and work for --help and usage errors without the library.
    private static final String BINDING_CLASS = "kestrovan";
    private static final String GLPK_EXCEPTION_CLASS = "kestrovan$GlpkException";
    private static final String SOLVE = "solve";
    private static final String CONVERT = "convert";

    /**
     * The call's settings (the solver selector) and its options' table, which the other modes
     * do not load.
     */
    static final class Call {
        int method;

        /** The default mode's options. */
        static final OptionTable<Call> TABLE = new OptionTable<>(new String[] {"FILE.mps",
            "the model (without it, a small built-in example)"}, List.of(
                // It may come again, as it always could: the last one counts.
                OptionTable.repeatable(new OptionTable.Value<Call>("--method", "simplex|interior|N", "the"
                        + " selector: simplex for GLPK's simplex method (0, the default), interior for its"
                        + " interior-point method (1), or any integer N, passed as it is") {
                    @Override
                    void set(Call call, String value) throws OptionTable.UsageError {
                        call.method = methodSelector(name, value);
                    }
                }),
                OptionTable.help("-h", "--help", "this text"),
                OptionTable.version("--version", "kestrovan's version and GLPK's")));
    }

    private static String help() {
        return String.join("\n",
            "Usage: java -jar kestrovan.jar [--method simplex|interior|N] [FILE.mps]",
            "       java -cp kestrovan.jar kestrovan [--method ...] [FILE.mps]",
            "Reads a linear program in fixed or free MPS format (gzip-compressed too; .lp and .mod files",
            "are for the solve mode), turns it into the nine arrays of kestrovan.runGLPK and calls it",
            "once: the input echo, GLPK's report and the marker aqui???? go to standard output. Without",
            "FILE it solves a small built-in example.",
            "",
            Call.TABLE.help(),
            "",
            "Conversion: a minimisation (the costs negated for OBJSENSE MAX); E rows are equalities,",
            "L rows are bounded above, G rows are negated and bounded above; a RANGES entry turns a",
            "row into two rows, one for each end. The first N row is the objective, other N rows are",
            "dropped; its RHS entry r means the objective constant r, as GLPK reads it, which the",
            "report leaves out (kestrovan says so on standard error). Columns default to [0, +inf),",
            "integer columns without bounds to [0, 1]; bounds UP LO FX FR MI PL BV LI UI; UP below 0",
            "on a column with no lower bound makes the lower bound -inf, with a note. Integer columns",
            "are taken as continuous (LP relaxation); values of 1e30 or more in RHS, RANGES and",
            "BOUNDS are infinite.",
            "Exit status: 0 solved (whatever GLPK found), 2 bad usage or input, 1 GLPK failed or the",
            "native library could not be loaded or standard output could not be written, 141 the",
            "reader of standard output closed it early (| head), quietly, as for SIGPIPE.",
            "To solve for the values of the columns, with integer columns, limits and an exit status",
            "for each outcome: java -jar kestrovan.jar solve --help",
            "To convert a model between MPS, LP and MathProg (read only): java -jar kestrovan.jar",
            "convert --help");
    }

    /** Why class kestrovan could not load the library before main ran, or null. */
    private final UnsatisfiedLinkError loadFailure;

    private Main(UnsatisfiedLinkError loadFailure) {
        this.loadFailure = loadFailure;
    }

    /** The jar's entry point. */
    public static void main(String[] args) {
        main(args, null);
    }

    /**
     * The entry point of {@code kestrovan.main}: loadFailure is why class kestrovan could not
     * load its library when the java launcher started it, or null if it did.
     */
    public static void main(String[] args, UnsatisfiedLinkError loadFailure) {
        int status = new Main(loadFailure).run(args);
        if (status != 0) System.exit(status);
    }

    private int run(String[] args) {
        if (args.length > 0 && args[0].equals(SOLVE)) return solve(Arrays.copyOfRange(args, 1, args.length));
        if (args.length > 0 && args[0].equals(CONVERT)) return convert(Arrays.copyOfRange(args, 1, args.length));
        int status = runDefault(args);
        // The last line end is written after GLPK's report: an error here means standard output
        // (a full disk, a closed pipe) lost some of what was written before.
        if (System.out.checkError()) return outputFailed();
        return status;
    }

    // The solve mode needs gson, which the jar's manifest names; a missing one is
    // reported in one line rather than with the class loader's stack trace.
    private static int solve(String[] args) {
        try {
            return SolveCommand.run(args);
        } catch (NoClassDefFoundError e) {
            return fail(1, "the solve mode cannot start: class " + e.getMessage() + " is missing (install Debian's"
                    + " libgoogle-gson-java)");
        }
    }

    // As the solve mode: a class missing from the jar's class path is reported in one line.
    private static int convert(String[] args) {
        try {
            return ConvertCommand.run(args);
        } catch (NoClassDefFoundError e) {
            return fail(1, "the convert mode cannot start: class " + e.getMessage() + " is missing");
        }
    }

    private int runDefault(String[] args) {
        Call call = new Call();
        String file;
        try {
            OptionTable.Parsed parsed = Call.TABLE.parse(args, call);
            if (parsed.version()) {
                System.out.println(Versions.line());
                return 0;
            }
            if (parsed.help()) {
                System.out.println(help());
                return 0;
            }
            if (parsed.operands().size() > 1) return usageError("more than one model file given");
            file = parsed.operands().isEmpty() ? null : parsed.operands().get(0);
        } catch (OptionTable.UsageError e) {
            return usageError(e.getMessage());
        }
        int method = call.method;

        LpArrays lp;
        Model model = null;
        if (file == null) {
            lp = builtInExample(method);
        } else {
            byte[] raw = FileNames.rawArguments(args).get(file);
            String shown = raw != null ? FileNames.printable(raw) : FileNames.printable(file);
            // The call's arrays come from MPS alone; an LP or MathProg file read as MPS would only
            // draw a complaint about its first line.
            ModelFormat format = ModelFiles.formatOf(file);
            if (!format.isMps())
                return fail(2, shown + ": this mode (the call) reads MPS files only; "
                        + (format == ModelFormat.LP ? "a CPLEX LP" : "a GNU MathProg")
                        + " model is read by the solve mode: java -jar kestrovan.jar solve " + shown);
            try {
                model = Model.readMps(FileNames.path(file, raw));
            } catch (MpsFormatException e) {
                return fail(2, FileNames.oneLine(e.getMessage()));
            } catch (NoSuchFileException e) {
                return fail(2, shown + ": no such file");
            } catch (AccessDeniedException e) {
                return fail(2, shown + ": permission denied");
            } catch (InvalidPathException e) {
                return fail(2, shown + ": " + SolveCommand.unnamable());
            } catch (IOException e) {
                return fail(2, shown + ": cannot read: " + FileNames.oneLine(e.getMessage()));
            }
            // The one-method call solves a model of at least one column.
            if (model.columnCount() == 0) return fail(2, file + ": the model has no columns");
            String refusal = CallArrays.refusal(model);
            if (refusal != null) return fail(2, shown + ": the model was refused: " + FileNames.oneLine(refusal));
            List<String> notes = new ArrayList<>();
            lp = CallArrays.from(model, method, notes);
            notes.forEach(note -> System.err.println("kestrovan: " + note));
        }

        if (loadFailure != null) return loadError(loadFailure);
        Method runGlpk;
        try {
            runGlpk = Class.forName(BINDING_CLASS, true, Main.class.getClassLoader()).getMethod("runGLPK",
                    int[].class, double[].class, int[].class, int[].class, double[].class, double[].class,
                    byte[].class, double[].class, double[].class);
        } catch (LinkageError e) {
            // UnsatisfiedLinkError from the class's loading; NoClassDefFoundError if an earlier
            // attempt to initialise it failed.
            return loadError(e);
        } catch (ClassNotFoundException | NoSuchMethodException e) {
            return fail(1, "class " + BINDING_CLASS + " with its method runGLPK is not on the class path");
        }
        try {
            runGlpk.invoke(null, lp.method, lp.obj, lp.ai, lp.aj, lp.amatrix, lp.rhs, lp.type, lp.lb, lp.ub);
        } catch (InvocationTargetException e) {
            Throwable thrown = e.getCause();
            if (thrown instanceof IllegalArgumentException) return fail(2, "the model was refused: " + thrown.getMessage());
            if (thrown.getClass().getName().equals(GLPK_EXCEPTION_CLASS)) {
                System.out.println();
                return fail(1, "GLPK failed: " + thrown.getMessage());
            }
            if (thrown instanceof UnsatisfiedLinkError) return loadError(thrown);
            if (thrown instanceof RuntimeException r) throw r;
            if (thrown instanceof Error err) throw err;
            throw new IllegalStateException(thrown);
        } catch (IllegalAccessException e) {
            throw new IllegalStateException("kestrovan.runGLPK is not public", e);
        }
        System.out.println();
        if (model != null && model.isMaximize())
            System.err.println("kestrovan: the model maximises: GLPK minimised the negated objective, so the"
                    + " model's objective is minus GLPK's value");
        if (model != null && model.objectiveConstant() != 0)
            System.err.println("kestrovan: objective constant " + model.objectiveConstant()
                    + " (from the RHS of the objective row) not included in GLPK's report");
        return 0;
    }

    private static Integer methodSelector(String option, String value) throws OptionTable.UsageError {
        switch (value) {
            case "simplex":
                return 0;
            case "interior":
                return 1;
            default:
                try {
                    return Integer.valueOf(value);
                } catch (NumberFormatException e) {
                    throw new OptionTable.UsageError("bad " + option + " value '" + value
                            + "': use simplex, interior or an integer");
                }
        }
    }

    // The library's own message already starts with "kestrovan: " and lists every place tried.
    static int loadError(Throwable e) {
        String message = String.valueOf(e.getMessage());
        if (message.startsWith("kestrovan: ")) message = message.substring("kestrovan: ".length());
        else message = "cannot load the native library: " + message;
        return fail(1, message);
    }

    /** The exit status of a run whose reader closed standard output early, as for SIGPIPE (128 + 13). */
    static final int CLOSED_PIPE = 141;

    /**
     * Standard output could not be written. A reader that closed the pipe before the end ({@code
     * | head -1}) ends the run quietly with the status of a process stopped by SIGPIPE, as grep or jq
     * end there; any other failure (a full disk) is told on standard error with status 1.
     */
    static int outputFailed() {
        if (standardOutputIsPipe()) return CLOSED_PIPE;
        return fail(1, "cannot write to standard output: the output is incomplete");
    }

    // A write to a pipe or socket fails only when its reader has gone (EPIPE). Where the process
    // cannot tell (no /proc), the failure is told as any other.
    private static boolean standardOutputIsPipe() {
        try {
            String target = Files.readSymbolicLink(Path.of("/proc/self/fd/1")).toString();
            return target.startsWith("pipe:") || target.startsWith("socket:");
        } catch (IOException | UnsupportedOperationException | InvalidPathException | SecurityException e) {
            return false;
        }
    }

    static int usageError(String message) {
        return fail(2, message + " (see --help)");
    }

    static int fail(int status, String message) {
        System.err.println("kestrovan: " + message);
        return status;
    }

    /**
     * A small production plan: make x tables and y chairs for profit 3x + 2y (minimise its
     * negative), with 4 hours of assembly (x + y &lt;= 4), 6 hours of finishing (x + 3y &lt;= 6)
     * and room for at most 3 tables. The optimum is x = 3, y = 1, objective -11.
     */
    private static LpArrays builtInExample(int method) {
        return new LpArrays(new int[] {method}, new double[] {-3, -2}, new int[] {0, 0, 1, 1},
                new int[] {0, 1, 0, 1}, new double[] {1, 1, 1, 3}, new double[] {4, 6}, new byte[] {1, 1},
                new double[] {0, 0}, new double[] {3, Double.POSITIVE_INFINITY});
    }
}
