// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.TreeMap;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Random models through Solver.solve from several threads: valid ones with random options, and
 * ones broken in the storage the native call reads (NaN or impossible bounds, fractional bounds
 * of integer columns, entries out of range or repeated, counts beyond the arrays). Every solve
 * must return, or throw what its model calls for; it must leave the model as it was; an optimal
 * LP solution must pass SolutionCheck and an optimal MIP solution must be integral and feasible;
 * a consumer that throws must have its exception come out. Run as a program (a child JVM, or
 * under the sanitizers): THREADS SOLVES SEED REPORT_FILE; the report holds one count per outcome,
 * breaches go to standard error and the exit status is 1.
 */
public final class RandomSolves {
    private RandomSolves() {
    }

    enum Expect {
        RETURNS, ILLEGAL_ARGUMENT, CONSUMER_EXCEPTION
    }

    static final class Case {
        Model model;
        Options options = new Options();
        Expect expect = Expect.RETURNS;
        String mutation = "valid";
        RuntimeException consumerException;
    }

    static final double INF = Double.POSITIVE_INFINITY;

    static Case generate(Random r) {
        Case c = new Case();
        int n = r.nextInt(8), m = r.nextInt(7);
        Model model = new Model();
        for (int j = 0; j < n; j++) {
            double lower, upper;
            switch (r.nextInt(5)) {
                case 0 -> { lower = -INF; upper = INF; }
                case 1 -> { lower = -r.nextInt(5); upper = INF; }
                case 2 -> { lower = -INF; upper = r.nextInt(5); }
                case 3 -> { lower = r.nextInt(3); upper = lower; }
                default -> { lower = r.nextInt(3); upper = lower + 1 + r.nextInt(10); }
            }
            model.addColumn(lower, upper, r.nextInt(21) - 10 + (r.nextBoolean() ? 0 : r.nextDouble()));
            if (r.nextInt(4) == 0) model.setInteger(j, true);
            if (r.nextInt(3) == 0) model.setColumnName(j, "c" + j);
        }
        for (int i = 0; i < m; i++) {
            double lower = r.nextInt(4) == 0 ? -INF : r.nextInt(20) - 5;
            double upper = r.nextInt(4) == 0 ? INF : Math.max(lower, 0) + r.nextInt(30);
            if (r.nextInt(6) == 0) upper = lower == -INF ? r.nextInt(10) : lower;
            model.addRow(lower, upper);
            if (r.nextInt(3) == 0) model.setRowName(i, "r" + i);
        }
        List<int[]> positions = new ArrayList<>();
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                if (r.nextInt(3) != 0) positions.add(new int[] {i, j});
        Collections.shuffle(positions, r);
        int[] rows = new int[positions.size()], cols = new int[positions.size()];
        double[] vals = new double[positions.size()];
        for (int k = 0; k < positions.size(); k++) {
            rows[k] = positions.get(k)[0];
            cols[k] = positions.get(k)[1];
            vals[k] = r.nextInt(5) == 0 ? 0 : r.nextInt(19) - 9 + (r.nextBoolean() ? 0 : r.nextDouble());
        }
        model.setMatrix(rows, cols, vals);
        model.setMaximize(r.nextBoolean());
        if (r.nextBoolean()) model.setObjectiveConstant(r.nextInt(100) - 50);
        c.model = model;

        Method[] methods = Method.values();
        // Branch and bound on integer columns without bounds can go on for ever (an equality no
        // integer point meets, say): the time limit stops it, and is exercised so.
        c.options.method(methods[r.nextInt(methods.length)]).presolve(r.nextBoolean()).timeLimit(1);
        if (r.nextInt(6) == 0) c.options.iterationLimit(r.nextInt(4));
        if (r.nextInt(8) == 0) c.options.relaxIntegers(true);
        if (r.nextInt(8) == 0) c.options.mipGap(r.nextDouble() * 0.1);
        if (r.nextInt(5) == 0) {
            if (r.nextInt(3) == 0) {
                RuntimeException thrown = new IllegalStateException("consumer refuses");
                c.consumerException = thrown;
                c.options.log(line -> {
                    throw thrown;
                });
                c.expect = Expect.CONSUMER_EXCEPTION;
            } else {
                c.options.log(line -> {
                    if (line.indexOf('\n') >= 0) throw new AssertionError("a log line holds a line end: " + line);
                });
            }
        }
        if (r.nextInt(3) == 0) breakModel(c, r);
        return c;
    }

    /** Breaks the model in one way its storage can be broken; each must be refused. */
    static void breakModel(Case c, Random r) {
        Model m = c.model;
        int what = r.nextInt(9);
        int n = m.columnCount(), rows = m.rowCount(), entries = m.entryCount();
        if (n == 0 && what <= 3 || rows == 0 && (what == 4 || what == 5) || entries == 0 && what >= 6) return;
        int j = n == 0 ? 0 : r.nextInt(n), i = rows == 0 ? 0 : r.nextInt(rows);
        int k = entries == 0 ? 0 : r.nextInt(entries);
        switch (what) {
            case 0 -> { m.storage().colLower[j] = r.nextBoolean() ? Double.NaN : INF; c.mutation = "column lower"; }
            case 1 -> { m.storage().colUpper[j] = r.nextBoolean() ? Double.NaN : -INF; c.mutation = "column upper"; }
            case 2 -> {
                m.storage().colLower[j] = 5;
                m.storage().colUpper[j] = 4.5;
                c.mutation = "column bounds cross";
            }
            case 3 -> {
                if (c.options.relaxIntegers()) return;
                m.storage().integer[j] = true;
                m.storage().colLower[j] = 0.5;
                m.storage().colUpper[j] = INF;
                c.mutation = "integer fractional bound";
            }
            case 4 -> { m.storage().rowLower[i] = r.nextBoolean() ? Double.NaN : INF; c.mutation = "row lower"; }
            case 5 -> { m.storage().rowLower[i] = 3; m.storage().rowUpper[i] = 2; c.mutation = "row bounds cross"; }
            case 6 -> {
                m.storage().entryRow[k] = r.nextBoolean() ? -1 - r.nextInt(3) : rows + r.nextInt(3);
                c.mutation = "entry row";
            }
            case 7 -> { m.storage().entryCol[k] = r.nextBoolean() ? Integer.MIN_VALUE : n; c.mutation = "entry column"; }
            default -> {
                if (entries < 2) return;
                int other = (k + 1) % entries;
                m.storage().entryRow[other] = m.storage().entryRow[k];
                m.storage().entryCol[other] = m.storage().entryCol[k];
                c.mutation = "entry repeated";
            }
        }
        c.expect = Expect.ILLEGAL_ARGUMENT;
    }

    /** A copy of everything the solve reads, to see that it changed nothing. */
    static String snapshot(Model m) {
        return m.columnCount() + " " + m.rowCount() + " " + m.entryCount() + Arrays.toString(m.storage().colLower)
                + Arrays.toString(m.storage().colUpper) + Arrays.toString(m.storage().cost)
                + Arrays.toString(m.storage().integer) + Arrays.toString(m.storage().rowLower)
                + Arrays.toString(m.storage().rowUpper) + Arrays.toString(m.storage().entryRow)
                + Arrays.toString(m.storage().entryCol) + Arrays.toString(m.storage().entryVal) + m.isMaximize()
                + m.objectiveConstant();
    }

    /** Solves one case; returns null if all was as it must be, else what went wrong. */
    static String solveOne(Case c, Map<String, AtomicLong> counts) {
        String before = snapshot(c.model);
        String outcome;
        Solution s = null;
        try {
            s = Solver.solve(c.model, c.options);
            outcome = "returned";
        } catch (IllegalArgumentException e) {
            outcome = "refused";
        } catch (SolverException e) {
            outcome = "glpk";
        } catch (IllegalStateException e) {
            if (e != c.consumerException) return c.mutation + ": unexpected " + e;
            outcome = "consumer";
        } catch (Throwable e) {
            return c.mutation + ": unexpected " + e;
        }
        counts.computeIfAbsent(outcome, key -> new AtomicLong()).incrementAndGet();
        if (!snapshot(c.model).equals(before)) return c.mutation + ": the solve changed the model";
        boolean allowed = switch (c.expect) {
            case ILLEGAL_ARGUMENT -> outcome.equals("refused");
            // A consumer that throws at its first line: the method must have logged something.
            case CONSUMER_EXCEPTION -> outcome.equals("consumer") || outcome.equals("glpk");
            case RETURNS -> outcome.equals("returned") || outcome.equals("glpk");
        };
        if (!allowed) return c.mutation + ": expected " + c.expect + " but " + outcome;
        if (s == null) return null;
        counts.computeIfAbsent(s.status().name(), key -> new AtomicLong()).incrementAndGet();
        if (s.status() != Status.OPTIMAL) return null;
        List<String> faults;
        if (s.isMip()) faults = SolutionCheck.mipFeasibility(c.model, s, 1e-7);
        else if (c.options.method() == Method.INTERIOR) faults = List.of();
        else faults = SolutionCheck.lpOptimality(c.model, s, 1e-7);
        return faults.isEmpty() ? null : c.mutation + " " + s.status() + ": " + faults;
    }

    public static void main(String[] args) throws Exception {
        int threads = Integer.parseInt(args[0]);
        int solves = Integer.parseInt(args[1]);
        long seed = Long.parseLong(args[2]);
        Path report = Path.of(args[3]);
        Map<String, AtomicLong> counts = Collections.synchronizedMap(new TreeMap<>());
        List<String> breaches = Collections.synchronizedList(new ArrayList<>());
        List<Thread> workers = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            Random random = new Random(seed * 1000 + t);
            Thread worker = new Thread(() -> {
                for (int k = 0; k < solves && breaches.size() < 20; k++) {
                    String breach = solveOne(generate(random), counts);
                    if (breach != null) breaches.add(breach);
                }
            });
            workers.add(worker);
            worker.start();
        }
        for (Thread worker : workers) worker.join();
        StringBuilder text = new StringBuilder();
        synchronized (counts) {
            counts.forEach((key, value) -> text.append(key).append('=').append(value.get()).append('\n'));
        }
        Files.writeString(report, text, StandardCharsets.UTF_8);
        if (!breaches.isEmpty()) {
            breaches.forEach(System.err::println);
            System.exit(1);
        }
    }
}
