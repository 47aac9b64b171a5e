// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** Which fractional integer column branch and bound branches on ({@link Options#branching}). */
public enum Branching {
    /** The first fractional column ({@code glpsol --first}). */
    FIRST_FRACTIONAL("first"),
    /** The last fractional column ({@code glpsol --last}). */
    LAST_FRACTIONAL("last"),
    /** The most fractional column ({@code glpsol --mostf}). */
    MOST_FRACTIONAL("most-fractional"),
    /** Driebeck and Tomlin's heuristic: GLPK's default ({@code glpsol --drtom}). */
    DRIEBECK_TOMLIN("driebeck-tomlin"),
    /** The hybrid pseudocost heuristic ({@code glpsol --pcost}); it may be slow on large models. */
    PSEUDOCOST("pseudocost");

    private final String label;

    Branching(String label) {
        this.label = label;
    }

    /** {@return the name the command line and the JSON result give it, e.g. "driebeck-tomlin"} */
    public String label() {
        return label;
    }
}
