// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.function.Consumer;

/**
 * What the native solve calls for each new integer point of branch and bound, on the thread that
 * called {@link Solver#solve}: it hands an {@link Incumbent} to the caller's consumer. Whatever
 * the consumer throws goes back through the native call as it is, which stops the search and
 * rethrows it to the caller of {@link Solver#solve}.
 */
final class IncumbentRelay {
    private final Consumer<Incumbent> consumer;

    IncumbentRelay(Consumer<Incumbent> consumer) {
        this.consumer = consumer;
    }

    /** Called by the native side (solver_entry.cpp); x is a fresh array, the model's columns. */
    void deliver(double objective, double[] x, double bestBound) {
        consumer.accept(new Incumbent(objective, x, bestBound));
    }
}
