// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.BufferedWriter;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import java.util.Random;
import java.util.concurrent.TimeUnit;

import org.kestrovan.Model;

/**
 * Reading speed of {@link Model#readMps}: generates a free-MPS file with 100,000 columns, 50,000
 * rows and 10^6 matrix entries (about 27 MB), reads it several times in this JVM and prints the
 * best and median rate in MB/s, then the wall time of {@code glpsol --freemps FILE --check} on the
 * same file when glpsol is installed.
 *
 * <p>Usage: java -cp kestrovan.jar:kestrovan_mps_bench.jar MpsReadBench [DIR] [RUNS]
 */
public final class MpsReadBench {

    private static final int COLUMNS = 100_000;
    private static final int ROWS = 50_000;
    private static final int PER_COLUMN = 10;

    public static void main(String[] args) throws IOException, InterruptedException {
        Path dir = args.length > 0 ? Path.of(args[0]) : Files.createTempDirectory("mps-bench");
        int runs = args.length > 1 ? Integer.parseInt(args[1]) : 7;
        Path file = dir.resolve("bench-100k.mps");
        generate(file);
        double megabytes = Files.size(file) / 1e6;
        System.out.printf(Locale.ROOT, "file: %s, %.1f MB, %d columns, %d rows, %d entries%n", file, megabytes,
                COLUMNS, ROWS, COLUMNS * PER_COLUMN);

        // CPU time of this thread beside the wall time: on a shared machine the wall time also
        // counts the time other processes had the cores.
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        double[] seconds = new double[runs];
        for (int r = 0; r < runs; r++) {
            long cpu = threads.getCurrentThreadCpuTime();
            long start = System.nanoTime();
            Model model = Model.readMps(file);
            seconds[r] = (System.nanoTime() - start) / 1e9;
            double cpuSeconds = (threads.getCurrentThreadCpuTime() - cpu) / 1e9;
            if (model.entryCount() != COLUMNS * PER_COLUMN) throw new IllegalStateException("wrong entry count");
            System.out.printf(Locale.ROOT, "  run %d: %.3f s, %.0f MB/s (reading thread's CPU %.3f s, %.0f MB/s)%n",
                    r + 1, seconds[r], megabytes / seconds[r], cpuSeconds, megabytes / cpuSeconds);
        }
        double first = seconds[0];
        java.util.Arrays.sort(seconds);
        System.out.printf(Locale.ROOT, "readMps: first run %.3f s (%.0f MB/s), best %.3f s (%.0f MB/s), median %.3f s"
                + " (%.0f MB/s); target 50 MB/s%n", first, megabytes / first, seconds[0], megabytes / seconds[0],
                seconds[runs / 2], megabytes / seconds[runs / 2]);

        Path glpsol = Path.of("/usr/bin/glpsol");
        if (Files.isExecutable(glpsol)) {
            long start = System.nanoTime();
            Process process = new ProcessBuilder(glpsol.toString(), "--freemps", file.toString(), "--check")
                    .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
            if (!process.waitFor(10, TimeUnit.MINUTES)) process.destroyForcibly();
            System.out.printf(Locale.ROOT, "glpsol --freemps --check: %.3f s (exit %d)%n",
                    (System.nanoTime() - start) / 1e9, process.exitValue());
        } else {
            System.out.println("glpsol --check: not run (glpsol is not installed; Debian package glpk-utils)");
        }
        if (args.length == 0) {
            Files.delete(file);
            Files.delete(dir);
        }
    }

    /** A random model with PER_COLUMN entries in each column, in rows drawn without repeats. */
    static void generate(Path file) throws IOException {
        Random random = new Random(20261212L);
        try (BufferedWriter out = Files.newBufferedWriter(file, StandardCharsets.US_ASCII)) {
            out.write("NAME BENCH\nROWS\n N COST\n");
            for (int i = 0; i < ROWS; i++) out.write(" " + "LGE".charAt(i % 3) + " R" + i + "\n");
            out.write("COLUMNS\n");
            int[] rows = new int[PER_COLUMN];
            for (int j = 0; j < COLUMNS; j++) {
                String column = " X" + j;
                out.write(column + " COST " + value(random) + "\n");
                for (int k = 0; k < PER_COLUMN; k++) {
                    int row;
                    boolean repeated;
                    do {
                        row = random.nextInt(ROWS);
                        repeated = false;
                        for (int q = 0; q < k; q++) repeated |= rows[q] == row;
                    } while (repeated);
                    rows[k] = row;
                }
                for (int k = 0; k < PER_COLUMN; k += 2)
                    out.write(column + " R" + rows[k] + " " + value(random) + " R" + rows[k + 1] + " "
                            + value(random) + "\n");
            }
            out.write("RHS\n");
            for (int i = 0; i < ROWS; i++) out.write(" RHS R" + i + " " + value(random) + "\n");
            out.write("BOUNDS\n");
            for (int j = 0; j < COLUMNS; j += 4) out.write(" UP BND X" + j + " " + (1 + random.nextInt(100)) + "\n");
            out.write("ENDATA\n");
        }
    }

    private static String value(Random random) {
        return String.format(Locale.ROOT, "%.6f", (random.nextDouble() - 0.3) * 100);
    }
}
