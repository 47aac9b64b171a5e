// SPDX-License-Identifier: GPL-3.0-or-later
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.Set;
import java.util.concurrent.atomic.AtomicLong;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.kestrovan.LpArrays;

/**
 * Thousands of calls with random arrays, valid and broken in every way a caller can break them,
 * from several threads of one child JVM run with -Xcheck:jni. Every call must either complete or
 * throw one of the documented exceptions, and the one its input calls for; no call may change the
 * caller's arrays; the JVM must exit normally without a JNI warning; and every completed call must
 * have written its closing marker.
 */
class RandomCallsTest {

    /** What a generated call must lead to. */
    enum Expect {
        COMPLETES_OR_GLPK_ERROR, NULL_POINTER, ILLEGAL_ARGUMENT
    }

    /** The nine arguments of one call, any of them possibly null, and what the call must lead to. */
    static final class Args {
        LpArrays arrays;
        Expect expect = Expect.COMPLETES_OR_GLPK_ERROR;
        String mutation = "valid";

        /** Replaces the array named (see LpCall.NAMES). */
        void replace(String name, Object array) {
            arrays = LpCall.with(arrays, name, array);
        }
    }

    static final int[] SELECTORS = {0, 1, 2, 3, 65535, 65536, 65537, 65538, -1, Integer.MIN_VALUE, 7};
    static final byte[] TYPES = {0, 1, -1, 5, 127, -128};

    /** A small random linear program, then at most one way of breaking it. */
    static Args generate(Random r) {
        int n = r.nextInt(7);
        int m = r.nextInt(6);
        int selector = r.nextInt(4) == 0 ? r.nextInt() : SELECTORS[r.nextInt(SELECTORS.length)];
        int[] method = new int[1 + r.nextInt(3)];
        method[0] = selector;
        double[] obj = new double[n], lb = new double[n], ub = new double[n];
        for (int j = 0; j < n; ++j) {
            obj[j] = r.nextInt(21) - 10 + (r.nextBoolean() ? 0 : r.nextDouble());
            switch (r.nextInt(5)) {
                case 0 -> { lb[j] = Double.NEGATIVE_INFINITY; ub[j] = Double.POSITIVE_INFINITY; }
                case 1 -> { lb[j] = -r.nextInt(5); ub[j] = Double.POSITIVE_INFINITY; }
                case 2 -> { lb[j] = Double.NEGATIVE_INFINITY; ub[j] = r.nextInt(5); }
                case 3 -> { lb[j] = r.nextInt(3); ub[j] = lb[j]; }
                default -> { lb[j] = r.nextInt(3); ub[j] = lb[j] + 1 + r.nextInt(10); }
            }
        }
        double[] rhs = new double[m];
        byte[] type = new byte[m];
        for (int i = 0; i < m; ++i) {
            type[i] = TYPES[r.nextInt(TYPES.length)];
            rhs[i] = type[i] != 0 && r.nextInt(8) == 0 ? Double.POSITIVE_INFINITY : r.nextInt(30) - 5;
        }
        List<int[]> positions = new ArrayList<>();
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                if (r.nextInt(3) != 0) positions.add(new int[] {i, j});
        java.util.Collections.shuffle(positions, r);
        int nnz = positions.size();
        int[] ai = new int[nnz], aj = new int[nnz];
        double[] amatrix = new double[nnz];
        for (int k = 0; k < nnz; ++k) {
            ai[k] = positions.get(k)[0];
            aj[k] = positions.get(k)[1];
            amatrix[k] = r.nextInt(2) == 0 ? r.nextInt(11) - 5 : r.nextGaussian() * 4;
        }
        Args a = new Args();
        a.arrays = new LpArrays(method, obj, ai, aj, amatrix, rhs, type, lb, ub);
        if (r.nextInt(4) == 0) lengthen(a, r);
        if (r.nextInt(5) < 3) breakIt(a, r);
        return a;
    }

    /** Extra elements past the counts, holding values that would be refused if they were read. */
    static void lengthen(Args a, Random r) {
        int extra = 1 + r.nextInt(3);
        a.replace("aj", java.util.Arrays.copyOf(a.arrays.aj, a.arrays.aj.length + extra));
        a.arrays.aj[a.arrays.aj.length - 1] = -7;
        a.replace("amatrix", java.util.Arrays.copyOf(a.arrays.amatrix, a.arrays.amatrix.length + extra));
        a.arrays.amatrix[a.arrays.amatrix.length - 1] = Double.NaN;
        a.replace("type", java.util.Arrays.copyOf(a.arrays.type, a.arrays.type.length + extra));
        a.replace("lb", java.util.Arrays.copyOf(a.arrays.lb, a.arrays.lb.length + extra));
        a.arrays.lb[a.arrays.lb.length - 1] = Double.POSITIVE_INFINITY;
        a.replace("ub", java.util.Arrays.copyOf(a.arrays.ub, a.arrays.ub.length + extra));
        a.arrays.ub[a.arrays.ub.length - 1] = Double.NaN;
    }

    static void breakIt(Args a, Random r) {
        int n = a.arrays.obj.length, m = a.arrays.rhs.length, nnz = a.arrays.ai.length;
        switch (r.nextInt(10)) {
            case 0 -> {
                int k = r.nextInt(9);
                a.replace(LpCall.NAMES.get(k), null);
                a.mutation = "null argument " + k;
                a.expect = Expect.NULL_POINTER;
            }
            case 1 -> {
                a.replace("method", new int[0]);
                a.mutation = "empty method";
                a.expect = Expect.ILLEGAL_ARGUMENT;
            }
            case 2 -> shorten(a, r);
            case 3 -> {
                if (nnz == 0) return;
                int k = r.nextInt(nnz);
                boolean row = r.nextBoolean();
                int count = row ? m : n;
                int[] bad = {-1, -2, Integer.MIN_VALUE, Integer.MAX_VALUE, count, count + 3, 65535};
                (row ? a.arrays.ai : a.arrays.aj)[k] = bad[r.nextInt(bad.length)];
                a.mutation = "index out of range";
                a.expect = Expect.ILLEGAL_ARGUMENT;
            }
            case 4 -> {
                if (nnz < 2) return;
                int from = r.nextInt(nnz), to = (from + 1 + r.nextInt(nnz - 1)) % nnz;
                a.arrays.ai[to] = a.arrays.ai[from];
                a.arrays.aj[to] = a.arrays.aj[from];
                a.arrays.amatrix[to] = r.nextBoolean() ? 0.0 : a.arrays.amatrix[to];
                a.mutation = "repeated position";
                a.expect = Expect.ILLEGAL_ARGUMENT;
            }
            case 5 -> {
                double[][] withCounts = {a.arrays.obj, a.arrays.amatrix, a.arrays.rhs, a.arrays.lb, a.arrays.ub};
                int[] counts = {n, nnz, m, n, n};
                int which = r.nextInt(withCounts.length);
                if (counts[which] == 0) return;
                withCounts[which][r.nextInt(counts[which])] = r.nextBoolean() ? Double.NaN : -Double.NaN;
                a.mutation = "NaN";
                a.expect = Expect.ILLEGAL_ARGUMENT;
            }
            case 6 -> {
                int which = r.nextInt(4);
                if (which == 0 && n > 0) a.arrays.obj[r.nextInt(n)] = Double.NEGATIVE_INFINITY;
                else if (which == 1 && nnz > 0) a.arrays.amatrix[r.nextInt(nnz)] = Double.POSITIVE_INFINITY;
                else if (which == 2 && n > 0) a.arrays.lb[r.nextInt(n)] = Double.POSITIVE_INFINITY;
                else if (which == 3 && n > 0) a.arrays.ub[r.nextInt(n)] = Double.NEGATIVE_INFINITY;
                else return;
                a.mutation = "infinity where none may be";
                a.expect = Expect.ILLEGAL_ARGUMENT;
            }
            case 7 -> {
                if (m == 0) return;
                int i = r.nextInt(m);
                a.arrays.type[i] = 0;
                a.arrays.rhs[i] = r.nextBoolean() ? Double.POSITIVE_INFINITY : Double.NEGATIVE_INFINITY;
                a.mutation = "equality row with infinite right-hand side";
                a.expect = Expect.ILLEGAL_ARGUMENT;
            }
            case 8 -> {
                // GLPK's interior-point presolver stops on an assertion for a row fixed at
                // -Double.MAX_VALUE: the path of a fatal GLPK error.
                if (m == 0) return;
                a.arrays.method[0] = r.nextBoolean() ? 1 : 65537;
                int i = r.nextInt(m);
                a.arrays.type[i] = 0;
                a.arrays.rhs[i] = -Double.MAX_VALUE;
                a.mutation = "row fixed at -Double.MAX_VALUE, interior point";
            }
            default -> {
                a.replace("obj", new double[0]);
                a.replace("ai", new int[0]);
                a.replace("rhs", new double[0]);
                a.mutation = "no rows, columns or entries";
            }
        }
    }

    static void shorten(Args a, Random r) {
        int n = a.arrays.obj.length, m = a.arrays.rhs.length, nnz = a.arrays.ai.length;
        int which = r.nextInt(5);
        if (which == 0 && nnz > 0) a.replace("aj", java.util.Arrays.copyOf(a.arrays.aj, r.nextInt(nnz)));
        else if (which == 1 && nnz > 0) a.replace("amatrix", java.util.Arrays.copyOf(a.arrays.amatrix, r.nextInt(nnz)));
        else if (which == 2 && m > 0) a.replace("type", java.util.Arrays.copyOf(a.arrays.type, r.nextInt(m)));
        else if (which == 3 && n > 0) a.replace("lb", java.util.Arrays.copyOf(a.arrays.lb, r.nextInt(n)));
        else if (which == 4 && n > 0) a.replace("ub", java.util.Arrays.copyOf(a.arrays.ub, r.nextInt(n)));
        else return;
        a.mutation = "array shorter than its count";
        a.expect = Expect.ILLEGAL_ARGUMENT;
    }

    /**
     * Child JVM: THREADS threads make CALLS calls each, seeded from SEED, and the counts go to
     * REPORT as key=value lines. Any breach goes to standard error and the exit code is 1.
     */
    public static final class Driver {
        public static void main(String[] args) throws Exception {
            int threads = Integer.parseInt(args[0]);
            int calls = Integer.parseInt(args[1]);
            long seed = Long.parseLong(args[2]);
            Path report = Path.of(args[3]);
            Map<String, AtomicLong> counts = new HashMap<>();
            for (String key : new String[] {"completed", "npe", "iae", "glpk"})
                counts.put(key, new AtomicLong());
            List<String> breaches = java.util.Collections.synchronizedList(new ArrayList<>());
            List<Thread> workers = new ArrayList<>();
            for (int t = 0; t < threads; ++t) {
                Random random = new Random(seed * 1000 + t);
                Thread worker = new Thread(() -> {
                    for (int c = 0; c < calls && breaches.size() < 20; ++c) {
                        String breach = oneCall(generate(random), counts);
                        if (breach != null) breaches.add(breach);
                    }
                });
                workers.add(worker);
                worker.start();
            }
            for (Thread worker : workers)
                worker.join();
            StringBuilder text = new StringBuilder();
            for (var e : counts.entrySet())
                text.append(e.getKey()).append('=').append(e.getValue().get()).append('\n');
            Files.writeString(report, text, StandardCharsets.UTF_8);
            if (!breaches.isEmpty()) {
                breaches.forEach(System.err::println);
                System.exit(1);
            }
        }

        static String oneCall(Args a, Map<String, AtomicLong> counts) {
            LpArrays before = LpCall.copy(a.arrays);
            String outcome;
            Throwable thrown = null;
            try {
                LpCall.run(a.arrays);
                outcome = "completed";
            } catch (NullPointerException e) {
                outcome = "npe";
                thrown = e;
            } catch (IllegalArgumentException e) {
                outcome = "iae";
                thrown = e;
            } catch (kestrovan.GlpkException e) {
                outcome = "glpk";
                thrown = e;
            } catch (Throwable e) {
                return a.mutation + ": unexpected " + e;
            }
            counts.get(outcome).incrementAndGet();
            List<String> changed = LpCall.differences(a.arrays, before);
            if (!changed.isEmpty()) return a.mutation + ": the call changed " + changed;
            int[] method = a.arrays.method;
            int low16 = method != null && method.length > 0 ? method[0] & 0xFFFF : -1;
            boolean allowed = switch (a.expect) {
                case NULL_POINTER -> outcome.equals("npe");
                case ILLEGAL_ARGUMENT -> outcome.equals("iae");
                case COMPLETES_OR_GLPK_ERROR -> outcome.equals("completed")
                        || (outcome.equals("glpk") && (low16 == 0 || low16 == 1));
            };
            if (!allowed) return a.mutation + ": expected " + a.expect + " but got " + outcome + " " + thrown;
            if (thrown != null && (thrown.getMessage() == null || thrown.getMessage().isEmpty()))
                return a.mutation + ": exception without a message: " + thrown;
            return null;
        }
    }

    static Map<String, Long> readReport(Path report) {
        Map<String, Long> counts = new HashMap<>();
        try {
            for (String line : Files.readAllLines(report, StandardCharsets.UTF_8)) {
                String[] kv = line.split("=", 2);
                counts.put(kv[0], Long.parseLong(kv[1]));
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        return counts;
    }

    @Test
    void randomCallsFromFourThreadsCompleteOrThrowWhatTheirInputCallsFor(@TempDir Path dir) {
        int threads = 4, calls = 1500;
        Path stdout = dir.resolve("stdout.txt"), report = dir.resolve("report.txt");
        RedirectedChildJvm.Result result = RedirectedChildJvm.run(Driver.class,
                List.of(Integer.toString(threads), Integer.toString(calls), "20261211", report.toString()),
                stdout, 600);
        assertEquals(0, result.exitCode, result::toString);
        assertEquals("", result.stderr, "no JNI warning or other complaint on standard error");
        Map<String, Long> counts = readReport(report);
        long completed = counts.get("completed");
        assertEquals((long) threads * calls, completed + counts.get("npe") + counts.get("iae") + counts.get("glpk"),
                counts::toString);
        // Each kind of outcome must really have been exercised.
        Set<String> seen = new HashSet<>();
        counts.forEach((k, v) -> { if (v > 0) seen.add(k); });
        assertTrue(seen.containsAll(Set.of("completed", "npe", "iae", "glpk")), counts::toString);
        assertTrue(completed > threads * calls / 4, counts::toString);
        assertEquals(completed, RedirectedChildJvm.countOccurrences(stdout, "aqui????"),
                "one closing marker for every completed call, none for the others: " + counts);
    }

    @Test
    void randomModelsThroughTheSolverFromFourThreadsReturnOrThrowWhatTheirModelCallsFor(@TempDir Path dir) {
        int threads = 4, solves = 1500;
        Path stdout = dir.resolve("stdout.txt"), report = dir.resolve("report.txt");
        RedirectedChildJvm.Result result = RedirectedChildJvm.run(org.kestrovan.RandomSolves.class,
                List.of(Integer.toString(threads), Integer.toString(solves), "20261212", report.toString()),
                stdout, 600);
        assertEquals(0, result.exitCode, result::toString);
        assertEquals("", result.stderr, "no JNI warning or other complaint on standard error");
        Map<String, Long> counts = readReport(report);
        long returned = counts.getOrDefault("returned", 0L), refused = counts.getOrDefault("refused", 0L);
        long consumer = counts.getOrDefault("consumer", 0L), glpk = counts.getOrDefault("glpk", 0L);
        assertEquals((long) threads * solves, returned + refused + consumer + glpk, counts::toString);
        // Each kind of outcome, and the statuses a random model reaches, must really have been exercised.
        for (String kind : List.of("returned", "refused", "consumer", "OPTIMAL", "INFEASIBLE", "UNBOUNDED"))
            assertTrue(counts.getOrDefault(kind, 0L) > 0, kind + " never seen: " + counts);
        try {
            assertEquals(0, Files.size(stdout), "the default log and the consumer write nothing on standard output");
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
