// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/**
 * A kind of cutting plane that GLPK's branch and bound can add to the relaxation at each node
 * ({@link Options#cuts}); none is on by default, as in glpsol. Cuts shrink the tree a great deal
 * on some models (p0548: 68,585 nodes without, 7 with all four) and cost more than they save on
 * others: no choice is best everywhere, which is what {@link Solver#race} is for.
 */
public enum Cut {
    /** Gomory's mixed integer cuts ({@code glpsol --gomory}). */
    GOMORY("gomory"),
    /** Mixed integer rounding cuts ({@code glpsol --mir}). */
    MIR("mir"),
    /** Mixed cover cuts ({@code glpsol --cover}). */
    COVER("cover"),
    /** Clique cuts ({@code glpsol --clique}). */
    CLIQUE("clique");

    private final String label;

    Cut(String label) {
        this.label = label;
    }

    /** {@return the name the command line and the JSON result give it, e.g. "gomory"} */
    public String label() {
        return label;
    }
}
