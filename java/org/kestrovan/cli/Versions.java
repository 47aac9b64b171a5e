// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import org.kestrovan.Solver;
import org.kestrovan.internal.Layout;

/** The line of {@code --version}: kestrovan's version, and GLPK's if the solver library loads. */
final class Versions {

    private Versions() {
    }

    static String line() {
        try {
            return "kestrovan " + Solver.version() + ", GLPK " + Solver.glpkVersion();
        } catch (LinkageError e) {
            return "kestrovan " + Layout.VERSION + ", GLPK unknown (the native library cannot be loaded: "
                    + e.getMessage() + ")";
        }
    }
}
