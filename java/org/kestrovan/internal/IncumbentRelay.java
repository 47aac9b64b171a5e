// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

/**
 * What the native solve calls for each new integer point of branch and bound, on the thread that
 * called the solve: it hands the point to the solver's target, which makes the caller's
 * incumbent of it. Whatever the target throws goes back through the native call as it is, which
 * stops the search and rethrows it to the caller of the solve.
 */
public final class IncumbentRelay {
    /** Takes each new integer point. */
    public interface Target {
        void accept(double objective, double[] x, double bestBound);
    }

    private final Target target;

    public IncumbentRelay(Target target) {
        this.target = target;
    }

    /** Called by the native side (solver_entry.cpp); x is a fresh array, the model's columns. */
    void deliver(double objective, double[] x, double bestBound) {
        target.accept(objective, x, bestBound);
    }
}
