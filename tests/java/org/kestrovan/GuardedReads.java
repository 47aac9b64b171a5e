// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import java.util.zip.CRC32;

import org.kestrovan.cli.CallArrays;
import org.kestrovan.formats.MpsReader;

/**
 * Reads MPS inputs one after the other on a daemon thread while the calling thread watches the
 * clock: every read must end in a model (which the command line's default mode then turns into
 * its arrays) or in an MpsFormatException with a short, printable message. A read still running
 * after the deadline is a hang; any other exception or error is a crash. The input of each is
 * written to a folder, to be kept as a fixture.
 */
final class GuardedReads {

    /** One input: its bytes, the name messages give it and the format it is read in. */
    record Input(String name, byte[] bytes, ModelFormat format) {
    }

    /** What went wrong, and the file the input was written to. */
    record Failure(String what, Path file) {
        @Override
        public String toString() {
            return what + " (input kept in " + file + ")";
        }
    }

    private final long deadlineNanos;
    private final Path foundDir;
    private final List<Failure> failures = new ArrayList<>();
    private volatile Input current;
    private volatile long startedAt;
    private volatile long reads;

    GuardedReads(long deadlineMillis, Path foundDir) {
        this.deadlineNanos = deadlineMillis * 1_000_000L;
        this.foundDir = foundDir;
    }

    long reads() {
        return reads;
    }

    /**
     * Reads every input the iterator gives (it may decide lazily when to stop) and returns the
     * failures. Stops at the first hang, since the hung thread cannot be taken back.
     */
    List<Failure> run(Iterator<Input> inputs) throws Exception {
        Thread worker = new Thread(() -> {
            while (inputs.hasNext()) {
                Input input = inputs.next();
                startedAt = System.nanoTime();
                current = input;
                String crash = readOnce(input);
                current = null;
                if (crash != null) keep("crash", crash, input);
                reads++;
            }
        }, "guarded-mps-reads");
        worker.setDaemon(true);
        worker.start();
        while (worker.isAlive()) {
            worker.join(50);
            Input running = current;
            if (running != null && System.nanoTime() - startedAt > deadlineNanos && running == current) {
                keep("hang", "still reading after " + deadlineNanos / 1_000_000 + " ms (" + running.format() + ")",
                        running);
                break;
            }
        }
        synchronized (failures) {
            return new ArrayList<>(failures);
        }
    }

    /** Null when the read ended as it should, else what happened. */
    static String readOnce(Input input) {
        try {
            Model model = MpsReader.read(new ByteArrayInputStream(input.bytes()), input.name(), input.format());
            if (CallArrays.refusal(model) == null) CallArrays.from(model, 0, new ArrayList<>());
            return null;
        } catch (MpsFormatException e) {
            String message = e.getMessage();
            if (message == null || !message.startsWith(input.name()) || message.length() > 400)
                return "refusal without a short message naming the file: " + message + " (" + input.format() + ")";
            for (int k = 0; k < message.length(); k++)
                if (message.charAt(k) < 0x20 || message.charAt(k) == 0x7f)
                    return "control character in the message: " + message + " (" + input.format() + ")";
            return null;
        } catch (Throwable t) {
            return t + " at " + (t.getStackTrace().length > 0 ? t.getStackTrace()[0] : "?") + " (" + input.format() + ")";
        }
    }

    private void keep(String kind, String what, Input input) {
        CRC32 crc = new CRC32();
        crc.update(input.bytes());
        Path file = foundDir.resolve(String.format("%s-%08x.mps", kind, crc.getValue()));
        try {
            Files.createDirectories(foundDir);
            Files.write(file, input.bytes());
        } catch (IOException e) {
            what += "; it could not be written: " + e.getMessage();
        }
        synchronized (failures) {
            failures.add(new Failure(input.name() + ": " + what, file));
        }
    }
}
