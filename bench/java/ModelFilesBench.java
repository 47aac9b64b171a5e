// SPDX-License-Identifier: GPL-3.0-or-later

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.TimeUnit;

import org.kestrovan.Model;

/**
 * Reading speed of GLPK's readers through kestrovan ({@link Model#readLp},
 * {@link Model#readMathProg}) against {@code glpsol --check} on the same file: the generated model
 * of {@link MpsReadBench} (10^6 entries) written as LP, and GLPK's slowest examples to read. Each is
 * read RUNS times in this JVM and by RUNS glpsol processes; the best and median times are printed
 * with their ratio (kestrovan's best over glpsol's best). Also prints how long writeLp and writeMps
 * take on the generated model.
 *
 * <p>Usage: java -cp kestrovan.jar:kestrovan_mps_bench.jar ModelFilesBench [RUNS] [FILE.lp|FILE.mod...]
 */
public final class ModelFilesBench {
    private static final Path EXAMPLES = Path.of("/usr/share/doc/glpk-utils/examples");

    public static void main(String[] args) throws IOException, InterruptedException {
        int runs = args.length > 0 ? Integer.parseInt(args[0]) : 5;
        List<Path> files = new ArrayList<>();
        for (int k = 1; k < args.length; k++) files.add(Path.of(args[k]));
        Path dir = Files.createTempDirectory("model-files-bench");
        try {
            if (files.isEmpty()) {
                Path mps = dir.resolve("bench-100k.mps");
                MpsReadBench.generate(mps);
                Model model = Model.readMps(mps);
                Path lp = dir.resolve("bench-100k.lp");
                long start = System.nanoTime();
                model.writeLp(lp);
                double writeLp = (System.nanoTime() - start) / 1e9;
                start = System.nanoTime();
                model.writeMps(dir.resolve("written.mps"));
                double writeMps = (System.nanoTime() - start) / 1e9;
                System.out.printf(Locale.ROOT, "generated: %d columns, %d rows, %d entries; writeLp %.3f s (%.1f MB),"
                        + " writeMps %.3f s%n", model.columnCount(), model.rowCount(), model.entryCount(), writeLp,
                        Files.size(lp) / 1e6, writeMps);
                files.add(lp);
                for (String example : new String[] {"numbrix.mod", "tas.mod", "tiling.mod", "wolfra6d.lp"})
                    files.add(EXAMPLES.resolve(example));
            }
            for (Path file : files) compare(file, runs);
        } finally {
            try (var entries = Files.list(dir)) {
                for (Path entry : entries.toList()) Files.delete(entry);
            }
            Files.delete(dir);
        }
    }

    private static void compare(Path file, int runs) throws IOException, InterruptedException {
        boolean lp = file.toString().endsWith(".lp");
        double[] ours = new double[runs];
        double[] theirs = new double[runs];
        int entries = 0;
        for (int r = 0; r < runs; r++) {
            long start = System.nanoTime();
            Model model = lp ? Model.readLp(file) : Model.readMathProg(file, null, null);
            ours[r] = (System.nanoTime() - start) / 1e9;
            entries = model.entryCount();
            start = System.nanoTime();
            Process process = new ProcessBuilder("glpsol", lp ? "--lp" : "--model", file.toString(), "--check")
                    .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
            if (!process.waitFor(10, TimeUnit.MINUTES)) process.destroyForcibly();
            theirs[r] = (System.nanoTime() - start) / 1e9;
        }
        double firstOurs = ours[0];
        Arrays.sort(ours);
        Arrays.sort(theirs);
        System.out.printf(Locale.ROOT, "%s (%d entries): kestrovan best %.3f s, median %.3f s (first %.3f s);"
                + " glpsol --check best %.3f s, median %.3f s; ratio of bests %.2f%n", file.getFileName(), entries,
                ours[0], ours[runs / 2], firstOurs, theirs[0], theirs[runs / 2], ours[0] / theirs[0]);
    }
}
