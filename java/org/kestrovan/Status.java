// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/**
 * What a solve found. {@link #OPTIMAL} and {@link #FEASIBLE} come with a point (the objective and
 * the values in {@link Solution}), checked against the model before it is handed back; every
 * other status comes with none, and its values are NaN.
 * This holds for LPs and models with integer columns alike, with every method.
 */
public enum Status {
    /**
     * An optimal solution (for a model with integers: optimal within the MIP gap set in the
     * options, so {@link Solution#gap()} is at most that gap). Values and, for an LP, duals.
     */
    OPTIMAL,
    /**
     * A limit (time, iterations, an interrupt) stopped the solve at a feasible point not proven
     * optimal: the best integer point found, or for an LP the simplex method's current point where
     * it is primal feasible. Values, but no duals. With the presolver on, an LP stopped by a limit
     * has no point to give (see {@link Options#presolve(boolean)}) and ends {@link #NO_SOLUTION}.
     */
    FEASIBLE,
    /** The model has no feasible point (for integer models: no integer point). No values. */
    INFEASIBLE,
    /** The objective can improve without bound. No values. */
    UNBOUNDED,
    /** A limit stopped the solve before it had a feasible point to give. No values. */
    NO_SOLUTION,
    /**
     * GLPK ended without a verdict: numerical trouble, or the interior-point method, which tells an
     * optimum from the rest only; or the point GLPK found breaks the model (a bound, a row or
     * integrality, beyond GLPK's own tolerances) even when found again without the presolver, and
     * is not handed back (the log says which row or column). No values.
     */
    UNDEFINED
}
