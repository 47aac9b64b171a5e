// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.AccessDeniedException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.ThreadFactory;
import java.util.function.Consumer;
import java.util.stream.Stream;

import org.kestrovan.MathProgModel;
import org.kestrovan.Model;
import org.kestrovan.ModelFileException;
import org.kestrovan.ModelFormat;
import org.kestrovan.Options;
import org.kestrovan.ReadOptions;
import org.kestrovan.Solution;
import org.kestrovan.Solver;
import org.kestrovan.SolverException;
import org.kestrovan.Status;

/**
 * {@code kestrovan.jar solve}: reads MPS files with the model's reader, solves each with the solver
 * API (integer columns honoured) on a pool of threads, and reports the solutions: a report for
 * reading when one model is solved without --output, else one summary line per model in input
 * order, with the solutions as JSON or CSV where --output says.
 */
final class SolveCommand {

    /** The command line's options and models. */
    private final SolveArguments given = new SolveArguments();
    private final PrintStream out = System.out;
    private final PrintStream err = System.err;
    /** The results that could not be written. */
    private int writeFailures;
    /** The arguments' own bytes where the JVM's strings lost some (see FileNames). */
    private Map<String, byte[]> rawArguments;

    /** Runs the solve mode with its arguments and returns the exit status. */
    static int run(String[] args) {
        SolveCommand command = new SolveCommand();
        command.rawArguments = FileNames.rawArguments(args);
        int status;
        try {
            if (command.given.parse(args)) {
                status = command.call();
            } else {
                System.out.println(SolveHelp.text());
                status = 0;
            }
        } catch (OptionTable.UsageError e) {
            status = Main.usageError(e.getMessage());
        }
        if (System.out.checkError()) return Main.outputFailed();
        return status;
    }

    /** One model's way through: where it comes from, and what came of it. */
    static final class Run {
        /** The model file; null where its name cannot be a path here. */
        final Path path;
        /** The file and its stem as messages show them (see FileNames.printable). */
        final String file;
        final String stem;
        Model model;
        Solution solution;
        String name;
        /** What the solve found; null where the model could not be read, was refused or failed (see error). */
        Status status;
        double objective = Double.NaN;
        double seconds;
        String error;
        int errorExit;
        /** Why the model's output file could not be written, or null; the file it was for. */
        String writeError;
        Path resultFile;

        Run(Path path, String file, String stem) {
            this.path = path;
            this.file = file;
            this.stem = stem;
        }

        /**
         * Whether the solve ended at a point worth reporting: an optimal or a feasible one. After
         * any other outcome GLPK's values are those of wherever it stopped, which mean nothing to
         * the user, so they are left out.
         */
        boolean hasPoint() {
            return status == Status.OPTIMAL || status == Status.FEASIBLE;
        }

        /** The status as the results write it: the solve's, or ERROR where there was none. */
        String statusName() {
            return status == null ? "ERROR" : status.name();
        }
    }

    /** Leaves the command with an exit status, its message already printed. */
    static final class Exit extends Exception {
        private static final long serialVersionUID = 1L;
        final int status;

        Exit(int status) {
            super(null, null, false, false);
            this.status = status;
        }
    }

    private int call() {
        try {
            Options options = given.options;
            List<Run> runs = expandInputs();
            if (given.data != null && runs.stream().noneMatch(run -> ModelFiles.chosen(run.file,
                    given.inputFormat) == ModelFormat.MATHPROG))
                throw usage("--data is for MathProg models, and none is given");
            OutputTarget target = prepareOutput(runs);
            loadLibrary();
            return solveAll(runs, options, target);
        } catch (Exit exit) {
            return exit.status;
        }
    }

    /** One run per model file, folders expanded to their models. */
    private List<Run> expandInputs() throws Exit {
        List<Run> runs = new ArrayList<>();
        for (String input : given.inputs) {
            String problem = expand(input, rawArguments.get(input), runs);
            if (problem != null) throw usage(problem);
        }
        return runs;
    }

    /** Where the results go; a folder is created and must be writable before anything is solved. */
    private OutputTarget prepareOutput(List<Run> runs) throws Exit {
        OutputTarget target;
        try {
            target = OutputTarget.of(given.output, given.outputFormat, runs.size());
        } catch (IllegalArgumentException e) {
            throw usage(e.getMessage());
        }
        if (target.kind == OutputTarget.Kind.DIRECTORY) {
            String clash = stemClash(runs);
            if (clash != null)
                throw usage("several models share the result name " + clash + " in " + given.output + " (rename them)");
            try {
                Files.createDirectories(target.path);
            } catch (IOException | RuntimeException e) {
                throw new Exit(Main.fail(1, "cannot create the folder " + given.output + ": " + SolutionWriter.reason(e)));
            }
            String unwritable = SolutionWriter.unwritableFolder(target.path);
            if (unwritable != null)
                throw new Exit(Main.fail(1, "cannot write into the folder " + given.output + ": " + unwritable));
        }
        return target;
    }

    /** Loads the solver's native library now, so that a missing one stops the command once. */
    private static void loadLibrary() throws Exit {
        try {
            Class.forName(Solver.class.getName(), true, SolveCommand.class.getClassLoader());
        } catch (ClassNotFoundException | LinkageError e) {
            Throwable cause = e instanceof ExceptionInInitializerError && e.getCause() != null ? e.getCause() : e;
            throw new Exit(Main.loadError(cause));
        }
    }

    /** Solves every model on the pool and prints each result in input order; returns the exit status. */
    private int solveAll(List<Run> runs, Options options, OutputTarget target) throws Exit {
        boolean several = runs.size() > 1;
        int cores = given.jobs != null ? given.jobs : Runtime.getRuntime().availableProcessors();
        // --jobs counts threads: a raced model takes one per setting raced, so fewer models run at
        // once (at least one).
        if (given.race) cores = Math.max(1, cores / Solver.defaultPortfolio(options).size());
        int threads = Math.min(runs.size(), cores);
        ExecutorService pool = Executors.newFixedThreadPool(threads, new SolveThreads());
        Progress progress = Progress.start(runs.size(), err);
        List<Future<Run>> futures = new ArrayList<>();
        for (Run run : runs) {
            // With --log each solve gets its own consumer: its lines name the model when several run.
            Options own = options;
            String prefix = several ? run.stem + ": " : "";
            if (given.log) own = options.copy().log(line -> err.println(prefix + line));
            Options solveOptions = own;
            Reading reading = new Reading(given.inputFormat, dataFile(), modelFilesFolder(),
                    given.log ? line -> err.println(prefix + line) : null, statementsOutput(target, prefix));
            futures.add(pool.submit(new SolveTask(run, reading, solveOptions, target, given.race)));
        }
        int status;
        try {
            status = printAll(runs, futures, target, progress);
        } finally {
            progress.stop();
            pool.shutdownNow();
        }
        if (writeFailures > 1)
            err.println("kestrovan: " + writeFailures + " of " + runs.size() + " results were not written");
        return status;
    }

    /**
     * Waits for each run in input order and prints what came of it, counting the results that
     * could not be written; returns the exit status (see exitStatus(int, Run)).
     */
    private int printAll(List<Run> runs, List<Future<Run>> futures, OutputTarget target, Progress progress)
            throws Exit {
        boolean several = runs.size() > 1;
        int status = 0;
        int nameWidth = 0;
        for (Run run : runs) nameWidth = Math.max(nameWidth, run.stem.length());
        for (int k = 0; k < runs.size(); k++) {
            Run run;
            try {
                run = futures.get(k).get();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new Exit(Main.fail(1, "interrupted"));
            } catch (ExecutionException e) {
                run = runs.get(k);
                failed(run, 1, "internal error: " + e.getCause());
            }
            progress.done();
            synchronized (progress) {
                progress.clear();
                if (run.error != null) err.println("kestrovan: " + run.error);
                if (run.writeError != null) {
                    err.println("kestrovan: " + run.stem + ": result not written to "
                            + FileNames.oneLine(String.valueOf(run.resultFile)) + ": " + run.writeError);
                    writeFailures++;
                }
                print(run, target, several, nameWidth);
                out.flush();
            }
            status = exitStatus(status, run);
            // What has been written is no longer needed.
            run.model = null;
            run.solution = null;
        }
        return status;
    }

    /** A run's report, summary line or solution on standard output, as the output target says. */
    private void print(Run run, OutputTarget target, boolean several, int nameWidth) {
        switch (target.kind) {
            case NONE:
                if (several) out.println(SolutionWriter.summaryLine(run, nameWidth));
                else SolutionWriter.writeReport(run, out);
                break;
            case STANDARD_OUTPUT:
                SolutionWriter.write(run, target.format, out, several);
                break;
            default:
                out.println(SolutionWriter.summaryLine(run, nameWidth));
                break;
        }
    }

    static Exit usage(String message) {
        return new Exit(Main.usageError(message));
    }

    // The pool's threads and tasks are classes rather than lambdas: a program's first lambda sets
    // up the JVM's method-handle machinery, a few milliseconds of the command's start.

    /** The pool's threads: daemons, so that a model still solving does not keep the JVM alive. */
    private static final class SolveThreads implements ThreadFactory {
        @Override
        public Thread newThread(Runnable task) {
            Thread thread = new Thread(task, "kestrovan-solve");
            thread.setDaemon(true);
            return thread;
        }
    }

    /** One model's solve on the pool. */
    private record SolveTask(Run run, Reading reading, Options options, OutputTarget target, boolean race)
            implements Callable<Run> {
        @Override
        public Run call() {
            return solveOne(run, reading, options, target, race);
        }
    }

    /**
     * How the models are read: their format (null: by name), MathProg's data file, the folder its
     * statements may open files in (null: none), GLPK's text, and where the output of the
     * statements after solve; goes.
     */
    private record Reading(ModelFormat format, Path data, Path modelFiles, Consumer<String> log,
            Consumer<String> statements) {
        ReadOptions options(double timeLimit, Consumer<String> text) {
            ReadOptions options = new ReadOptions().data(data).allowModelFiles(modelFiles).log(text);
            return Double.isInfinite(timeLimit) ? options : options.timeLimit(timeLimit);
        }
    }

    /**
     * Where the output of a MathProg model's statements after solve; goes without --log: standard
     * output, as glpsol writes it, unless the results go there; then standard error. Each line
     * after the model's stem when several are solved.
     */
    private Consumer<String> statementsOutput(OutputTarget target, String prefix) {
        PrintStream stream = target.kind == OutputTarget.Kind.STANDARD_OUTPUT ? err : out;
        return line -> stream.println(prefix + line);
    }

    /** Reads, solves and (for a folder) writes one model; fills in the run. Runs on a pool thread. */
    private static Run solveOne(Run run, Reading reading, Options options, OutputTarget target, boolean race) {
        long start = System.nanoTime();
        try {
            if (run.path == null) throw new InvalidPathException(run.file, unnamable());
            // --time-limit covers reading and solving. GLPK's text goes to the log; the output of
            // the statements after solve; goes to standard output without one.
            ReadOptions readOptions = reading.options(options.timeLimit(), reading.log());
            if (ModelFiles.chosen(run.file, reading.format()) == ModelFormat.MATHPROG) {
                // The statements after solve; run with the solution, as glpsol runs them.
                try (MathProgModel read = MathProgModel.read(run.path, readOptions)) {
                    solve(run, read.model(), options, start, race, reading.log());
                    if (run.hasPoint())
                        afterSolve(run, read, reading.log() != null ? reading.log() : reading.statements());
                }
            } else {
                solve(run, ModelFiles.read(run.path, reading.format(), readOptions), options, start, race,
                        reading.log());
            }
        } catch (ModelFileException | ModelFiles.NamedReadFailure e) {
            failed(run, 2, e.getMessage());
        } catch (NoSuchFileException e) {
            failed(run, 2, e.getFile() + ": no such file");
        } catch (AccessDeniedException e) {
            failed(run, 2, run.file + ": permission denied");
        } catch (InvalidPathException e) {
            failed(run, 2, run.file + ": " + unnamable());
        } catch (IOException e) {
            failed(run, 2, run.file + ": cannot read: " + e.getMessage());
        } catch (IllegalArgumentException e) {
            failed(run, 2, run.file + ": the model was refused: " + e.getMessage());
        } catch (SolverException e) {
            failed(run, 1, run.file + ": GLPK failed: " + e.getMessage().strip().replace('\n', ' '));
        } catch (AfterSolveFailure e) {
            failed(run, 1, e.getMessage());
        } catch (OutOfMemoryError e) {
            run.model = null;
            failed(run, 1, run.file + ": out of memory (give the JVM more with -Xmx)");
        } catch (RuntimeException e) {
            failed(run, 1, run.file + ": internal error: " + e);
        }
        run.seconds = (System.nanoTime() - start) / 1e9;
        if (target.kind == OutputTarget.Kind.FILE || target.kind == OutputTarget.Kind.DIRECTORY) {
            Path file = null;
            try {
                // Named from the model's bytes: a name the locale cannot read is kept as it is.
                file = target.kind == OutputTarget.Kind.FILE ? target.path
                        : run.path != null ? FileNames.resultFile(target.path, run.path, target.format)
                        : target.path.resolve(run.stem + "." + target.format);
                SolutionWriter.writeFile(run, target.format, file);
            } catch (InvalidPathException e) {
                run.writeError = unnamable();
                run.resultFile = target.path;
            } catch (IOException | RuntimeException e) {
                run.writeError = FileNames.oneLine(SolutionWriter.reason(e));
                run.resultFile = file;
            }
            run.model = null;
            run.solution = null;
        }
        return run;
    }

    /** The MathProg data file, or null; checked as a path before anything is solved. */
    private Path dataFile() throws Exit {
        return optionPath(given.data, "--data");
    }

    /** The folder --allow-model-files names, or null; checked as a path before anything is solved. */
    private Path modelFilesFolder() throws Exit {
        return optionPath(given.modelFiles, "--allow-model-files");
    }

    private Path optionPath(String value, String option) throws Exit {
        if (value == null) return null;
        try {
            return FileNames.path(value, rawArguments.get(value));
        } catch (InvalidPathException e) {
            throw usage(option + " " + FileNames.printable(value) + ": " + unnamable());
        }
    }

    /** Why a name cannot be a file name here: the encoding the locale gives file names. */
    static String unnamable() {
        return "the name cannot be a file name under this locale (its encoding, "
                + System.getProperty("sun.jnu.encoding") + ", cannot hold it): run with a UTF-8 locale such as"
                + " LANG=C.UTF-8";
    }

    /**
     * Solves the model read, in the time --time-limit leaves after reading; with --race, races the
     * default portfolio built on the options, each setting's log lines after "[k] ".
     */
    private static void solve(Run run, Model model, Options options, long start, boolean race, Consumer<String> log) {
        run.model = model;
        run.name = model.name();
        Options own = options;
        if (!Double.isInfinite(options.timeLimit())) {
            double left = options.timeLimit() - (System.nanoTime() - start) / 1e9;
            own = options.copy().timeLimit(Math.max(left, 1e-3));
        }
        if (race) {
            List<Options> portfolio = Solver.defaultPortfolio(own);
            if (log != null)
                for (int k = 0; k < portfolio.size(); k++) {
                    String entry = "[" + k + "] ";
                    portfolio.get(k).log(line -> log.accept(entry + line));
                }
            run.solution = Solver.race(model, portfolio.toArray(new Options[0]));
        } else {
            run.solution = Solver.solve(model, own);
        }
        run.status = run.solution.status();
        if (run.hasPoint()) run.objective = run.solution.objective();
    }

    /** A failure of the statements after solve;: the run fails, as glpsol's does. */
    private static final class AfterSolveFailure extends RuntimeException {
        private static final long serialVersionUID = 1L;

        AfterSolveFailure(String message) {
            super(message, null, false, false);
        }
    }

    private static void afterSolve(Run run, MathProgModel read, Consumer<String> output) {
        try {
            read.postsolve(run.solution, output);
        } catch (IOException e) {
            throw new AfterSolveFailure(e.getMessage() + " (after the solve)");
        }
    }

    private static void failed(Run run, int exit, String message) {
        run.status = null;
        // One line, whatever the file's name or GLPK's text holds.
        run.error = FileNames.oneLine(message);
        run.errorExit = exit;
        run.solution = null;
        run.objective = Double.NaN;
    }

    /**
     * The exit status of one model: 1 where its result could not be written, else its failure's
     * (1 or 2), else its verdict's (0, 3 to 7).
     */
    static int exitStatus(Run run) {
        if (run.writeError != null) return 1;
        if (run.status == null) return run.errorExit;
        switch (run.status) {
            case OPTIMAL: return 0;
            case INFEASIBLE: return 3;
            case UNBOUNDED: return 4;
            case FEASIBLE: return 5;
            case NO_SOLUTION: return 6;
            default: return 7;
        }
    }

    /**
     * The exit status so far (of the models before this one) with this model's: the first
     * failure (1, 2) outranks every verdict, so that an infeasible model given first does not hide
     * a refused one after it; among verdicts, the first that is not optimal stands.
     */
    static int exitStatus(int sofar, Run run) {
        if (sofar == 1 || sofar == 2) return sofar;
        int own = exitStatus(run);
        if (own == 1 || own == 2) return own;
        return sofar != 0 ? sofar : own;
    }

    /**
     * Adds the run(s) of one input, a file or a folder; returns a usage problem or null. raw is the
     * input's bytes where the JVM's string lost some, else null.
     */
    private static String expand(String input, byte[] raw, List<Run> runs) {
        String shown = raw != null ? FileNames.printable(raw) : FileNames.printable(input);
        Path path;
        try {
            path = FileNames.path(input, raw);
        } catch (InvalidPathException e) {
            runs.add(new Run(null, shown, stem(shown)));
            return null;
        }
        if (!Files.isDirectory(path)) {
            runs.add(new Run(path, shown, stem(shown)));
            return null;
        }
        // The entries as the folder lists them: their paths keep the names' bytes. Every file
        // whose name gives a format the command reads is a model; the others are named as skipped,
        // so that a model in a format of another name is not left out without a word.
        List<Path> models = new ArrayList<>();
        List<Path> skipped = new ArrayList<>();
        try (Stream<Path> entries = Files.list(path)) {
            entries.forEach(p -> (ModelFiles.isModelName(p.getFileName().toString()) && !Files.isDirectory(p)
                    ? models : skipped).add(p));
        } catch (IOException | RuntimeException e) {
            return shown + ": cannot list the folder: " + SolutionWriter.reason(e);
        }
        sortByName(skipped);
        for (Path entry : skipped)
            System.err.println("kestrovan: " + inFolder(shown, entry) + ": skipped: "
                    + (Files.isDirectory(entry) ? "a folder (folders in a folder are not searched)"
                    : "not a model file by its name (" + ModelFiles.MODEL_NAMES + ")"));
        if (models.isEmpty()) return shown + ": no model files in the folder (" + ModelFiles.MODEL_NAMES + ")";
        sortByName(models);
        for (Path model : models)
            runs.add(new Run(model, inFolder(shown, model), stem(FileNames.printable(FileNames.fileNameBytes(model)))));
        return null;
    }

    private static void sortByName(List<Path> entries) {
        entries.sort((a, b) -> a.getFileName().toString().compareTo(b.getFileName().toString()));
    }

    /** An entry of a folder as messages show it: the folder as given, then the entry's name. */
    private static String inFolder(String folder, Path entry) {
        String name = FileNames.printable(FileNames.fileNameBytes(entry));
        return folder.endsWith("/") ? folder + name : folder + "/" + name;
    }

    /** The file's base name without a trailing .gz and then without .mps, .lp or .mod (any case). */
    static String stem(String file) {
        return ModelFiles.stem(file);
    }

    private static String stemClash(List<Run> runs) {
        Map<String, String> seen = new HashMap<>();
        for (Run run : runs)
            if (seen.put(run.stem, run.file) != null) return run.stem;
        return null;
    }
}
