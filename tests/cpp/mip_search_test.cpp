// SPDX-License-Identifier: GPL-3.0-or-later
// Branch and bound's extras in the core, without a JVM: the MIP start taken as
// GLPK's first incumbent, incumbents told in order with the last the result, a
// caller stopping the search, and the node count. Run under the sanitizers too,
// where a search stopped part-way must leave nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solver.h"
#include "text_output.h"

namespace kestrovan {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// A 0-1 knapsack of 12 items with one capacity row, maximised; its relaxation
// has a fractional item.
const std::vector<double> kValues = {92, 57, 49, 68, 60, 43, 67, 84, 87, 72, 35, 51};
const std::vector<double> kWeights = {23, 31, 29, 44, 53, 38, 63, 85, 89, 82, 27, 41};

SolverModel knapsack() {
    SolverModel m;
    const std::size_t n = kValues.size();
    m.allocate(n, 1, n);
    m.maximize = true;
    m.rowLower[1] = -inf;
    m.rowUpper[1] = 165;
    for (std::size_t j = 1; j <= n; ++j) {
        m.colLower[j] = 0;
        m.colUpper[j] = 1;
        m.cost[j] = kValues[j - 1];
        m.integer[j] = 1;
        m.rowIdx[j] = 1;
        m.colIdx[j] = static_cast<int>(j);
        m.entryVal[j] = kWeights[j - 1];
    }
    return m;
}

struct Told {
    double objective;
    std::vector<double> x;
    double bound;
};

// Keeps what it is told; asks to stop after `stopAfter` points (0: never).
struct Recorder {
    std::size_t ncols;
    std::size_t stopAfter = 0;
    std::vector<Told> told;

    static bool tell(void* self, double objective, const double* x, double bound) noexcept {
        auto* r = static_cast<Recorder*>(self);
        r->told.push_back({objective, std::vector<double>(x, x + r->ncols), bound});
        return r->stopAfter == 0 || r->told.size() < r->stopAfter;
    }
};

SolverOptions withRecorder(Recorder& recorder) {
    SolverOptions o;
    o.mip.incumbent = &Recorder::tell;
    o.mip.incumbentContext = &recorder;
    return o;
}

TEST(MipSearch, TheStartIsTheFirstIncumbentAndTheLastIsTheResult) {
    const SolverModel m = knapsack();
    const std::vector<double> start = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};  // value 151
    Recorder recorder{m.ncols, 0, {}};
    SolverOptions o = withRecorder(recorder);
    o.mip.start = start.data();
    NullSink log;
    const SolverResult r = solveModel(m, o, log);
    ASSERT_EQ(r.status, SolveStatus::Optimal);
    EXPECT_TRUE(r.mipStartKept);
    ASSERT_GE(recorder.told.size(), 2u);
    EXPECT_EQ(recorder.told.front().objective, 151);
    EXPECT_EQ(recorder.told.front().x, start);
    EXPECT_EQ(recorder.told.back().objective, r.objective);
    EXPECT_EQ(recorder.told.back().x, r.x);
    for (std::size_t k = 1; k < recorder.told.size(); ++k)
        EXPECT_GT(recorder.told[k].objective, recorder.told[k - 1].objective);
    EXPECT_GT(r.nodes, 0);
}

TEST(MipSearch, TheConsumerChangesNothingOfTheSearch) {
    const SolverModel m = knapsack();
    NullSink log;
    const SolverResult plain = solveModel(m, {}, log);
    Recorder recorder{m.ncols, 0, {}};
    const SolverResult told = solveModel(m, withRecorder(recorder), log);
    EXPECT_EQ(plain.nodes, told.nodes);
    EXPECT_EQ(plain.iterations, told.iterations);
    EXPECT_EQ(plain.objective, told.objective);
    EXPECT_FALSE(recorder.told.empty());
    EXPECT_GT(plain.nodes, 0);
}

TEST(MipSearch, ACallerThatAsksToStopIsToldNoMore) {
    const SolverModel m = knapsack();
    NullSink log;
    for (int round = 0; round < 50; ++round) {
        Recorder recorder{m.ncols, 1, {}};
        const SolverResult r = solveModel(m, withRecorder(recorder), log);
        ASSERT_EQ(recorder.told.size(), 1u);
        EXPECT_EQ(r.status, SolveStatus::Feasible);
        EXPECT_EQ(r.objective, recorder.told.front().objective);
        EXPECT_FALSE(r.glpkFailed);
    }
    // The thread's GLPK goes on as before.
    EXPECT_EQ(solveModel(m, {}, log).status, SolveStatus::Optimal);
}

TEST(MipSearch, AnLpHasNoNodes) {
    SolverModel m = knapsack();
    SolverOptions relaxed;
    relaxed.relaxIntegers = true;
    NullSink log;
    const SolverResult r = solveModel(m, relaxed, log);
    EXPECT_EQ(r.status, SolveStatus::Optimal);
    EXPECT_EQ(r.nodes, 0);
}

}  // namespace
}  // namespace kestrovan
