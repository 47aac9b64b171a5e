// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a solver's point against the model: each fault by kind, the
// tolerances at their edges (relative to the bound for a column, to the row's
// scale for a row, with integer rounding for a MIP), and its log line.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "point_check.h"
#include "solver.h"

namespace kestrovan {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Columns x in [0, 10] (integer), y in [-inf, 1e9]; rows
//   0: 1 <= x + y <= 4
//   1: y <= 1e9 (y alone)
//   2: 1e6 x - 1e6 y = 0 (a row summed from large terms)
SolverModel model() {
    SolverModel m;
    m.allocate(2, 3, 5);
    m.colLower = {0, 0, -inf};
    m.colUpper = {0, 10, 1e9};
    m.integer = {0, 1, 0};
    m.rowLower = {0, 1, -inf, 0};
    m.rowUpper = {0, 4, 1e9, 0};
    m.rowIdx = {0, 1, 1, 2, 3, 3};
    m.colIdx = {0, 1, 2, 2, 1, 2};
    m.entryVal = {0, 1, 1, 1, 1e6, -1e6};
    return m;
}

struct Case {
    const char* what;
    std::vector<double> x;
    bool integers;
    PointFault::Kind kind;
    std::size_t index;
};

TEST(PointCheck, FindsTheFaultOrNoneAtGlpksTolerances) {
    const Case cases[] = {
        {"a feasible point", {2, 2}, true, PointFault::None, 0},
        {"x below 0 by more than 1e-7", {-2e-7, -2e-7}, false, PointFault::ColumnBelow, 0},
        {"x below 0 within 1e-7", {-0.9e-7, -0.9e-7}, false, PointFault::RowBelow, 0},
        {"x above 10 beyond 1e-7 * 11", {10 + 1.2e-6, 10 + 1.2e-6}, false, PointFault::ColumnAbove, 0},
        {"x above 10 within 1e-7 * 11", {10 + 1e-6, 10 + 1e-6}, false, PointFault::RowAbove, 0},
        {"x not whole", {2.5, 2.5}, true, PointFault::ColumnNotInteger, 0},
        {"x not whole, integers relaxed", {2.5, 2.5}, false, PointFault::RowAbove, 0},
        {"x within 1e-5 of a whole number", {2 + 0.9e-5, 2}, true, PointFault::None, 0},
        // Row 0 allows 1e-7 * (1 + 4 + 1e-5 / 1e-7) for x's rounding: 1.05e-5, and 1.8e-5 is beyond.
        {"row 0 beyond its rounding allowance", {2 + 0.9e-5, 2 + 0.9e-5}, true, PointFault::RowAbove, 0},
        {"x + y below 1", {0.4, 0.4}, false, PointFault::RowBelow, 0},
        // The row of large terms: 1e6 * 1e-6 apart is 1 off 0, beyond 1e-7 * (1 + 2e6 * 2).
        {"large terms apart", {2, 2 - 1e-6}, false, PointFault::RowAbove, 2},
        // ... but 1e-8 apart is 0.01 off, within 1e-7 * (1 + 4e6) = 0.4.
        {"large terms within their rounding", {2, 2 - 1e-8}, false, PointFault::None, 0},
    };
    for (const Case& c : cases) {
        const SolverModel m = model();
        PointCheckWork work(m.nrows);
        const PointFault fault = checkPoint(m, c.x.data(), c.integers, work);
        EXPECT_EQ(fault.kind, c.kind) << c.what;
        if (fault) {
            EXPECT_EQ(fault.index, c.index) << c.what;
        }
    }
}

// y <= 1e9 missed by 1000, 1e-6 of the bound: the former check of the MIP
// start (1e-6 * (1 + |b|)) let it pass; GLPK's tolerance at the row's scale
// (1e-7 * (1 + 1e9 + 1000), about 100) does not. 50 over is within it.
TEST(PointCheck, ARowIsMeasuredAtItsScale) {
    SolverModel m = model();
    m.colUpper[2] = inf;
    PointCheckWork work(m.nrows);
    std::vector<double> x = {0, 1e9 + 1000};
    // Rows 0 and 2 free: row 1, y <= 1e9, alone.
    m.rowLower[1] = m.rowLower[3] = -inf;
    m.rowUpper[1] = m.rowUpper[3] = inf;
    PointFault fault = checkPoint(m, x.data(), true, work);
    ASSERT_EQ(fault.kind, PointFault::RowAbove);
    EXPECT_EQ(fault.index, 1u);
    x[1] = 1e9 + 50;
    EXPECT_FALSE(checkPoint(m, x.data(), true, work));
}

// Branch and bound rounds an integer column by up to 1e-5 and keeps the row's
// activity from before: a row of integer columns may miss by 1e-5 * sum |a_ij|.
TEST(PointCheck, AnIntegerModelsRowsAllowForRounding) {
    SolverModel m;
    m.allocate(1, 1, 1);
    m.colLower = {0, 0};
    m.colUpper = {0, 10};
    m.integer = {0, 1};
    m.rowLower = {0, -inf};
    m.rowUpper = {0, 2999.99};  // 1000 x <= 2999.99 with x = 3: 0.01 over
    m.rowIdx = {0, 1};
    m.colIdx = {0, 1};
    m.entryVal = {0, 1000};
    PointCheckWork work(1);
    const std::vector<double> x = {3};
    EXPECT_FALSE(checkPoint(m, x.data(), true, work));
    EXPECT_EQ(checkPoint(m, x.data(), false, work).kind, PointFault::RowAbove);
}

TEST(PointCheck, NaNIsAFault) {
    const SolverModel m = model();
    PointCheckWork work(m.nrows);
    const std::vector<double> x = {std::numeric_limits<double>::quiet_NaN(), 1};
    EXPECT_EQ(checkPoint(m, x.data(), false, work).kind, PointFault::ColumnBelow);
}

TEST(PointCheck, TheLogLineNamesTheRowOrColumnItsValueAndBound) {
    EXPECT_EQ(describePointFault({PointFault::RowBelow, 159, 0, 7.3634e-4}),
              "The point found breaks the model: row 159 (0-based) has activity 0, below its lower bound "
              "0.00073634000000000004\n");
    EXPECT_EQ(describePointFault({PointFault::ColumnAbove, 2, 1.5, -0.0}),
              "The point found breaks the model: column 2 (0-based) has value 1.5, above its upper bound 0\n");
    EXPECT_EQ(describePointFault({}), "");
}

}  // namespace
}  // namespace kestrovan
