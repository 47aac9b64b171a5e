// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.formats;

import java.nio.charset.StandardCharsets;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.SynchronousQueue;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;

import org.kestrovan.internal.Threads;

/**
 * One read of an LP or MathProg file by GLPK, on a thread of its own: GLPK's MathProg translator
 * recurses on the stack of the thread that calls it, and a Java thread's default stack (1 MB) is
 * used up by nesting glpsol reads, which would end the JVM. The reading thread's stack is sized
 * for what glpsol reads with its 8 MB; deeper nesting is refused by the translator's stack floor.
 * <p>
 * GLPK's text reaches the caller's log on the caller's thread while the read runs, through a
 * bounded queue (a slow log holds the read back rather than piling text up in memory). An
 * interrupt of the caller's thread stops the read, as the time limit does: the translator ends
 * through its own error path, its memory freed. For the statements after {@code solve;} the
 * reading thread keeps the translator, waiting for a solution, until {@link #postsolve} or
 * {@link #close}.
 */
public final class ModelRead implements AutoCloseable {
    /** The reading thread's stack: glpsol's 8 MB and room to spare. */
    static final long STACK_BYTES = 16L << 20;
    /** Lines waiting for the caller's log. */
    private static final int QUEUE_LINES = 1024;
    private static final Object END = new Object();

    private final BlockingQueue<Object> queue = new ArrayBlockingQueue<>(QUEUE_LINES);
    private final SynchronousQueue<double[][]> solution = new SynchronousQueue<>();
    private final boolean keepTranslator;
    /** Where GLPK's text goes; the statements after solve; may have their own. */
    private volatile Consumer<String> log;
    private volatile String stopReason;
    private volatile boolean ended;
    private Object[] slots;
    private Throwable failure;
    private Thread thread;
    /** The model and data files as named and as handed to GLPK (data null for none). */
    private GlpkFormats.FileName modelFile;
    private GlpkFormats.FileName dataFile;

    /** The model's slots as GLPK read them, handed over while the translator waits. */
    private record ModelReady(Object[] slots) {
    }

    private ModelRead(boolean keepTranslator, Consumer<String> log) {
        this.keepTranslator = keepTranslator;
        this.log = log;
    }

    /** What the reading thread runs: the native read. */
    interface NativeRead {
        Object[] read(ModelRead reader);
    }

    /**
     * Starts the read and waits for the model: returns its slots (the error slots where GLPK
     * refused the file). With keepTranslator the read goes on waiting for {@link #postsolve}.
     */
    static ModelRead start(NativeRead read, boolean keepTranslator, Consumer<String> log,
            GlpkFormats.FileName modelFile, GlpkFormats.FileName dataFile) {
        ModelRead reader = new ModelRead(keepTranslator, log);
        reader.modelFile = modelFile;
        reader.dataFile = dataFile;
        reader.thread = new Thread(null, () -> {
            try {
                reader.slots = read.read(reader);
            } catch (Throwable e) {
                reader.failure = e;
            } finally {
                reader.ended = true;
                reader.putQuietly(END);
            }
        }, "kestrovan-model-reader", STACK_BYTES);
        reader.thread.setDaemon(true);
        reader.thread.start();
        return reader;
    }

    /**
     * Passes GLPK's lines to the log until the model is read (or the read ends); returns the
     * model's slots or the read's own. Rethrows what the reading thread or the log threw.
     */
    public Object[] awaitModel() {
        Object item = drain(true);
        if (item instanceof ModelReady ready) return ready.slots();
        return finish();
    }

    /**
     * Runs the statements after solve; with these values, their output to the log given (null:
     * nowhere), then ends the read; returns its slots.
     */
    public Object[] postsolve(double[][] values, Consumer<String> statementsLog) {
        log = statementsLog;
        try {
            while (!ended && !solution.offer(values, 50, TimeUnit.MILLISECONDS)) {
                // the reading thread is about to wait for it
            }
        } catch (InterruptedException e) {
            stopReason = "the thread was interrupted";
            Thread.currentThread().interrupt();
        }
        drain(false);
        return finish();
    }

    /** Ends a read that keeps its translator without running the statements after solve;. */
    @Override
    public void close() {
        if (ended && queue.isEmpty()) return;
        stopReason = "closed";
        drain(false);
        finish();
    }

    /** The text with the files' names as GLPK had them (their bytes) put back as the caller named them. */
    String restore(String text) {
        // The longer name first: one may start with the other.
        GlpkFormats.FileName first = modelFile, second = dataFile;
        if (first != null && second != null && second.bytes.length > first.bytes.length) {
            first = dataFile;
            second = modelFile;
        }
        if (first != null) text = first.restore(text);
        if (second != null) text = second.restore(text);
        return text;
    }

    // Called by the native read on the reading thread.

    void line(byte[] text) {
        putQuietly(new String(text, StandardCharsets.UTF_8));
    }

    String stopReason() {
        return stopReason;
    }

    boolean keepsTranslator() {
        return keepTranslator;
    }

    boolean wantsLines() {
        return log != null;
    }

    double[][] solutionFor(Object[] model) {
        putQuietly(new ModelReady(model));
        while (stopReason == null) {
            try {
                double[][] values = solution.poll(50, TimeUnit.MILLISECONDS);
                if (values != null) return values;
            } catch (InterruptedException e) {
                return null;
            }
        }
        return null;
    }

    /** Puts an item for the caller, waiting while the queue is full unless the read is stopped. */
    private void putQuietly(Object item) {
        try {
            while (!queue.offer(item, 50, TimeUnit.MILLISECONDS)) {
                if (stopReason != null && item != END && !(item instanceof ModelReady)) return;
            }
        } catch (InterruptedException e) {
            stopReason = "the reading thread was interrupted";
        }
    }

    /**
     * Hands lines to the log until the read ends (or, with untilModel, until the model is ready);
     * returns the item it stopped at. An interrupt of the caller's thread stops the read and is
     * kept for the caller; a log that throws stops it too, and its exception is thrown once the
     * read has ended.
     */
    private Object drain(boolean untilModel) {
        boolean interrupted = false;
        RuntimeException logFailure = null;
        Object item;
        while (true) {
            try {
                item = queue.take();
            } catch (InterruptedException e) {
                interrupted = true;
                stopReason = "the thread was interrupted";
                continue;
            }
            if (item == END || (untilModel && item instanceof ModelReady)) break;
            if (item instanceof String line && log != null && logFailure == null) {
                try {
                    log.accept(line);
                } catch (RuntimeException e) {
                    logFailure = e;
                    stopReason = "the log consumer threw " + e;
                }
            }
        }
        if (interrupted) Thread.currentThread().interrupt();
        if (logFailure != null) {
            if (item != END) {
                drain(false);
                finish();
            }
            throw logFailure;
        }
        return item;
    }

    private Object[] finish() {
        Threads.joinUninterruptibly(thread);
        if (failure != null) throw Threads.rethrow(failure);
        return slots;
    }
}
