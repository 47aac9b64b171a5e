// SPDX-License-Identifier: GPL-3.0-or-later
// The solver API's core without a JVM: checkModel's verdicts, solveModel's
// results, statuses, limits, its log and GLPK's fatal errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "scaling.h"
#include "solver.h"
#include "text_output.h"

namespace kestrovan {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Builds small linear and integer models in GLPK's 1-based array layout, either through makeModel
// or by hand, runs solveModel on them with varied SolverOptions and a TextSink, and checks status,
// objective, primal and dual values against answers worked out by hand. checkModel and
// checkModelSizes are driven by a table of single spoiled fields, each expected to give one fault
// kind and a 0-based index. validSettings is probed at the edges of each setting's range. One test
// forces a fatal GLPK error and then needs the next solve to work. Another runs scaleInLogarithms
// against a bare glp_prob on its own thread.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One matrix entry in 0-based row and column numbers; makeModel shifts both by one into GLPK
// numbering.
struct Entry {
    int row, col;
    double value;
};

// A model from 0-based columns (lower, upper, cost), rows (lower, upper) and entries.
SolverModel makeModel(const std::vector<std::array<double, 3>>& columns, const std::vector<std::array<double, 2>>& rows,
                      const std::vector<Entry>& entries) {
    SolverModel m;
    // Every array below is written from index 1 up, so caller column j lands at j + 1 and index 0
    // is never written here.
    m.allocate(columns.size(), rows.size(), entries.size());
    for (std::size_t j = 0; j < columns.size(); ++j) {
        m.colLower[j + 1] = columns[j][0];
        m.colUpper[j + 1] = columns[j][1];
        m.cost[j + 1] = columns[j][2];
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m.rowLower[i + 1] = rows[i][0];
        m.rowUpper[i + 1] = rows[i][1];
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Example: Entry {1, 0, 6} becomes rowIdx 2 and colIdx 1 at array position k + 1.
        m.rowIdx[k + 1] = entries[k].row + 1;
        m.colIdx[k + 1] = entries[k].col + 1;
        m.entryVal[k + 1] = entries[k].value;
    }
    return m;
}

// max 5a + 4b + 10, 6a + 4b <= 24, a + 2b <= 6, a, b >= 0: both rows tight
// at (3, 1.5), objective 31; duals from (5, 4) = y1 (6, 4) + y2 (1, 2):
// y1 = 0.75, y2 = 0.5 (a maximisation's <= rows have duals >= 0).
SolverModel textbook() {
    // Each column is {lower, upper, cost} and each row is {lower, upper}; with a lower bound of
    // -inf, both rows are <= rows.
    SolverModel m = makeModel({{0, inf, 5}, {0, inf, 4}}, {{-inf, 24}, {-inf, 6}},
                              {{0, 0, 6}, {0, 1, 4}, {1, 0, 1}, {1, 1, 2}});
    m.maximize = true;
    // The constant adds 10 to the 5·3 + 4·1.5 = 21 of the columns, which is how the expected
    // objective reaches 31.
    m.constant = 10;
    return m;
}

TEST(SolverCore, SolvesTheTextbookModelWithEveryMethod) {
    // Three methods with and without presolve make six solves, and each must reach the same vertex
    // and duals; tolerances are used because the methods reach the vertex by different arithmetic.
    for (SolveMethod method : {SolveMethod::Simplex, SolveMethod::DualSimplex, SolveMethod::Interior}) {
        for (bool presolve : {false, true}) {
            SolverOptions options;
            options.method = method;
            options.presolve = presolve;
            StringSink log;
            const SolverResult r = solveModel(textbook(), options, log);
            ASSERT_FALSE(r.glpkFailed) << r.glpkError;
            EXPECT_EQ(r.status, SolveStatus::Optimal);
            EXPECT_FALSE(r.mip);
            EXPECT_NEAR(r.objective, 31, 1e-7);
            EXPECT_NEAR(r.x[0], 3, 1e-7);
            EXPECT_NEAR(r.x[1], 1.5, 1e-7);
            // The activities are 6·3 + 4·1.5 = 24 and 3 + 2·1.5 = 6, so both rows sit on their
            // upper bounds and both duals can be nonzero.
            EXPECT_NEAR(r.rowActivity[0], 24, 1e-6);
            EXPECT_NEAR(r.rowActivity[1], 6, 1e-6);
            EXPECT_NEAR(r.rowDual[0], 0.75, 1e-7);
            EXPECT_NEAR(r.rowDual[1], 0.5, 1e-7);
            // Both columns are strictly inside their bounds at the optimum, so both reduced costs
            // are zero.
            EXPECT_NEAR(r.reducedCost[0], 0, 1e-7);
            EXPECT_NEAR(r.reducedCost[1], 0, 1e-7);
            EXPECT_EQ(log.text(), "") << "the log is off by default";
        }
    }
}

TEST(SolverCore, IntegerColumnsAreBranchedOnAndRelaxedOnRequest) {
    // max a + b, 2a + 2b <= 3, a, b integer in [0, 5]: the relaxation gives
    // 1.5, the integers 1.
    SolverModel m = makeModel({{0, 5, 1}, {0, 5, 1}}, {{-inf, 3}}, {{0, 0, 2}, {0, 1, 2}});
    m.maximize = true;
    // integer is indexed from 1 like the other column arrays; marking both columns turns the solve
    // into branch and bound, which r.mip reports.
    m.integer[1] = m.integer[2] = 1;
    NullSink log;
    SolverResult r = solveModel(m, {}, log);
    EXPECT_TRUE(r.mip);
    EXPECT_EQ(r.status, SolveStatus::Optimal);
    EXPECT_DOUBLE_EQ(r.objective, 1);
    // (1, 0) and (0, 1) are both optimal, so only the sum is checked.
    EXPECT_DOUBLE_EQ(r.x[0] + r.x[1], 1);
    // A MIP result carries no duals and no reduced costs, and both vectors stay empty.
    EXPECT_TRUE(r.rowDual.empty() && r.reducedCost.empty());
    // The search ran to its end, so the bound meets the objective and the gap is 0.
    EXPECT_DOUBLE_EQ(r.bestBound, 1);
    EXPECT_DOUBLE_EQ(r.gap, 0);

    SolverOptions relax;
    // relaxIntegers keeps the integer flags in the model but solves it as an LP, where 2a + 2b <=
    // 3 allows a + b = 1.5.
    relax.relaxIntegers = true;
    r = solveModel(m, relax, log);
    EXPECT_FALSE(r.mip);
    EXPECT_NEAR(r.objective, 1.5, 1e-9);
}

// An interrupt callback that ignores its argument and answers true from its first call, so the
// search stops at the first poll.
bool alwaysInterrupted(void*) noexcept { return true; }

TEST(SolverCore, AnInterruptStopsBranchAndBoundWithWhatItHas) {
    // Many equal-looking knapsack items: branch and bound has work to do.
    std::vector<std::array<double, 3>> columns;
    std::vector<Entry> entries;
    for (int j = 0; j < 40; ++j) {
        // Costs run from 10 to 22 and weights from 11 to 27, from multiples of j taken mod 13 and
        // mod 17, so no item stands far apart from the rest under the 200.5 capacity.
        columns.push_back({0, 1, 10.0 + (j * 7) % 13});
        entries.push_back({0, j, 11.0 + (j * 5) % 17});
    }
    SolverModel m = makeModel(columns, {{-inf, 200.5}}, entries);
    m.maximize = true;
    // Columns are numbered 1..ncols, as in the other GLPK-style arrays.
    for (std::size_t j = 1; j <= m.ncols; ++j) m.integer[j] = 1;
    SolverOptions options;
    options.interrupted = alwaysInterrupted;
    NullSink log;
    const SolverResult r = solveModel(m, options, log);
    // The interrupt may land before or after an integer point is found, so either status passes;
    // the status is printed as an int on failure.
    EXPECT_TRUE(r.status == SolveStatus::Feasible || r.status == SolveStatus::NoSolution)
        << static_cast<int>(r.status);
}

TEST(SolverCore, LimitsGiveFeasibleOrNoSolution) {
    // max the sum of a chain with x_j + x_{j+1} <= 1: the start is feasible.
    std::vector<std::array<double, 3>> columns;
    std::vector<std::array<double, 2>> rows;
    std::vector<Entry> entries;
    for (int j = 0; j < 100; ++j) columns.push_back({0, 1, 1 + j * 1e-3});
    for (int j = 0; j + 1 < 100; ++j) {
        rows.push_back({-inf, 1});
        // Row j holds x_j and x_{j+1}, which makes 99 rows with two entries each, 198 in all.
        entries.push_back({j, j, 1});
        entries.push_back({j, j + 1, 1});
    }
    SolverModel chain = makeModel(columns, rows, entries);
    chain.maximize = true;
    // Without the presolver: where it stops early it leaves no point to report.
    SolverOptions options;
    options.presolve = false;
    // The all-zero start meets every row, so one iteration leaves a point that is feasible but not
    // proved optimal.
    options.iterationLimit = 1;
    NullSink log;
    EXPECT_EQ(solveModel(chain, options, log).status, SolveStatus::Feasible);

    // a + b >= 5 with a, b in [0, 10], minimised: the start (0, 0) is infeasible.
    SolverModel start = makeModel({{0, 10, 1}, {0, 10, 2}}, {{5, inf}}, {{0, 0, 1}, {0, 1, 1}});
    // Zero iterations leave only the start, and since it breaks the row, the status is NoSolution
    // rather than Feasible.
    options.iterationLimit = 0;
    EXPECT_EQ(solveModel(start, options, log).status, SolveStatus::NoSolution);
}

TEST(SolverCore, TheLogComesInWholeLines) {
    // A sink that records each write: every write must end a line.
    struct Lines final : TextSink {
        std::vector<std::string> writes;
        // Each call to write becomes one record, so the checks below see exactly how solveModel
        // splits its output.
        void write(std::string_view text) override { writes.emplace_back(text); }
    } lines;
    SolverOptions options;
    options.logOn = true;
    options.presolve = false;  // the report glpsol prints with --nopresol
    const SolverResult r = solveModel(textbook(), options, lines);
    EXPECT_EQ(r.status, SolveStatus::Optimal);
    ASSERT_FALSE(lines.writes.empty());
    std::string all;
    for (const std::string& w : lines.writes) {
        // Together, the three checks on each write require it to be non-empty, to end in a newline
        // and to hold no other newline: one whole line per write.
        EXPECT_FALSE(w.empty());
        EXPECT_EQ(w.back(), '\n') << w;
        EXPECT_EQ(w.find('\n'), w.size() - 1) << w;
        all += w;
    }
    // The settings the simplex method runs with, then as glpsol prints it:
    // scaling, the basis, the method.
    EXPECT_EQ(lines.writes.front(),
              "Simplex settings: presolve off, pricing steepest-edge, ratio test harris, primal tolerance 1e-07, dual"
              " tolerance 1e-07, pivot tolerance 1e-09\n");
    // Scaling is on unless options.scale is cleared, so the GLPK report opens with it straight
    // after the settings line.
    EXPECT_THAT(all.substr(lines.writes.front().size()), StartsWith("Scaling...\n"));
    EXPECT_THAT(all, HasSubstr("\nConstructing initial basis...\n"));
    // The size line counts textbook()'s 2 rows, 2 columns and 4 entries.
    EXPECT_THAT(all, HasSubstr("GLPK Simplex Optimizer 5.0\n2 rows, 2 columns, 4 non-zeros\n"));
    EXPECT_THAT(all, ::testing::EndsWith("OPTIMAL LP SOLUTION FOUND\n"));

    options.scale = false;
    lines.writes.clear();
    solveModel(textbook(), options, lines);
    ASSERT_GE(lines.writes.size(), 2u);
    // With scaling off, the second write is the basis line, directly after the settings.
    EXPECT_EQ(lines.writes[1], "Constructing initial basis...\n");
}

TEST(SolverCore, AFatalGlpkErrorIsReportedAndTheNextSolveWorks) {
    // Passes checkModel yet trips an assertion in GLPK's interior-point method.
    const SolverModel trigger = makeModel({{0, 1e300, 1e-300}, {0, 1e300, 1}}, {{1e300, 1e300}},
                                          {{0, 0, 1e300}, {0, 1, 1e-300}});
    // checkModel's result converts to false when it finds no fault.
    ASSERT_FALSE(checkModel(trigger, true));
    SolverOptions interior;
    interior.method = SolveMethod::Interior;
    // Three rounds show that recovery from the fatal error repeats and does not only work once.
    for (int round = 0; round < 3; ++round) {
        StringSink log;
        // The fatal message must reach glpkError only: neither stdout nor the log sink may receive
        // any of it.
        testing::internal::CaptureStdout();
        const SolverResult failed = solveModel(trigger, interior, log);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(failed.glpkFailed);
        EXPECT_THAT(failed.glpkError, StartsWith("Assertion failed: "));
        EXPECT_EQ(log.text(), "");
        // The same interior method on a sound model right after the failure must still reach 31.
        const SolverResult next = solveModel(textbook(), interior, log);
        ASSERT_FALSE(next.glpkFailed);
        EXPECT_NEAR(next.objective, 31, 1e-7);
    }
}

// Logarithmic scaling works in memory made before GLPK's trap (a fatal error
// would jump over anything it owned): the workspace is sized only for a model
// beyond GLPK's scaling, for its rows and columns whichever are more, and
// scaling twice with it (a solve that runs the simplex method again) gives the
// same powers of 2 and scaled entries near 1.
TEST(SolverCore, ScalingInLogarithmsWorksInAWorkspaceMadeBeforehand) {
    // A model that GLPK can scale by itself leaves the workspace unsized.
    EXPECT_FALSE(ScalingWorkspace(textbook()).sized());
    // Three rows over two columns, then two rows over three: entries from 1e-200 to 1e200.
    const SolverModel tall = makeModel({{0, inf, 1}, {0, inf, 1}}, {{-inf, 1}, {-inf, 1}, {-inf, 1}},
                                       {{0, 0, 1e-200}, {1, 1, 1e200}, {2, 0, 1}, {2, 1, 1}});
    const SolverModel wide = makeModel({{0, inf, 1}, {0, inf, 1}, {0, inf, 1}}, {{-inf, 1}, {-inf, 1}},
                                       {{0, 0, 1e-200}, {0, 2, 1}, {1, 1, 1e200}, {1, 2, 1}});
    // On a thread of its own, whose GLPK environment the test frees: the
    // test thread's belongs to the sessions of the other tests.
    std::thread([&] {
        for (const SolverModel* m : {&tall, &wide}) {
            ScalingWorkspace work(*m);
            ASSERT_TRUE(work.sized());
            // There is one log slot per row and per column, counted from 1. low is sized from the
            // larger dimension, max(3, 2) + 1 = 4 for both tall and wide.
            EXPECT_EQ(work.rowLog.size(), m->nrows + 1);
            EXPECT_EQ(work.colLog.size(), m->ncols + 1);
            EXPECT_EQ(work.low.size(), std::max(m->nrows, m->ncols) + 1);
            // A bare problem of the right dimensions is enough, because the entries come from the
            // model and only the factors are read back from lp.
            glp_prob* lp = glp_create_prob();
            glp_add_rows(lp, static_cast<int>(m->nrows));
            glp_add_cols(lp, static_cast<int>(m->ncols));
            std::vector<double> first;
            for (int round = 0; round < 2; ++round) {
                scaleInLogarithms(lp, *m, true, work);
                std::vector<double> factors;
                for (int i = 1; i <= static_cast<int>(m->nrows); ++i) factors.push_back(glp_get_rii(lp, i));
                for (int j = 1; j <= static_cast<int>(m->ncols); ++j) factors.push_back(glp_get_sjj(lp, j));
                // Each factor must be an exact power of 2, so that the round trip through log2 and
                // exp2 gives it back unchanged.
                for (const double f : factors) EXPECT_EQ(std::exp2(std::round(std::log2(f))), f) << f;
                for (std::size_t k = 1; k <= m->nnz; ++k) {
                    // The scaled entry is r_i · a_ij · s_j. Inputs span 1e-200 to 1e200, and each
                    // scaled entry must still fall within three decades of 1.
                    const double scaled = glp_get_rii(lp, m->rowIdx[k]) * m->entryVal[k] * glp_get_sjj(lp, m->colIdx[k]);
                    EXPECT_GT(std::fabs(scaled), 1e-3) << "entry " << k;
                    EXPECT_LT(std::fabs(scaled), 1e3) << "entry " << k;
                }
                if (round == 0) first = factors;
                // The second round must repeat the first factor for factor, so nothing the
                // workspace keeps from one call changes the next.
                EXPECT_EQ(factors, first) << "round " << round;
            }
            glp_delete_prob(lp);
        }
        // Frees only the GLPK environment that this thread's calls created.
        glp_free_env();
    }).join();
}

// One row of the fault table. breakIt spoils textbook() in one place, and kind and index give what
// checkModel must report, with the index 0-based although the arrays are 1-based.
struct FaultCase {
    const char* name;
    std::function<void(SolverModel&)> breakIt;
    ModelFault::Kind kind;
    std::size_t index;
    // Passed to checkModel as its second argument; only the relaxed-integer case further down
    // passes false.
    bool integersKept = true;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ModelFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ModelFaults, AreFoundWithTheirIndex) {
    const FaultCase& c = GetParam();
    SolverModel m = textbook();
    // textbook() passes before the change, so whatever fault is found comes from breakIt alone.
    ASSERT_FALSE(checkModel(m, true));
    c.breakIt(m);
    const ModelFault fault = checkModel(m, c.integersKept);
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.index, c.index);
}

// Indices are 0-based. cost[2] is column 1, and rowIdx[3] is entry 2. For "entry repeated",
// colIdx[2] = 1 moves entry 1 onto row 1, column 1, the place of entry 0, so entry 1 is reported.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelFaults,
    ::testing::Values(
        FaultCase{"constant NaN", [](SolverModel& m) { m.constant = nan; }, ModelFault::ConstantNotFinite, 0},
        FaultCase{"cost -inf", [](SolverModel& m) { m.cost[2] = -inf; }, ModelFault::CostNotFinite, 1},
        FaultCase{"column lower NaN", [](SolverModel& m) { m.colLower[1] = nan; }, ModelFault::ColumnLowerInvalid, 0},
        FaultCase{"column lower +inf", [](SolverModel& m) { m.colLower[2] = inf; }, ModelFault::ColumnLowerInvalid, 1},
        FaultCase{"column upper -inf", [](SolverModel& m) { m.colUpper[2] = -inf; }, ModelFault::ColumnUpperInvalid, 1},
        FaultCase{"column bounds cross", [](SolverModel& m) { m.colLower[1] = 1e9; m.colUpper[1] = 1; },
                  ModelFault::ColumnBoundsCross, 0},
        FaultCase{"row lower +inf", [](SolverModel& m) { m.rowLower[2] = inf; }, ModelFault::RowLowerInvalid, 1},
        FaultCase{"row upper NaN", [](SolverModel& m) { m.rowUpper[1] = nan; }, ModelFault::RowUpperInvalid, 0},
        FaultCase{"row bounds cross", [](SolverModel& m) { m.rowLower[2] = 7; }, ModelFault::RowBoundsCross, 1},
        FaultCase{"integer with a fractional bound", [](SolverModel& m) { m.integer[2] = 1; m.colUpper[2] = 2.5; },
                  ModelFault::IntegerBoundFractional, 1},
        FaultCase{"entry row 0 (GLPK numbering)", [](SolverModel& m) { m.rowIdx[3] = 0; },
                  ModelFault::EntryRowOutOfRange, 2},
        FaultCase{"entry column beyond the last", [](SolverModel& m) { m.colIdx[4] = 3; },
                  ModelFault::EntryColumnOutOfRange, 3},
        FaultCase{"entry +inf", [](SolverModel& m) { m.entryVal[1] = inf; }, ModelFault::EntryNotFinite, 0},
        FaultCase{"entry repeated", [](SolverModel& m) { m.colIdx[2] = 1; }, ModelFault::EntryRepeated, 1}),
    [](const auto& param) {
        // gtest accepts only letters, digits and underscores in test names, so every other
        // character of the case name becomes '_'.
        std::string name = param.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(SolverCore, AFractionalBoundIsFineWhenIntegersAreRelaxed) {
    SolverModel m = textbook();
    m.integer[2] = 1;
    m.colUpper[2] = 2.5;
    // The same fractional bound that the table refuses with integers kept is accepted when they
    // are relaxed.
    EXPECT_FALSE(checkModel(m, false));
}

TEST(SolverCore, SizesBeyondGlpksLimitsAreRefusedBeforeAllocation) {
    // The largest sizes accepted are 1e8 columns, 1e8 rows and 5e8 entries; one more in any of
    // them gives the fault for that limit.
    EXPECT_FALSE(checkModelSizes(100000000, 100000000, 500000000));
    EXPECT_EQ(checkModelSizes(100000001, 0, 0).kind, ModelFault::TooManyColumns);
    EXPECT_EQ(checkModelSizes(0, 100000001, 0).kind, ModelFault::TooManyRows);
    EXPECT_EQ(checkModelSizes(0, 0, 500000001).kind, ModelFault::TooManyEntries);
    SolverModel m;
    // A size no memory can hold surfaces from allocate as std::bad_alloc.
    EXPECT_THROW(m.allocate(std::numeric_limits<std::size_t>::max() / 2, 0, 0), std::bad_alloc);
}

TEST(SolverCore, AnEmptyModelIsOptimalWithItsConstant) {
    SolverModel m;
    // With no rows, columns or entries, each method must report the constant alone as the optimum.
    m.allocate(0, 0, 0);
    m.constant = 4.5;
    for (SolveMethod method : {SolveMethod::Simplex, SolveMethod::DualSimplex, SolveMethod::Interior}) {
        SolverOptions options;
        options.method = method;
        NullSink log;
        const SolverResult r = solveModel(m, options, log);
        ASSERT_FALSE(r.glpkFailed) << r.glpkError;
        EXPECT_EQ(r.status, SolveStatus::Optimal);
        EXPECT_DOUBLE_EQ(r.objective, 4.5);
    }
}

// The values GLPK's parameter checks stop the process on are refused before a
// solve; the edges of each range are taken, GLPK's defaults among them.
TEST(SolverCore, SettingsGlpkWouldStopOnAreRefused) {
    // Default settings pass, so each case below starts from a valid pair and changes a single
    // field.
    EXPECT_TRUE(validSettings(SearchSettings{}, SimplexSettings{}));
    struct Case {
        const char* what;
        std::function<void(SearchSettings&, SimplexSettings&)> change;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"first branching rule", [](SearchSettings& s, SimplexSettings&) { s.branching = 1; }, true},
        {"last branching rule", [](SearchSettings& s, SimplexSettings&) { s.branching = 5; }, true},
        {"branching 0", [](SearchSettings& s, SimplexSettings&) { s.branching = 0; }, false},
        {"branching 6", [](SearchSettings& s, SimplexSettings&) { s.branching = 6; }, false},
        {"last backtracking rule", [](SearchSettings& s, SimplexSettings&) { s.backtracking = 4; }, true},
        {"backtracking 5", [](SearchSettings& s, SimplexSettings&) { s.backtracking = 5; }, false},
        {"proximity 1 ms", [](SearchSettings& s, SimplexSettings&) { s.proximitySeconds = 0.001; }, true},
        {"proximity negative", [](SearchSettings& s, SimplexSettings&) { s.proximitySeconds = -1; }, false},
        {"proximity NaN", [](SearchSettings& s, SimplexSettings&) { s.proximitySeconds = nan; }, false},
        {"proximity past an int of ms", [](SearchSettings& s, SimplexSettings&) { s.proximitySeconds = 3e6; },
         false},
        {"primal tolerance 0.999", [](SearchSettings&, SimplexSettings& x) { x.primalTolerance = 0.999; }, true},
        {"primal tolerance 1", [](SearchSettings&, SimplexSettings& x) { x.primalTolerance = 1; }, false},
        {"dual tolerance 0", [](SearchSettings&, SimplexSettings& x) { x.dualTolerance = 0; }, false},
        {"dual tolerance NaN", [](SearchSettings&, SimplexSettings& x) { x.dualTolerance = nan; }, false},
        {"pivot tolerance -inf", [](SearchSettings&, SimplexSettings& x) { x.pivotTolerance = -inf; }, false},
        {"pivot tolerance 1e-300", [](SearchSettings&, SimplexSettings& x) { x.pivotTolerance = 1e-300; }, true},
    };
    for (const Case& c : cases) {
        SearchSettings search;
        SimplexSettings simplex;
        c.change(search, simplex);
        EXPECT_EQ(validSettings(search, simplex), c.valid) << c.what;
    }
}

// Cuts and the branching rule reach GLPK: its log names the cuts it adds and
// the search ends at the same optimum whatever the rule.
TEST(SolverCore, TheSearchSettingsReachGlpk) {
    // max 5a + 4b + 3c, 2a + 3b + c <= 5, 4a + b + 2c <= 11, 3a + 4b + 2c <= 8, integers.
    SolverModel m;
    // Three columns, three rows and a full 3 by 3 matrix of 9 entries, filled by hand in 1-based
    // numbering.
    m.allocate(3, 3, 9);
    m.maximize = true;
    const double costs[] = {5, 4, 3};
    const double matrix[3][3] = {{2, 3, 1}, {4, 1, 2}, {3, 4, 2}};
    const double rhs[] = {5, 11, 8};
    std::size_t k = 1;
    for (std::size_t j = 1; j <= 3; ++j) {
        m.cost[j] = costs[j - 1];
        m.colLower[j] = 0;
        m.colUpper[j] = inf;
        m.integer[j] = 1;
    }
    for (std::size_t i = 1; i <= 3; ++i) {
        m.rowLower[i] = -inf;
        m.rowUpper[i] = rhs[i - 1];
        // k advances along each row, so the entries are stored row by row: k = 1..3 is row 1, k =
        // 4..6 is row 2.
        for (std::size_t j = 1; j <= 3; ++j, ++k) {
            m.rowIdx[k] = static_cast<int>(i);
            m.colIdx[k] = static_cast<int>(j);
            m.entryVal[k] = matrix[i - 1][j - 1];
        }
    }
    // All five branching rules that validSettings accepts; each must reach the same objective.
    for (int branching = 1; branching <= 5; ++branching) {
        SolverOptions options;
        options.logOn = true;
        options.presolve = false;  // GLPK's MIP presolver would leave no search on so small a model
        // Gomory and MIR cuts are switched on and cover cuts are left off, which the log checks
        // below tell apart.
        options.search.gomory = options.search.mir = true;
        options.search.branching = branching;
        StringSink log;
        const SolverResult r = solveModel(m, options, log);
        ASSERT_FALSE(r.glpkFailed) << r.glpkError;
        EXPECT_EQ(r.status, SolveStatus::Optimal) << branching;
        // One point reaching 13 is a = 2, b = 0, c = 1, with rows 5 <= 5, 10 <= 11 and 8 <= 8, and
        // objective 10 + 3.
        EXPECT_DOUBLE_EQ(r.objective, 13) << branching;
        EXPECT_THAT(log.text(), HasSubstr("Gomory's cuts enabled")) << branching;
        EXPECT_THAT(log.text(), HasSubstr("MIR cuts enabled")) << branching;
        EXPECT_THAT(log.text(), Not(HasSubstr("Cover cuts enabled"))) << branching;
        EXPECT_THAT(log.text(), HasSubstr("Search settings: MIP presolve off, cuts gomory mir, branching ")) << branching;
    }
}

}  // namespace
}  // namespace kestrovan
