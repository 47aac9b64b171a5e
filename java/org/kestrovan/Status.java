// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** What a solve found. */
public enum Status {
    /** An optimal solution (for a model with integers: optimal within the MIP gap set in the options). */
    OPTIMAL,
    /** A limit stopped the solve with a feasible point, not proven optimal. */
    FEASIBLE,
    /** The model has no feasible point. */
    INFEASIBLE,
    /** The objective can improve without bound. */
    UNBOUNDED,
    /** A limit stopped the solve before it found a feasible point. */
    NO_SOLUTION,
    /** GLPK could not decide (numerical trouble, or a method that ended without a verdict). */
    UNDEFINED
}
