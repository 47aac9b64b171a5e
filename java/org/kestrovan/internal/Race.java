// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

import org.kestrovan.Model;
import org.kestrovan.Options;
import org.kestrovan.Solution;
import org.kestrovan.Solver;
import org.kestrovan.SolverException;
import org.kestrovan.Status;

/**
 * {@link Solver#race}'s work: one solve per setting, each on a thread of its own (and so on a GLPK
 * environment of its own, freed when its solve returns), the first proof taken and the others
 * interrupted, which stops a search at GLPK's next callback. Every thread is joined before the race
 * returns or throws, so none is left running. A setting under which GLPK itself fails drops out of
 * the race; any other exception stops it.
 */
public final class Race {

    private Race() {
    }

    // How long the first setting runs alone. A model of a few milliseconds is then solved once; a
    // longer one starts the other settings this much later (measured: see docs/java-api.md).
    static final long HEAD_START_MILLIS = 10;

    /** What one entry's thread ended with: its solution or what it threw. */
    private record Finish(int entry, Solution solution, Throwable thrown) {
    }

    /**
     * The settings' finishes in the order they come, handed over under the object's monitor: a
     * java.util.concurrent queue would do, but its first use in a JVM sets up method handles for
     * milliseconds, as much as a small model's whole race.
     */
    private static final class Finishes {
        private final Finish[] queue;
        private int added, taken;

        Finishes(int count) {
            queue = new Finish[count];
        }

        synchronized void add(Finish finish) {
            queue[added++] = finish;
            notifyAll();
        }

        /** The next finish; with millis above 0, null if none came in that time. */
        synchronized Finish take(long millis) throws InterruptedException {
            long deadline = System.nanoTime() + millis * 1_000_000;
            while (taken == added) {
                if (millis <= 0) {
                    wait();
                } else {
                    long left = deadline - System.nanoTime();
                    if (left <= 0) return null;
                    wait(Math.max(1, left / 1_000_000));
                }
            }
            return queue[taken++];
        }
    }

    /**
     * One setting's solve on its thread. A class rather than a lambda, and the thread's name
     * joined without "+": the first lambda and the first string join of a JVM link bootstrap
     * methods, milliseconds that a race of a small model in a fresh command-line JVM paid.
     */
    private static final class Entry implements Runnable {
        private final Model model;
        private final Options options;
        private final int index;
        private final Finishes finished;

        Entry(Model model, Options options, int index, Finishes finished) {
            this.model = model;
            this.options = options;
            this.index = index;
            this.finished = finished;
        }

        @Override
        public void run() {
            Finish finish;
            try {
                finish = new Finish(index, Solver.solve(model, options), null);
            } catch (Throwable e) {
                finish = new Finish(index, null, e);
            }
            finished.add(finish);
        }
    }

    /**
     * Races the settings on the model.
     *
     * @param model   the model
     * @param entries the settings, one thread each
     * @return the first proof, or the best over all
     */
    public static Solution run(Model model, List<Options> entries) {
        int count = entries.size();
        Finishes finished = new Finishes(count);
        List<Thread> threads = new ArrayList<>(count);
        for (int k = 0; k < count; k++) {
            Thread thread = new Thread(new Entry(model, entries.get(k), k, finished),
                    "kestrovan-race-".concat(Integer.toString(k)));
            thread.setDaemon(true);
            threads.add(thread);
        }
        Solution[] solutions = new Solution[count];
        Throwable thrown = null;
        SolverException glpkFailure = null;
        int failed = 0;
        Finish proof = null;
        boolean interrupted = false;
        int started = 0;
        try {
            // The first setting alone for a moment: a model it settles by then costs no other thread
            // (in a young JVM a second solve competes with the JIT's threads for the cores).
            threads.get(0).start();
            started = 1;
            Finish first = null;
            try {
                first = finished.take(HEAD_START_MILLIS);
            } catch (InterruptedException e) {
                interrupted = true;
                stopAll(threads);
            }
            boolean settled = first != null && (first.thrown == null ? proves(first.solution)
                    : !(first.thrown instanceof SolverException));
            if (!settled && !interrupted) {
                for (int k = 1; k < count; k++) threads.get(k).start();
                started = count;
            }
            for (int done = 0; done < started; done++) {
                Finish finish;
                try {
                    finish = done == 0 && first != null ? first : finished.take(0);
                } catch (InterruptedException e) {
                    // The caller's interrupt stops every entry; the rest of their finishes still come.
                    interrupted = true;
                    stopAll(threads);
                    done--;
                    continue;
                }
                solutions[finish.entry] = finish.solution;
                if (finish.thrown instanceof SolverException e) {
                    // GLPK itself failed under this setting (GLPK 5.0's cover cuts stop on some
                    // models): the others go on, and it is thrown only if none ends otherwise.
                    if (glpkFailure == null) glpkFailure = e;
                    failed++;
                } else if (finish.thrown != null && thrown == null) {
                    thrown = finish.thrown;
                    stopAll(threads);
                } else if (proof == null && thrown == null && proves(finish.solution)) {
                    proof = finish;
                    stopAll(threads);
                }
            }
        } finally {
            // Also where starting a thread failed: none is left behind.
            stopAll(threads);
            joinAll(threads);
            if (interrupted) Thread.currentThread().interrupt();
        }
        if (thrown != null) throw Threads.rethrow(thrown);
        if (proof != null) return labelled(proof.solution, proof.entry, started);
        if (failed == started) throw glpkFailure;
        return bestOfAll(model, solutions, started);
    }

    // A verdict no other setting can better: an optimum (within the gap asked for), or a proof
    // that the model has no solution or no finite optimum.
    private static boolean proves(Solution s) {
        return s != null && (s.status() == Status.OPTIMAL || s.status() == Status.INFEASIBLE
                || s.status() == Status.UNBOUNDED);
    }

    // No entry proved anything (limits, or an interrupt): the best incumbent over all, with the best
    // bound over all, as each entry's bound holds for the model.
    public static Solution bestOfAll(Model model, Solution[] solutions, int started) {
        boolean max = model.isMaximize();
        int best = -1;
        double bound = Double.NaN;
        for (int k = 0; k < solutions.length; k++) {
            Solution s = solutions[k];
            if (s == null) continue;
            if (s.isMip() && !Double.isNaN(s.bestBound()))
                bound = Double.isNaN(bound) ? s.bestBound()
                        : max ? Math.min(bound, s.bestBound()) : Math.max(bound, s.bestBound());
            boolean point = s.status() == Status.FEASIBLE;
            if (best < 0) {
                best = k;
            } else if (point) {
                Solution b = solutions[best];
                if (b.status() != Status.FEASIBLE || (max ? s.objective() > b.objective() : s.objective() < b.objective()))
                    best = k;
            }
        }
        Solution chosen = solutions[best];
        if (!chosen.isMip()) return labelled(chosen, best, started);
        double gap = chosen.status() == Status.FEASIBLE && !Double.isNaN(bound)
                ? Math.abs(chosen.objective() - bound) / (Math.abs(chosen.objective()) + Math.ulp(1.0))
                : Double.NaN;
        return labelled(ApiAccess.api().withBound().of(chosen, bound, gap, chosen.seconds()), best, started);
    }

    private static Solution labelled(Solution s, int entry, int count) {
        Map<String, Object> settings = new LinkedHashMap<>(s.settings());
        settings.put("raced", count);
        settings.put("winner", entry);
        return ApiAccess.api().withSettings().apply(s, settings);
    }

    private static void stopAll(List<Thread> threads) {
        for (Thread thread : threads) thread.interrupt();
    }

    private static void joinAll(List<Thread> threads) {
        for (Thread thread : threads)
            if (thread.getState() != Thread.State.NEW) Threads.joinUninterruptibly(thread);
    }
}
