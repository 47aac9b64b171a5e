// SPDX-License-Identifier: GPL-3.0-or-later
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.Arrays;

/**
 * The solver benchmark's model, generated from a seed exactly as bench/solver_bench_model.h
 * generates it, so the Java programs and the C++ floor solve the same LP: entries/10 columns in
 * [0, 1..10], half as many {@code <=} rows with right-hand sides 1 to 10, ten distinct rows per
 * column with values in [0.1, 1], positive costs but for ten columns.
 */
final class SolverBenchModel {
    static final int ENTRIES_PER_COLUMN = 10;
    static final int NEGATIVE_COLUMNS = 10;
    static final long SEED = 20261212L;

    final int ncols;
    final int nrows;
    final double[] colLower;
    final double[] colUpper;
    final double[] cost;
    final double[] rowLower;
    final double[] rowUpper;
    final int[] entryRow;
    final int[] entryCol;
    final double[] entryVal;

    SolverBenchModel(long entries) {
        ncols = (int) (entries / ENTRIES_PER_COLUMN);
        nrows = ncols / 2;
        int nnz = ncols * ENTRIES_PER_COLUMN;
        colLower = new double[ncols];
        colUpper = new double[ncols];
        cost = new double[ncols];
        entryRow = new int[nnz];
        entryCol = new int[nnz];
        entryVal = new double[nnz];
        SplitMix64 rng = new SplitMix64(SEED);
        int stride = Math.max(1, ncols / NEGATIVE_COLUMNS);
        int[] rows = new int[ENTRIES_PER_COLUMN];
        int k = 0;
        for (int j = 0; j < ncols; j++) {
            double magnitude = (1 + rng.below(1000)) / 1000.0;
            cost[j] = j % stride == 0 ? -magnitude : magnitude;
            colUpper[j] = 1 + rng.below(10);
            for (int t = 0; t < ENTRIES_PER_COLUMN; t++) {
                boolean repeated = true;
                while (repeated) {
                    rows[t] = rng.below(nrows);
                    repeated = false;
                    for (int s = 0; s < t; s++) repeated = repeated || rows[s] == rows[t];
                }
                entryRow[k] = rows[t];
                entryCol[k] = j;
                entryVal[k] = (100 + rng.below(901)) / 1000.0;
                k++;
            }
        }
        rowLower = new double[nrows];
        rowUpper = new double[nrows];
        for (int i = 0; i < nrows; i++) {
            rowLower[i] = Double.NEGATIVE_INFINITY;
            rowUpper[i] = 1 + rng.below(10);
        }
    }

    int entries() {
        return entryVal.length;
    }

    static void record(String file, String line) throws IOException {
        Files.writeString(Path.of(file), line + "\n", StandardCharsets.UTF_8, StandardOpenOption.CREATE,
                StandardOpenOption.APPEND);
    }

    static String join(long[] values) {
        StringBuilder text = new StringBuilder();
        for (long v : values) text.append(' ').append(v);
        return text.toString();
    }

    static long median(long[] values) {
        long[] sorted = values.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }
}
