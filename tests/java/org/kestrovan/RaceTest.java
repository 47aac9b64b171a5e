// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

import org.kestrovan.internal.Race;

/**
 * Solver.race: the winner's answer is a single solve's, the losers are stopped and joined (no
 * thread of the race left once it returns), a limit gives the best incumbent and the best bound
 * over all settings, the caller's interrupt stops them all, a setting that throws stops the others
 * and its exception comes back, and an LP is solved once. p0548 serves where one setting must be
 * far slower than another: 7 nodes with all cuts, tens of thousands without.
 */
class RaceTest {
    static final Duration DEADLINE = Duration.ofSeconds(120);

    static List<Thread> raceThreads() {
        List<Thread> found = new ArrayList<>();
        for (Thread thread : Thread.getAllStackTraces().keySet())
            if (thread.getName().startsWith("kestrovan-race-") && thread.isAlive()) found.add(thread);
        return found;
    }

    @AfterEach
    void noThreadOfARaceIsLeft() {
        assertEquals(List.of(), raceThreads());
    }

    /** A log that keeps its lines, safe to read from the test's thread. */
    static List<String> log() {
        return Collections.synchronizedList(new ArrayList<>());
    }

    @Test
    void theWinnersAnswerIsASingleSolvesAndTheLoserIsStopped() {
        Model model = MipSearchTest.sample("p0548");
        List<String> slow = log(), fast = log();
        Solution raced = assertTimeoutPreemptively(DEADLINE, () -> Solver.race(model, new Options().log(slow::add),
                new Options().allCuts().log(fast::add)));
        Solution single = Solver.solve(model, new Options().allCuts());
        assertEquals(Status.OPTIMAL, raced.status());
        assertEquals(single.objective(), raced.objective(), 1e-9);
        assertEquals(single.nodes(), raced.nodes());
        assertEquals(List.of(), SolutionCheck.mipFeasibility(model, raced, 1e-6));
        assertEquals(1, raced.settings().get("winner"));
        assertEquals(2, raced.settings().get("raced"));
        assertEquals(List.of("gomory", "mir", "cover", "clique"), raced.settings().get("cuts"));
        // The loser was stopped at a callback, not left to finish its search.
        assertTrue(slow.contains("SEARCH TERMINATED BY APPLICATION") || !slow.contains("INTEGER OPTIMAL SOLUTION FOUND"),
                () -> String.join("\n", slow));
        assertTrue(fast.contains("INTEGER OPTIMAL SOLUTION FOUND"), () -> String.join("\n", fast));
    }

    @Test
    void theDefaultPortfolioSolvesToTheSingleSolvesOptimum() {
        for (String name : List.of("p0033", "lseu")) {
            Model model = MipSearchTest.sample(name);
            Solution raced = assertTimeoutPreemptively(DEADLINE, () -> Solver.race(model));
            assertEquals(Status.OPTIMAL, raced.status(), name);
            assertEquals(Solver.solve(model).objective(), raced.objective(), 1e-9, name);
            // p0033 may be settled by the first setting before the others start.
            int count = (Integer) raced.settings().get("raced");
            assertTrue(count == 1 && name.equals("p0033") || count == Solver.defaultPortfolio(new Options()).size(),
                    () -> name + " " + raced.settings());
            assertEquals(List.of(), SolutionCheck.mipFeasibility(model, raced, 1e-6), name);
        }
    }

    @Test
    void aModelTheFirstSettingSettlesAtOnceIsSolvedByItAlone() {
        // exmip1 takes GLPK well under a millisecond, so the first setting settles it within its
        // head start and the second never starts; on a machine too busy for that both run. Either
        // way "raced" says how many ran, and a setting that did not run wrote no log.
        Model model = MipSearchTest.sample("exmip1");
        List<String> second = log();
        Solution raced = Solver.race(model, new Options(), new Options().allCuts().log(second::add));
        assertEquals(Status.OPTIMAL, raced.status());
        assertEquals(Solver.solve(model).objective(), raced.objective(), 1e-9);
        int count = (Integer) raced.settings().get("raced");
        assertTrue(count == 1 || count == 2, raced.settings()::toString);
        if (count == 1) {
            assertEquals(0, raced.settings().get("winner"));
            assertEquals(List.of(), second);
        } else {
            assertFalse(second.isEmpty());
        }
    }

    @Test
    void aLimitGivesTheBestIncumbentAndBoundOverAll() {
        Model model = MipSearchTest.sample("p0548");
        // Neither proves the optimum in a second: each stops at its limit with what it has.
        List<List<Incumbent>> found = List.of(Collections.synchronizedList(new ArrayList<>()),
                Collections.synchronizedList(new ArrayList<>()));
        Options first = new Options().timeLimit(1).onIncumbent(found.get(0)::add);
        Options second = new Options().timeLimit(1).backtracking(Backtracking.DEPTH_FIRST)
                .branching(Branching.LAST_FRACTIONAL).onIncumbent(found.get(1)::add);
        Solution raced = assertTimeoutPreemptively(DEADLINE, () -> Solver.race(model, first, second));
        double best = Double.POSITIVE_INFINITY;
        for (List<Incumbent> incumbents : found)
            if (!incumbents.isEmpty()) best = Math.min(best, incumbents.get(incumbents.size() - 1).objective());
        if (Double.isInfinite(best)) {
            assertEquals(Status.NO_SOLUTION, raced.status());
        } else {
            assertEquals(Status.FEASIBLE, raced.status());
            assertEquals(best, raced.objective());
            assertEquals(List.of(), SolutionCheck.mipFeasibility(model, raced, 1e-6));
            assertTrue(raced.bestBound() <= best, () -> raced.bestBound() + " above the incumbent " + raced.objective());
        }
    }

    // The combination itself, on solutions made by hand: the best point of one, the best bound of
    // another, the gap from the two; for a maximisation the other way round.
    @Test
    void theBestPointAndTheBestBoundMayComeFromDifferentSettings() {
        Model min = new Model();
        Solution worsePoint = mip(Status.FEASIBLE, 120, 90), betterPoint = mip(Status.FEASIBLE, 110, 80),
                noPoint = mip(Status.NO_SOLUTION, Double.NaN, 100);
        Solution raced = Race.bestOfAll(min, new Solution[] {worsePoint, noPoint, betterPoint}, 3);
        assertEquals(110, raced.objective());
        assertEquals(100, raced.bestBound());
        assertEquals(10.0 / 110, raced.gap(), 1e-12);
        assertEquals(2, raced.settings().get("winner"));

        Model max = new Model();
        max.setMaximize(true);
        Solution maxRaced = Race.bestOfAll(max, new Solution[] {mip(Status.FEASIBLE, 80, 130),
            mip(Status.FEASIBLE, 90, 150), mip(Status.NO_SOLUTION, Double.NaN, 120)}, 3);
        assertEquals(90, maxRaced.objective());
        assertEquals(120, maxRaced.bestBound());
        assertEquals(1, maxRaced.settings().get("winner"));

        Solution none = Race.bestOfAll(min, new Solution[] {noPoint, mip(Status.NO_SOLUTION, Double.NaN, 95)}, 2);
        assertEquals(Status.NO_SOLUTION, none.status());
        assertEquals(100, none.bestBound());
    }

    static Solution mip(Status status, double objective, double bound) {
        return new Solution(status, objective, new double[0], new double[0], null, null, true, bound, Double.NaN, 0, 0,
                null, null, 0, null, null);
    }

    @Test
    void theCallersInterruptStopsEverySetting() throws Exception {
        Model model = MipSearchTest.sample("p0548");
        CountDownLatch searching = new CountDownLatch(2);
        Options[] slow = {new Options().log(line -> {
            if (line.startsWith("+")) searching.countDown();
        }), new Options().backtracking(Backtracking.DEPTH_FIRST).log(line -> {
            if (line.startsWith("+")) searching.countDown();
        })};
        AtomicReference<Solution> result = new AtomicReference<>();
        AtomicReference<Boolean> flagLeftSet = new AtomicReference<>();
        Thread caller = new Thread(() -> {
            result.set(Solver.race(model, slow));
            flagLeftSet.set(Thread.currentThread().isInterrupted());
        });
        caller.start();
        assertTrue(searching.await(DEADLINE.toSeconds(), TimeUnit.SECONDS), "the searches did not start");
        caller.interrupt();
        caller.join(DEADLINE.toMillis());
        assertFalse(caller.isAlive(), "the race did not stop");
        assertTrue(flagLeftSet.get());
        Status status = result.get().status();
        assertTrue(status == Status.FEASIBLE || status == Status.NO_SOLUTION, status::toString);
    }

    @Test
    void aSettingThatThrowsStopsTheOthersAndItsExceptionComesBack() {
        Model model = MipSearchTest.sample("p0548");
        IllegalStateException planted = new IllegalStateException("planted");
        Options throwing = new Options().onIncumbent(incumbent -> {
            throw planted;
        });
        IllegalStateException thrown = assertTimeoutPreemptively(DEADLINE,
                () -> assertThrows(IllegalStateException.class, () -> Solver.race(model, new Options(), throwing)));
        assertSame(planted, thrown);
    }

    // GLPK 5.0's cover cuts stop with a fatal error on CoinUtils' tp3 (glpsol --cover aborts on it):
    // that setting drops out and the race goes on; only where every setting fails is it thrown.
    @Test
    void aSettingUnderWhichGlpkFailsDropsOut() {
        Model tp3 = MipSearchTest.sample("tp3");
        assertThrows(SolverException.class, () -> Solver.solve(tp3, new Options().cuts(Cut.COVER)));
        Solution raced = assertTimeoutPreemptively(DEADLINE,
                () -> Solver.race(tp3, new Options().cuts(Cut.COVER), new Options()));
        assertEquals(Status.OPTIMAL, raced.status());
        assertEquals(Solver.solve(tp3).objective(), raced.objective(), 1e-9);
        assertEquals(1, raced.settings().get("winner"));
        assertThrows(SolverException.class, () -> Solver.race(tp3, new Options().cuts(Cut.COVER),
                new Options().allCuts()));
    }

    @Test
    void anLpIsSolvedOnceWithTheFirstSettings() throws Exception {
        Model afiro = Model.readMps(MipSearchTest.SAMPLES.resolve("afiro.mps"));
        List<String> first = log(), second = log();
        Solution s = Solver.race(afiro, new Options().log(first::add), new Options().log(second::add));
        assertEquals(Status.OPTIMAL, s.status());
        assertEquals(-464.7531429, s.objective(), 1e-6);
        assertFalse(first.isEmpty());
        assertEquals(List.of(), second);
        assertFalse(s.settings().containsKey("raced"));
        // So is a model whose integers the settings relax.
        Model p0033 = MipSearchTest.sample("p0033");
        Solution relaxed = Solver.race(p0033, new Options().relaxIntegers(true), new Options().relaxIntegers(true));
        assertFalse(relaxed.isMip());
    }

    @Test
    void settingsThatCannotRaceAreRefused() {
        Model model = MipSearchTest.sample("p0033");
        assertThrows(NullPointerException.class, () -> Solver.race(model, new Options(), null));
        assertThrows(NullPointerException.class, () -> Solver.race(null));
        // The relaxation's optimum would otherwise win against the integer search, in either order.
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> Solver.race(model, new Options(), new Options().relaxIntegers(true)));
        assertEquals("the settings raced must all keep or all relax the integer columns (relaxIntegers)",
                e.getMessage());
        assertThrows(IllegalArgumentException.class,
                () -> Solver.race(model, new Options().relaxIntegers(true), new Options()));
    }
}
