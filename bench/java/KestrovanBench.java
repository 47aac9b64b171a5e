// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.FileWriter;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

import org.kestrovan.internal.LpArrays;

/**
 * Times kestrovan.runGLPK with selector 3 (build and basis, no method). Run it with standard output
 * sent to /dev/null: the call's own text goes there, the figures go to the result file.
 *
 * <pre>
 * KestrovanBench calls ENTRIES WARMUP REPS RESULTS   time of each call on the generated model (ns),
 *                                                    and the minor page faults of the timed calls
 * KestrovanBench small WARMUP REPS RESULTS           median time of one call on the tiny model (ns),
 *                                                    and its page faults
 * KestrovanBench memory ENTRIES RESULTS              resident memory a first call adds at its peak
 * </pre>
 */
public final class KestrovanBench {
    private KestrovanBench() {
    }

    public static void main(String[] args) throws IOException {
        switch (args[0]) {
            case "calls" -> {
                BenchModel model = BenchModel.generate(Long.parseLong(args[1]));
                int reps = Integer.parseInt(args[3]);
                long[] faults = new long[1];
                long[] times = timeCalls(model, Integer.parseInt(args[2]), reps, faults);
                record(args[4], "kestrovan " + model.entries() + " " + Long.toHexString(model.fingerprint()) + " "
                        + BenchModel.join(times));
                record(args[4], "faults-kestrovan " + model.entries() + " " + (double) faults[0] / reps);
            }
            case "small" -> {
                int reps = Integer.parseInt(args[2]);
                long[] faults = new long[1];
                long[] times = timeCalls(BenchModel.tiny(), Integer.parseInt(args[1]), reps, faults);
                record(args[3], "small " + BenchModel.median(times));
                record(args[3], "faults-small 0 " + (double) faults[0] / reps);
            }
            case "memory" -> {
                BenchModel model = BenchModel.generate(Long.parseLong(args[1]));
                long peak = peakOfFirstCall(model);
                long workingCopy = 24L * (model.arrays.obj.length + 1) + 16L * (model.entries() + 1)
                        + 10L * (model.arrays.rhs.length + 1);
                record(args[2], "memory " + model.entries() + " " + peak + " " + workingCopy);
            }
            default -> throw new IllegalArgumentException("unknown mode " + args[0]);
        }
    }

    private static void call(BenchModel m) {
        LpArrays a = m.arrays;
        kestrovan.runGLPK(a.method, a.obj, a.ai, a.aj, a.amatrix, a.rhs, a.type, a.lb, a.ub);
    }

    /** Times each call after the warm-up; faults[0] gets the minor page faults of all timed calls. */
    private static long[] timeCalls(BenchModel model, int warmup, int reps, long[] faults) throws IOException {
        for (int r = 0; r < warmup; r++) call(model);
        long[] times = new long[reps];
        long faultsBefore = PageFaults.minor();
        for (int r = 0; r < reps; r++) {
            long start = System.nanoTime();
            call(model);
            times[r] = System.nanoTime() - start;
        }
        faults[0] = PageFaults.minor() - faultsBefore;
        return times;
    }


    /**
     * Resets the process's peak resident size to its current size, makes one call and reads the new
     * peak: what the call added at its fullest. A first call, so no freed memory of an earlier call
     * is reused.
     */
    private static long peakOfFirstCall(BenchModel model) throws IOException {
        statusField("VmRSS");  // loads the classes the readings below need
        Files.writeString(Path.of("/proc/self/clear_refs"), "5");
        long before = statusField("VmRSS");
        call(model);
        return statusField("VmHWM") - before;
    }

    /** A field of /proc/self/status, in bytes. */
    private static long statusField(String name) throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status"), StandardCharsets.US_ASCII)) {
            if (line.startsWith(name + ":")) {
                String[] parts = line.substring(name.length() + 1).trim().split("\\s+");
                return Long.parseLong(parts[0]) * 1024;
            }
        }
        throw new IOException(name + " missing from /proc/self/status");
    }

    static void record(String file, String line) throws IOException {
        try (FileWriter out = new FileWriter(file, StandardCharsets.US_ASCII, true)) {
            out.write(line + "\n");
        }
    }
}
