// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.Set;
import java.util.concurrent.CyclicBarrier;
import java.util.regex.Pattern;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;
import org.kestrovan.internal.LpArrays;

/**
 * Eight Java threads call at once, many calls each. The same calls made one by one first give
 * each call's text and prove its echo and its optimum. The concurrent run must then write exactly
 * those lines, each one whole, every echo as one unbroken block, one closing marker per call and
 * one notice per selector-2 call, the notice directly before its marker.
 */
class ConcurrentCallsTest {

    static final int THREADS = 8;

    /** One call of a workload: its arrays and its known optimum (NaN where none is checked). */
    record Call(LpArrays arrays, double optimum) {
        int selector() {
            return arrays.method[0] & 0xFFFF;
        }
    }

    /** The calls each thread makes, in order. */
    enum Workload {
        /**
         * The paper model scaled by a number of its own for every call, so each call has its own
         * echo and optimum; the calls take turns: simplex, interior point, the notice, nothing.
         */
        PAPER_MODELS(160) {
            @Override
            Call call(int thread, int call) {
                int scale = 1 + thread * callsPerThread + call;
                return new Call(LpCall.paperModel(call % 4, scale), LpCall.PAPER_OPTIMUM * scale);
            }
        },
        /**
         * Eight knapsack models of eight sizes with known optima, and selectors 0, 1, 2, -1 and
         * 65536, in a random order per thread.
         */
        KNAPSACKS(40) {
            @Override
            Call call(int thread, int call) {
                Random random = new Random(1000 + thread);
                int model = 0, selector = 0;
                for (int c = 0; c <= call; c++) {
                    model = random.nextInt(8);
                    selector = KNAPSACK_SELECTORS[random.nextInt(KNAPSACK_SELECTORS.length)];
                }
                return knapsack(model, selector);
            }
        },
        /**
         * Echoes of 3 to 110,000 matrix entries first, which span many 64 KiB pieces and, above
         * the threshold, are written beside GLPK's build; then many small calls that run GLPK's
         * methods, so that their reports overlap in time.
         */
        SIZED_ECHOES(3 + 120) {
            @Override
            Call call(int thread, int call) {
                return new Call(sizedModel(thread, call), Double.NaN);
            }
        };

        final int callsPerThread;

        Workload(int callsPerThread) {
            this.callsPerThread = callsPerThread;
        }

        abstract Call call(int thread, int call);

        int calls() {
            return THREADS * callsPerThread;
        }
    }

    static final int[] KNAPSACK_SELECTORS = {0, 1, 2, -1, 65536};

    /**
     * Model i: n = 2 + 6i columns x[j] in [0, 1 + j % 4] costing -(1 + (5j + i) % 9), one knapsack
     * row sum (1 + j % 3) x[j] &lt;= n + i, a column y costing 1 fixed by an equality row to i + 1,
     * a free row (right-hand side +inf) and 3i rows that the bounds already satisfy. The optimum is
     * the fractional knapsack's (best cost per weight first) plus i + 1.
     */
    static Call knapsack(int i, int selector) {
        int n = 2 + 6 * i, y = n, redundant = 3 * i, rows = 3 + redundant;
        double[] obj = new double[n + 1], lb = new double[n + 1], ub = new double[n + 1];
        double[] weight = new double[n];
        for (int j = 0; j < n; ++j) {
            obj[j] = -(1 + (5 * j + i) % 9);
            ub[j] = 1 + j % 4;
            weight[j] = 1 + j % 3;
        }
        obj[y] = 1;
        ub[y] = Double.POSITIVE_INFINITY;
        double[] rhs = new double[rows];
        byte[] type = new byte[rows];
        List<double[]> entries = new ArrayList<>();
        for (int j = 0; j < n; ++j) entries.add(new double[] {0, j, weight[j]});
        rhs[0] = n + i;
        type[0] = 1;
        entries.add(new double[] {1, y, 1});
        rhs[1] = i + 1;
        type[1] = 0;
        entries.add(new double[] {2, 0, 2});
        rhs[2] = Double.POSITIVE_INFINITY;
        type[2] = 5;
        for (int r = 0; r < redundant; ++r) {
            int a = r % n, b = (r + 1) % n;
            entries.add(new double[] {3 + r, a, 1});
            entries.add(new double[] {3 + r, b, 1});
            rhs[3 + r] = ub[a] + ub[b];
            type[3 + r] = -1;
        }
        int[] ai = new int[entries.size()], aj = new int[entries.size()];
        double[] amatrix = new double[entries.size()];
        for (int k = 0; k < entries.size(); ++k) {
            ai[k] = (int) entries.get(k)[0];
            aj[k] = (int) entries.get(k)[1];
            amatrix[k] = entries.get(k)[2];
        }

        Integer[] order = new Integer[n];
        for (int j = 0; j < n; ++j) order[j] = j;
        Arrays.sort(order, (p, q) -> Double.compare(obj[p] / weight[p], obj[q] / weight[q]));
        double capacity = rhs[0], optimum = i + 1;
        for (int j : order) {
            double x = Math.min(ub[j], capacity / weight[j]);
            optimum += obj[j] * x;
            capacity -= weight[j] * x;
        }
        return new Call(new LpArrays(new int[] {selector}, obj, ai, aj, amatrix, rhs, type, lb, ub), optimum);
    }

    static final int[] SIZED_ENTRIES = {3, 40, 700, 5000, 30000, 70000, 110000, 12};

    /**
     * A square grid of entries, positive costs, rows bounded above by positive values, so both
     * methods find x = 0 at once. OBJ0 differs from call to call, so each echo can be told apart.
     * The large ones only write the notice or nothing, to keep the run short.
     */
    static LpArrays sizedModel(int thread, int call) {
        int entries = call < 3 ? SIZED_ENTRIES[thread] : 4 + (call * 7 + thread) % 30;
        int selector = entries <= 5000 ? (thread + call) % 4 : call % 2 == 0 ? 3 : 2;
        int side = (int) Math.ceil(Math.sqrt(entries));
        double[] obj = new double[side], lb = new double[side], ub = new double[side];
        for (int j = 0; j < side; j++) {
            obj[j] = j == 0 ? thread * 1000 + call + 1 : 0.5 + (j % 8) / 8.0;
            ub[j] = j % 5 == 0 ? Double.POSITIVE_INFINITY : 1 + j % 50;
        }
        double[] rhs = new double[side];
        byte[] type = new byte[side];
        for (int i = 0; i < side; i++) {
            rhs[i] = 10 + i % 100 + call * 0.25;
            type[i] = (byte) (i % 3 == 0 ? -1 : 1 + i % 7);
        }
        int[] ai = new int[entries], aj = new int[entries];
        double[] amatrix = new double[entries];
        for (int k = 0; k < entries; k++) {
            ai[k] = k % side;
            aj[k] = k / side;
            amatrix[k] = thread + 1 + (k % 16) / 16.0;
        }
        return new LpArrays(new int[] {selector}, obj, ai, aj, amatrix, rhs, type, lb, ub);
    }

    /** Child JVM: a workload's calls, all threads at once ("concurrent") or one by one ("serial"). */
    public static final class Driver {
        public static void main(String[] args) throws Exception {
            Workload workload = Workload.valueOf(args[0]);
            if (args[1].equals("serial")) {
                for (int t = 0; t < THREADS; t++)
                    for (int c = 0; c < workload.callsPerThread; c++) LpCall.run(workload.call(t, c).arrays());
                return;
            }
            CyclicBarrier start = new CyclicBarrier(THREADS);
            List<Throwable> failures = new ArrayList<>();
            List<Thread> threads = new ArrayList<>();
            for (int t = 0; t < THREADS; t++) {
                List<LpArrays> calls = new ArrayList<>();
                for (int c = 0; c < workload.callsPerThread; c++) calls.add(workload.call(t, c).arrays());
                Thread worker = new Thread(() -> {
                    try {
                        start.await();
                        for (LpArrays call : calls) LpCall.run(call);
                    } catch (Throwable e) {
                        synchronized (failures) {
                            failures.add(e);
                        }
                    }
                });
                threads.add(worker);
                worker.start();
            }
            for (Thread worker : threads) worker.join();
            if (!failures.isEmpty()) {
                failures.get(0).printStackTrace();
                System.exit(2);
            }
        }
    }

    static ChildJvm.Result runDriver(Workload workload, String mode) {
        ChildJvm.Result result = ChildJvm.run(Driver.class, workload.name(), mode);
        assertEquals(0, result.exitCode, () -> mode + " run: exit " + result.exitCode + "\n" + result.stderr);
        assertEquals("", result.stderr, mode + " run: JNI warnings or errors");
        return result;
    }

    static final Pattern ECHO_LINE = Pattern.compile(
            "(OBJ|RHS|LB|UB|Type)\\d+: \\S+|Ai: -?\\d+   Aj: -?\\d+   Amatrix\\d+: \\S+");

    static Map<String, Integer> counts(List<String> lines) {
        Map<String, Integer> counts = new HashMap<>();
        for (String line : lines) counts.merge(line, 1, Integer::sum);
        return counts;
    }

    @ParameterizedTest
    @EnumSource(Workload.class)
    void eightThreadsWriteWholeLinesWholeEchoesAndEveryOptimum(Workload workload) {
        List<Call> calls = new ArrayList<>();
        for (int t = 0; t < THREADS; t++)
            for (int c = 0; c < workload.callsPerThread; c++) calls.add(workload.call(t, c));

        // One by one, each call's text is its echo, GLPK's lines, the notice if any, the marker.
        ChildJvm.Result serial = runDriver(workload, "serial");
        String[] texts = serial.stdout.split(Pattern.quote(LpCall.MARKER), -1);
        assertEquals(workload.calls() + 1, texts.length, "markers in the serial run");
        assertEquals("", texts[texts.length - 1], "text after the last marker of the serial run");
        Map<List<String>, Integer> echoes = new HashMap<>();
        int notices = 0;
        for (int n = 0; n < calls.size(); n++) {
            Call call = calls.get(n);
            List<String> echo = CallText.echoLines(call.arrays());
            echoes.merge(echo, 1, Integer::sum);
            String text = texts[n];
            String where = "serial call " + n + " (selector " + call.arrays().method[0] + "):\n" + text;
            String echoText = CallText.echo(call.arrays());
            assertTrue(text.startsWith(echoText + "Constructing initial basis...\n"), where);
            String report = text.substring(echoText.length());
            if (call.selector() == 2) {
                assertTrue(report.endsWith("\n" + LpCall.NOTICE), where);
                report = report.substring(0, report.length() - LpCall.NOTICE.length());
                notices++;
            }
            assertTrue(report.endsWith("\n"), where);
            double tolerance = Math.max(1, Math.abs(call.optimum()));
            if (call.selector() == 0) {
                if (!Double.isNaN(call.optimum()))
                    assertEquals(call.optimum(), LpCall.simplexOptimum(report), 1e-9 * tolerance, where);
            } else if (call.selector() == 1) {
                if (!Double.isNaN(call.optimum()))
                    assertEquals(call.optimum(), LpCall.interiorOptimum(report), 1e-6 * tolerance, where);
            } else {
                assertTrue(report.lines().noneMatch(l -> l.contains("OPTIMAL") || l.contains("Optimizer")), where);
            }
        }
        CallText.Lines expected = new CallText.Lines(serial.stdout);

        // All at once: the same lines, whole, however the calls interleave.
        ChildJvm.Result concurrent = runDriver(workload, "concurrent");
        CallText.Lines actual = new CallText.Lines(concurrent.stdout);
        assertEquals(workload.calls(), actual.markers, "one closing marker per call");
        assertEquals(notices, actual.notices, "one notice per selector-2 call");
        assertEquals(notices, LpCall.count(concurrent.stdout, LpCall.NOTICE + LpCall.MARKER),
                "every notice directly followed by its marker");
        assertEquals("", actual.trailing, "only markers and notices after the last line end");
        assertTrue(concurrent.stdout.endsWith(LpCall.MARKER), "the output ends with a marker");
        Map<String, Integer> expectedCounts = counts(expected.lines);
        Map<String, Integer> actualCounts = counts(actual.lines);
        if (!actualCounts.equals(expectedCounts)) {
            StringBuilder diff = new StringBuilder();
            Set<String> keys = new HashSet<>(expectedCounts.keySet());
            keys.addAll(actualCounts.keySet());
            for (String key : keys) {
                int e = expectedCounts.getOrDefault(key, 0), a = actualCounts.getOrDefault(key, 0);
                if (e != a && diff.length() < 4000)
                    diff.append("expected ").append(e).append(", got ").append(a).append(": ").append(key).append('\n');
            }
            fail("the concurrent run's lines differ from the same calls' one by one (a mixed line or a"
                    + " lost one):\n" + diff);
        }

        // Every echo is one unbroken block: each echo line starts a whole echo or lies inside one,
        // and each echo appears as often as calls write it.
        Map<String, List<List<String>>> echoesByFirstLine = new HashMap<>();
        for (List<String> echo : echoes.keySet())
            echoesByFirstLine.computeIfAbsent(echo.get(0), k -> new ArrayList<>()).add(echo);
        Map<List<String>, Integer> blocks = new HashMap<>();
        List<String> lines = actual.lines;
        for (int k = 0; k < lines.size();) {
            int at = k;
            List<String> block = echoesByFirstLine.getOrDefault(lines.get(k), List.of()).stream()
                    .filter(e -> at + e.size() <= lines.size() && lines.subList(at, at + e.size()).equals(e))
                    .findFirst()
                    .orElse(null);
            if (block == null) {
                if (ECHO_LINE.matcher(lines.get(k)).matches())
                    fail("echo broken up at output line " + k + ": " + lines.get(k));
                k++;
                continue;
            }
            blocks.merge(block, 1, Integer::sum);
            k += block.size();
        }
        for (Map.Entry<List<String>, Integer> echo : echoes.entrySet()) {
            int found = blocks.getOrDefault(echo.getKey(), 0);
            assertEquals(echo.getValue(), found, () -> "whole echoes starting " + echo.getKey().get(0));
        }
    }
}
