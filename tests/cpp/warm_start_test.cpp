// SPDX-License-Identifier: GPL-3.0-or-later
// The core's warm start without a JVM: statuses the Java side never sends
// (codes GLPK does not know, which its setters would stop the process on),
// models without rows, and bases GLPK's factorization stops on (random bases of
// small models with empty rows and columns).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <glpk.h>

#include "basis.h"
#include "solver.h"
#include "text_output.h"

namespace kestrovan {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// min x + 2y, x + y >= 1, 0 <= x, y <= 4: x = 1, y = 0.
SolverModel small() {
    SolverModel m;
    m.allocate(2, 1, 2);
    m.colLower = {0, 0, 0};
    m.colUpper = {0, 4, 4};
    m.cost = {0, 1, 2};
    m.rowLower = {0, 1};
    m.rowUpper = {0, inf};
    m.rowIdx = {0, 1, 1};
    m.colIdx = {0, 1, 2};
    m.entryVal = {0, 1, 1};
    return m;
}

TEST(WarmStartCore, StatusCodesGlpkDoesNotKnowFallBackToTheAdvancedBasis) {
    for (int bad : {0, 6, -1, 1000}) {
        const std::vector<int> statuses = {GLP_NL, GLP_BS, bad};
        EXPECT_FALSE(validStatuses(statuses.data(), statuses.size()));
        SolverOptions options;
        options.warmStart = statuses.data();
        options.logOn = true;
        StringSink log;
        const SolverResult r = solveModel(small(), options, log);
        ASSERT_FALSE(r.glpkFailed) << r.glpkError;
        EXPECT_EQ(r.status, SolveStatus::Optimal);
        EXPECT_NEAR(r.objective, 1, 1e-9);
        EXPECT_NE(log.text().find("The starting basis has status " + std::to_string(bad) +
                                  ", which GLPK does not know, for column 2: GLPK's advanced basis is used instead"),
                  std::string::npos)
            << log.text();
    }
}

TEST(WarmStartCore, TheFinalBasisRestartsWithoutAnIteration) {
    NullSink quiet;
    const SolverResult cold = solveModel(small(), SolverOptions{}, quiet);
    ASSERT_TRUE(cold.basisFilled);
    EXPECT_EQ(cold.basis, (std::vector<int>{GLP_NL, GLP_BS, GLP_NL}));
    SolverOptions options;
    options.warmStart = cold.basis.data();
    const SolverResult warm = solveModel(small(), options, quiet);
    EXPECT_EQ(warm.status, SolveStatus::Optimal);
    EXPECT_EQ(warm.iterations, 0);
    EXPECT_EQ(warm.basis, cold.basis);
}

TEST(WarmStartCore, AModelWithoutRowsTakesItsColumnsStatuses) {
    SolverModel m;
    m.allocate(2, 0, 0);
    m.colLower = {0, 0, -3};
    m.colUpper = {0, 5, 3};
    m.cost = {0, -1, 1};
    const std::vector<int> statuses = {GLP_NU, GLP_NL};
    SolverOptions options;
    options.warmStart = statuses.data();
    options.ranging = true;
    NullSink quiet;
    const SolverResult r = solveModel(m, options, quiet);
    ASSERT_FALSE(r.glpkFailed) << r.glpkError;
    EXPECT_EQ(r.status, SolveStatus::Optimal);
    EXPECT_EQ(r.iterations, 0);
    EXPECT_NEAR(r.objective, -8, 1e-12);
    EXPECT_EQ(r.basis, statuses);
    EXPECT_TRUE(r.rangingFilled);
}

// x in [0, 5], 20 <= 9x <= 22 (x = 20/9 at the optimum of min x), and a free
// column y in no row.
SolverModel emptyColumn() {
    SolverModel m;
    m.allocate(2, 1, 1);
    m.colLower = {0, 0, -inf};
    m.colUpper = {0, 5, inf};
    m.cost = {0, 1, 0};
    m.rowLower = {0, 20};
    m.rowUpper = {0, 22};
    m.rowIdx = {0, 1};
    m.colIdx = {0, 1};
    m.entryVal = {0, 9};
    return m;
}

// Bases whose matrix has an empty column or row: GLPK's factorization stops
// on an assertion for some of them (the first), so they are caught before it
// and the advanced basis used, as for any singular basis.
TEST(WarmStartCore, BasesWithAnEmptyColumnOrRowFallBackToTheAdvancedBasis) {
    struct Case {
        const char* what;
        SolverModel model;
        std::vector<int> statuses;
        const char* line;
        double objective;
    };
    SolverModel twoRows = small();
    twoRows.allocate(2, 2, 2);
    twoRows.colLower = {0, 0, 0};
    twoRows.colUpper = {0, 4, 4};
    twoRows.cost = {0, 1, 2};
    twoRows.rowLower = {0, 1, -inf};
    twoRows.rowUpper = {0, inf, 3};
    twoRows.rowIdx = {0, 1, 1};
    twoRows.colIdx = {0, 1, 2};
    twoRows.entryVal = {0, 1, 1};
    const Case cases[] = {
        {"a basic column without entries", emptyColumn(), {GLP_NL, GLP_NL, GLP_BS},
         "column 2 is basic but has no matrix entries", 20.0 / 9},
        // Row 2 has no entries at all and its own variable is not basic.
        {"a row no basic column touches", twoRows, {GLP_NL, GLP_NU, GLP_BS, GLP_BS}, "no basic row or column has an entry in row 2",
         1},
    };
    for (const Case& c : cases) {
        SolverOptions options;
        options.warmStart = c.statuses.data();
        options.logOn = true;
        StringSink log;
        const SolverResult r = solveModel(c.model, options, log);
        ASSERT_FALSE(r.glpkFailed) << c.what << ": " << r.glpkError;
        EXPECT_EQ(r.status, SolveStatus::Optimal) << c.what;
        EXPECT_NEAR(r.objective, c.objective, 1e-9) << c.what;
        EXPECT_NE(log.text().find(std::string("The starting basis is singular: ") + c.line +
                                  ": GLPK's advanced basis is used instead"),
                  std::string::npos)
            << c.what << ": " << log.text();
    }
}

// A basis GLPK factorizes, but so ill-conditioned (entries of 1e-9 and 1e-7
// beside ones of 1, unscaled) that the primal simplex method cycled from it
// without end: 2.8 million iterations in 2 s, the infeasibility stuck at 0.52.
// Found by random bases of small models. After its budget of iterations the
// solve starts again from GLPK's advanced basis, from which glpsol --nopresol
// --noscale finds the model infeasible in one iteration. The time limit is the
// test's deadline.
TEST(WarmStartCore, ABasisTheSimplexMethodCyclesFromFallsBackToTheAdvancedBasis) {
    SolverModel m;
    m.allocate(6, 4, 13);
    m.colLower = {0, 0, -inf, -inf, 0, 0, -inf};
    m.colUpper = {0, 0, 5, 5, 0, 5, 5};
    m.cost = {0, 2, 1, -1, 0, 2, 0};
    m.rowLower = {0, 1, 1, -inf, -inf};
    m.rowUpper = {0, inf, inf, 6, 6};
    m.rowIdx = {0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4};
    m.colIdx = {0, 4, 5, 6, 1, 3, 6, 2, 6, 1, 2, 4, 5, 6};
    m.entryVal = {0, 2, 1e-9, 1e-9, -1, 1, 1e-7, 1e-7, 3, 1e-9, -1, 1e-7, 1, 0.5};
    const std::vector<int> statuses = {GLP_BS, GLP_NU, GLP_BS, GLP_NU, GLP_NS, GLP_NL, GLP_NL, GLP_BS, GLP_NU, GLP_BS};
    SolverOptions options;
    options.warmStart = statuses.data();
    options.scale = false;
    options.timeLimitSeconds = 30;
    options.logOn = true;
    StringSink log;
    const SolverResult r = solveModel(m, options, log);
    ASSERT_FALSE(r.glpkFailed) << r.glpkError;
    EXPECT_EQ(r.status, SolveStatus::Infeasible) << log.text();
    EXPECT_NE(log.text().find("The simplex method reached no verdict in 1200 iterations from the starting basis: it "
                              "starts again from GLPK's advanced basis"),
              std::string::npos)
        << log.text();
}

// Random statuses (m of them basic) on random small models with empty rows and
// columns, zero and repeated columns: every solve ends without a GLPK failure
// and with the status of a cold solve. Bounded by a count and a deadline.
TEST(WarmStartCore, RandomBasesOfSmallModelsNeverStopGlpk) {
    std::mt19937 random(20261213);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    NullSink quiet;
    int solves = 0;
    for (; solves < 20000 && std::chrono::steady_clock::now() < deadline; ++solves) {
        const std::size_t n = 1 + random() % 4, rows = 1 + random() % 4;
        std::vector<std::pair<int, int>> cells;
        for (std::size_t i = 1; i <= rows; ++i)
            for (std::size_t j = 1; j <= n; ++j)
                if (random() % 3 == 0) cells.emplace_back(static_cast<int>(i), static_cast<int>(j));
        SolverModel m;
        m.allocate(n, rows, cells.size());
        for (std::size_t j = 1; j <= n; ++j) {
            const int kind = static_cast<int>(random() % 4);
            m.colLower[j] = kind == 1 ? -inf : 0;
            m.colUpper[j] = kind == 2 ? inf : kind == 3 ? 0 : 5;
            m.cost[j] = static_cast<double>(static_cast<int>(random() % 5) - 2);
        }
        for (std::size_t i = 1; i <= rows; ++i) {
            const int kind = static_cast<int>(random() % 4);
            m.rowLower[i] = kind == 1 ? -inf : 1;
            m.rowUpper[i] = kind == 2 ? inf : kind == 3 ? 1 : 6;
        }
        for (std::size_t k = 1; k <= cells.size(); ++k) {
            m.rowIdx[k] = cells[k - 1].first;
            m.colIdx[k] = cells[k - 1].second;
            m.entryVal[k] = random() % 2 == 0 ? 1 : static_cast<double>(static_cast<int>(random() % 7) - 3) + 0.5;
        }
        std::vector<int> statuses(rows + n, GLP_NL);
        std::vector<std::size_t> order(rows + n);
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t k = 0; k < rows; ++k) statuses[order[k]] = GLP_BS;
        for (std::size_t k = rows; k < order.size(); ++k)
            statuses[order[k]] = GLP_NL + static_cast<int>(random() % 4);  // NL, NU, NF or NS
        SolverOptions options;
        options.warmStart = statuses.data();
        const SolverResult warm = solveModel(m, options, quiet);
        ASSERT_FALSE(warm.glpkFailed) << "solve " << solves << ": " << warm.glpkError;
        const SolverResult cold = solveModel(m, SolverOptions{}, quiet);
        ASSERT_FALSE(cold.glpkFailed) << cold.glpkError;
        EXPECT_EQ(warm.status, cold.status) << "solve " << solves;
        if (warm.status == SolveStatus::Optimal && cold.status == SolveStatus::Optimal) {
            EXPECT_NEAR(warm.objective, cold.objective, 1e-9) << "solve " << solves;
        }
    }
    EXPECT_GT(solves, 1000);
}

}  // namespace
}  // namespace kestrovan
