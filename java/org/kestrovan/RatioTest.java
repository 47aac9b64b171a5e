// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** How the simplex method picks the leaving variable ({@link Options#ratioTest}). */
public enum RatioTest {
    /** Harris' two-pass ratio test: GLPK's default ({@code glpsol --relax}). */
    HARRIS("harris"),
    /** The textbook ratio test ({@code glpsol --norelax}). */
    TEXTBOOK("textbook");

    private final String label;

    RatioTest(String label) {
        this.label = label;
    }

    /** {@return the name the command line and the JSON result give it, e.g. "harris"} */
    public String label() {
        return label;
    }
}
