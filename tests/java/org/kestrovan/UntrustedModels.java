// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** Models from strangers that the API's and the command line's tests both read. */
public final class UntrustedModels {
    private UntrustedModels() {
    }

    /** A parameter nested in depth parentheses. */
    public static String nested(int depth) {
        return "param p := " + "(".repeat(depth) + "1" + ")".repeat(depth) + ";\nvar x >= p;\nminimize z: x;\nend;\n";
    }

    /** A parameter defined by a recursion depth steps deep. */
    public static String recursive(int depth) {
        return "param f{i in 1.." + depth + "} := if i = 1 then 1 else f[i-1] + 1;\nvar x >= f[" + depth
                + "];\nminimize z: x;\nend;\n";
    }
}
