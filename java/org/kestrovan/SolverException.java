// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/**
 * GLPK stopped on one of its own fatal errors during a solve; the message is GLPK's. GLPK's state
 * on the thread was reset, so the next solve works.
 */
public final class SolverException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /** @param message GLPK's message */
    public SolverException(String message) {
        super(message);
    }
}
