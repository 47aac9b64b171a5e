// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** How the simplex method picks the entering variable ({@link Options#pricing}). */
public enum Pricing {
    /** Projected steepest edge: GLPK's default ({@code glpsol --steep}). */
    STEEPEST_EDGE("steepest-edge"),
    /** Textbook (Dantzig's) pricing ({@code glpsol --nosteep}). */
    TEXTBOOK("textbook");

    private final String label;

    Pricing(String label) {
        this.label = label;
    }

    /** {@return the name the command line and the JSON result give it, e.g. "steepest-edge"} */
    public String label() {
        return label;
    }
}
