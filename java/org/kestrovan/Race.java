// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;

/**
 * {@link Solver#race}: one solve per setting, each on a thread of its own (and so on a GLPK
 * environment of its own, freed when its solve returns), the first proof taken and the others
 * interrupted, which stops a search at GLPK's next callback. Every thread is joined before the race
 * returns or throws, so none is left running. A setting under which GLPK itself fails drops out of
 * the race; any other exception stops it.
 */
final class Race {

    private Race() {
    }

    /** What one entry's thread ended with: its solution or what it threw. */
    private record Finish(int entry, Solution solution, Throwable thrown) {
    }

    static Solution run(Model model, List<Options> entries) {
        int count = entries.size();
        BlockingQueue<Finish> finished = new ArrayBlockingQueue<>(count);
        List<Thread> threads = new ArrayList<>(count);
        for (int k = 0; k < count; k++) {
            int entry = k;
            Options options = entries.get(k);
            Thread thread = new Thread(() -> {
                Finish finish;
                try {
                    finish = new Finish(entry, Solver.solve(model, options), null);
                } catch (Throwable e) {
                    finish = new Finish(entry, null, e);
                }
                finished.add(finish);
            }, "kestrovan-race-" + k);
            thread.setDaemon(true);
            threads.add(thread);
        }
        Solution[] solutions = new Solution[count];
        Throwable thrown = null;
        SolverException glpkFailure = null;
        int failed = 0;
        Finish proof = null;
        boolean interrupted = false;
        try {
            for (Thread thread : threads) thread.start();
            for (int done = 0; done < count; done++) {
                Finish finish;
                try {
                    finish = finished.take();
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
        if (thrown instanceof RuntimeException e) throw e;
        if (thrown instanceof Error e) throw e;
        if (thrown != null) throw new IllegalStateException(thrown);
        if (proof != null) return labelled(proof.solution, proof.entry, count);
        if (failed == count) throw glpkFailure;
        return bestOfAll(model, solutions);
    }

    // A verdict no other setting can better: an optimum (within the gap asked for), or a proof
    // that the model has no solution or no finite optimum.
    private static boolean proves(Solution s) {
        return s != null && (s.status() == Status.OPTIMAL || s.status() == Status.INFEASIBLE
                || s.status() == Status.UNBOUNDED);
    }

    // No entry proved anything (limits, or an interrupt): the best incumbent over all, with the best
    // bound over all, as each entry's bound holds for the model.
    static Solution bestOfAll(Model model, Solution[] solutions) {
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
        if (!chosen.isMip()) return labelled(chosen, best, solutions.length);
        double gap = chosen.status() == Status.FEASIBLE && !Double.isNaN(bound)
                ? Math.abs(chosen.objective() - bound) / (Math.abs(chosen.objective()) + Math.ulp(1.0))
                : Double.NaN;
        return labelled(chosen.withBound(bound, gap, chosen.seconds()), best, solutions.length);
    }

    private static Solution labelled(Solution s, int entry, int count) {
        Map<String, Object> settings = new LinkedHashMap<>(s.settings());
        settings.put("raced", count);
        settings.put("winner", entry);
        return s.withSettings(settings);
    }

    private static void stopAll(List<Thread> threads) {
        for (Thread thread : threads) thread.interrupt();
    }

    private static void joinAll(List<Thread> threads) {
        boolean interrupted = false;
        for (Thread thread : threads) {
            while (thread.getState() != Thread.State.NEW) {
                try {
                    thread.join();
                    break;
                } catch (InterruptedException e) {
                    interrupted = true;
                }
            }
        }
        if (interrupted) Thread.currentThread().interrupt();
    }
}
