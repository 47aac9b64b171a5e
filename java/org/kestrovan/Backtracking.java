// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** Which open node branch and bound goes on with after a node is done ({@link Options#backtracking}). */
public enum Backtracking {
    /** Depth first ({@code glpsol --dfs}). */
    DEPTH_FIRST("depth"),
    /** Breadth first ({@code glpsol --bfs}). */
    BREADTH_FIRST("breadth"),
    /** The node with the best local bound: GLPK's default ({@code glpsol --bestb}). */
    BEST_BOUND("best-bound"),
    /** The best projection heuristic ({@code glpsol --bestp}). */
    BEST_PROJECTION("best-projection");

    private final String label;

    Backtracking(String label) {
        this.label = label;
    }

    /** {@return the name the command line and the JSON result give it, e.g. "best-bound"} */
    public String label() {
        return label;
    }
}
