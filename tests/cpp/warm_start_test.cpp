// SPDX-License-Identifier: GPL-3.0-or-later
// The core's warm start without a JVM: statuses the Java side never sends
// (codes GLPK does not know, which its setters would stop the process on) and
// models without rows.
#include <gtest/gtest.h>

#include <limits>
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

}  // namespace
}  // namespace kestrovan
