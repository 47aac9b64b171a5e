// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Objects;

import org.kestrovan.formats.GlpkFormats;
import org.kestrovan.formats.ModelRead;

/**
 * A GNU MathProg model read by GLPK's translator, which keeps it to run the statements after
 * {@code solve;} (GLPK's examples print their results there with {@code printf}, {@code display}
 * and {@code table ... OUT}) with a solution's values, as glpsol does:
 *
 * <pre>{@code
 * try (MathProgModel read = MathProgModel.read(Path.of("transp.mod"), new ReadOptions().log(System.out::println))) {
 *     Solution solution = Solver.solve(read.model(), new Options());
 *     if (solution.status() == Status.OPTIMAL) read.postsolve(solution);
 * }
 * }</pre>
 *
 * The translator waits on a thread of its own, holding the model's memory, until
 * {@link #postsolve} or {@link #close} ends it: close it (try-with-resources) on every path. The
 * options of the read (log, time limit, the files the model may open) hold for the statements
 * after {@code solve;} too, the time limit counted again from the call.
 */
public final class MathProgModel implements AutoCloseable {
    private final ModelRead reader;
    private final Model model;
    private final Path file;
    private final java.util.function.Consumer<String> log;
    private boolean ended;

    private MathProgModel(ModelRead reader, Model model, Path file, java.util.function.Consumer<String> log) {
        this.reader = reader;
        this.model = model;
        this.file = file;
        this.log = log;
    }

    /**
     * Reads and generates the model, as {@link Model#readMathProg(Path, ReadOptions)} does, and
     * keeps GLPK's translator for the statements after {@code solve;}.
     *
     * @param model   the MathProg model file
     * @param options how to read
     * @return the model read, with the translator waiting for a solution
     * @throws ModelFileException as {@link Model#readMathProg(Path, ReadOptions)}
     * @throws IOException        if a file cannot be read
     */
    public static MathProgModel read(Path model, ReadOptions options) throws IOException {
        Objects.requireNonNull(options, "options");
        ModelRead reader = GlpkFormats.startMathProg(model, options.data(), options);
        try {
            return new MathProgModel(reader, GlpkFormats.modelOf(model, reader.awaitModel(), reader),
                    model, options.log());
        } catch (IOException | RuntimeException | Error e) {
            reader.close();
            throw e;
        }
    }

    /** @return the model GLPK generated */
    public Model model() {
        return model;
    }

    /**
     * Runs the statements after {@code solve;} with the solution's values (the rows' activities
     * and duals, the columns' values and reduced costs; a dual GLPK does not give, as for a MIP,
     * as 0), their output going to the read's log, and ends the translator. A model without
     * {@code solve;} runs nothing.
     *
     * @param solution a solution of {@link #model()} with a point ({@link Status#OPTIMAL} or
     *                 {@link Status#FEASIBLE})
     * @throws ModelFileException       if a statement fails, opens a file it may not, or is
     *                                  stopped by the time limit or an interrupt
     * @throws IllegalArgumentException if the solution has no point or another shape
     * @throws IllegalStateException    if the statements ran already or the model was closed
     */
    public void postsolve(Solution solution) throws IOException {
        postsolve(solution, log);
    }

    /**
     * As {@link #postsolve(Solution)}, the statements' output going to the log given rather than
     * the read's.
     *
     * @param solution a solution of {@link #model()} with a point
     * @param log      takes the statements' output one line at a time; null: nowhere
     * @throws ModelFileException       as {@link #postsolve(Solution)}
     * @throws IllegalArgumentException if the solution has no point or another shape
     * @throws IllegalStateException    if the statements ran already or the model was closed
     */
    public void postsolve(Solution solution, java.util.function.Consumer<String> log) throws IOException {
        Objects.requireNonNull(solution, "solution");
        if (ended) throw new IllegalStateException("the statements after solve; ran already, or the model was closed");
        double[] x = solution.x(), activity = solution.rowActivity();
        if (x.length != model.columnCount() || activity.length != model.rowCount())
            throw new IllegalArgumentException("the solution is not one of this model: " + x.length + " columns and "
                    + activity.length + " rows, the model has " + model.columnCount() + " and " + model.rowCount());
        for (double value : x)
            if (Double.isNaN(value))
                throw new IllegalArgumentException("the solution has no point (status " + solution.status() + ")");
        ended = true;
        // A model solved with integer columns has no duals: the statements see 0 for them.
        boolean duals = !solution.isMip();
        Object[] slots = reader.postsolve(new double[][] {activity,
                orZero(duals ? solution.rowDual() : null, activity.length), x,
                orZero(duals ? solution.reducedCost() : null, x.length)}, log);
        if (GlpkFormats.failed(slots)) throw GlpkFormats.failure(slots, reader);
    }

    /** Ends the translator without running the statements after {@code solve;}; does nothing twice. */
    @Override
    public void close() {
        ended = true;
        reader.close();
    }

    @Override
    public String toString() {
        return "MathProgModel[" + file + "]";
    }

    private static double[] orZero(double[] values, int length) {
        double[] copy = values == null ? new double[length] : values.clone();
        for (int k = 0; k < copy.length; k++)
            if (Double.isNaN(copy[k])) copy[k] = 0;
        return copy;
    }
}
