// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan.internal;

/** What the library's own threads (a model's reading thread, a race's solves) end with. */
public final class Threads {

    private Threads() {
    }

    /**
     * Waits for the thread to end, whatever interrupts come meanwhile: the thread holds what the
     * caller hands back (a read's result, a solve), so the caller never leaves before it. An
     * interrupt that came is kept for the caller, set again once the thread has ended.
     *
     * @param thread a started thread
     */
    public static void joinUninterruptibly(Thread thread) {
        boolean interrupted = false;
        while (true) {
            try {
                thread.join();
                break;
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted) Thread.currentThread().interrupt();
    }

    /**
     * Throws what another thread threw, on the caller's thread: unchecked exceptions and errors as
     * they are, anything else inside an {@link IllegalStateException}.
     *
     * @param thrown what the other thread threw
     * @return never: declared so that callers can write {@code throw rethrow(t)}
     */
    public static RuntimeException rethrow(Throwable thrown) {
        if (thrown instanceof RuntimeException e) throw e;
        if (thrown instanceof Error e) throw e;
        throw new IllegalStateException(thrown);
    }
}
