// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** GLPK's methods for the linear programs (and for the LP relaxations of a model with integers). */
public enum Method {
    /** The primal simplex method. */
    SIMPLEX,
    /**
     * The dual simplex method. GLPK falls back to the primal where the dual fails; where the dual
     * method ends without a dual feasible basis (the model is then infeasible or unbounded, it does
     * not tell which), the primal simplex method goes on from its basis and decides, so the
     * verdict is the one {@link #SIMPLEX} reaches.
     */
    DUAL_SIMPLEX,
    /**
     * The interior-point method; it gives no basis, so a model with integer columns has its relaxation
     * solved by the primal simplex method instead. It tells an optimum from the rest only: where it
     * finds none the status is {@link Status#UNDEFINED} (use a simplex method to tell an infeasible
     * from an unbounded model). It solves the model as given, unscaled, whatever
     * {@link Options#scale} says: the run of {@code glpsol --interior --noscale}. Plain
     * {@code glpsol --interior} scales the model first and can end elsewhere: on CoinUtils' brandy
     * this method converges to the optimum where glpsol's scaled run ends without one.
     */
    INTERIOR
}
