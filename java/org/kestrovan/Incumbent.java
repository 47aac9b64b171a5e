// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.util.Arrays;

/**
 * A new integer point that branch and bound found, as {@link Options#onIncumbent} hands it over
 * while the solve runs: each one is strictly better than the one before (lower for a
 * minimisation, higher for a maximisation), and the last one is the solution's point.
 */
public final class Incumbent {
    private final double objective;
    private final double[] x;
    private final double bestBound;

    Incumbent(double objective, double[] x, double bestBound) {
        this.objective = objective;
        this.x = x;
        this.bestBound = bestBound;
    }

    /** {@return the point's objective value, objective constant included, as {@link Solution#objective()} has it} */
    public double objective() {
        return objective;
    }

    /** {@return the value of each column, in the model's column order (a copy)} */
    public double[] x() {
        return x.clone();
    }

    /**
     * {@return the value of one column}
     *
     * @param column the column's index
     */
    public double x(int column) {
        return x[column];
    }

    /**
     * {@return the best bound on the objective that the search had proved when the point was found
     * (the bound of its best open node); NaN where GLPK had none}
     */
    public double bestBound() {
        return bestBound;
    }

    @Override
    public String toString() {
        return "incumbent objective " + objective + " bound " + bestBound + " x " + Arrays.toString(x);
    }
}
