// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.cli;

import java.io.PrintStream;
import java.util.Locale;

/**
 * A one-line progress indicator on standard error (models done of total, seconds elapsed), shown
 * only when the process runs at a terminal, and then for a run of several models or once a single
 * solve has taken more than two seconds. Lines written to the terminal meanwhile call
 * {@link #clear} first, holding this object's lock.
 */
final class Progress {

    private static final long QUIET_NANOS = 2_000_000_000L;
    private static final long TICK_MILLIS = 500;

    private final int total;
    private final PrintStream err;
    private final long start = System.nanoTime();
    private final Thread ticker;
    private int done;
    private int shownLength;
    private volatile boolean stopped;

    private Progress(int total, PrintStream err, boolean atTerminal) {
        this.total = total;
        this.err = err;
        if (atTerminal) {
            ticker = new Thread(this::tick, "kestrovan-progress");
            ticker.setDaemon(true);
            ticker.start();
        } else {
            ticker = null;
        }
    }

    static Progress start(int total, PrintStream err) {
        return new Progress(total, err, System.console() != null);
    }

    synchronized void done() {
        done++;
    }

    /** Removes the indicator from the terminal line, if it is shown. */
    synchronized void clear() {
        if (shownLength == 0) return;
        err.print("\r" + " ".repeat(shownLength) + "\r");
        err.flush();
        shownLength = 0;
    }

    void stop() {
        stopped = true;
        if (ticker != null) ticker.interrupt();
        clear();
    }

    private void tick() {
        while (!stopped) {
            try {
                Thread.sleep(TICK_MILLIS);
            } catch (InterruptedException e) {
                return;
            }
            synchronized (this) {
                long elapsed = System.nanoTime() - start;
                if (stopped || (total == 1 && elapsed < QUIET_NANOS)) continue;
                String line = String.format(Locale.ROOT, "kestrovan: %d of %d models solved, %.1f s", done, total,
                        elapsed / 1e9);
                err.print("\r" + line + " ".repeat(Math.max(0, shownLength - line.length())));
                err.flush();
                shownLength = Math.max(shownLength, line.length());
            }
        }
    }
}
