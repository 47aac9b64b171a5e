package org.kestrovan;

/** GLPK's methods for the linear programs (and for the LP relaxations of a model with integers). */
public enum Method {
    /** The primal simplex method. */
    SIMPLEX,
    /** The dual simplex method (GLPK falls back to the primal where the start is not dual feasible). */
    DUAL_SIMPLEX,
    /**
     * The interior-point method; it gives no basis, so a model with integer columns has its relaxation
     * solved by the primal simplex method instead.
     */
    INTERIOR
}
