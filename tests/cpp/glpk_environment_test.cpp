// SPDX-License-Identifier: GPL-3.0-or-later
// GLPK's environment kept per thread: from a thread's first session to its
// end, rebuilt after a fatal error, untouched by a session opened inside
// another one, and gone with the thread that had it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <thread>

#include <glpk.h>

#include "glpk_environment.h"
#include "glpk_session.h"
#include "process_memory.h"
#include "solver.h"
#include "text_output.h"

namespace kestrovan {
namespace {

using ::testing::HasSubstr;

constexpr double inf = std::numeric_limits<double>::infinity();

// max 5x + 4y s.t. 6x + 4y <= 24, x + 2y <= 6: 21 at (3, 1.5).
SolverModel smallModel() {
    SolverModel m;
    m.allocate(2, 2, 4);
    m.maximize = true;
    m.cost = {0, 5, 4};
    m.colUpper = {0, inf, inf};
    m.rowLower = {0, -inf, -inf};
    m.rowUpper = {0, 24, 6};
    m.rowIdx = {0, 1, 1, 2, 2};
    m.colIdx = {0, 1, 2, 1, 2};
    m.entryVal = {0, 6, 4, 1, 2};
    return m;
}

// GLPK takes adding no rows as misuse: a fatal error of its own.
void fatalStep(glp_prob*& problem, const void*) {
    problem = glp_create_prob();
    glp_add_rows(problem, 0);
}

// A problem of one row and one column, then its advanced basis, which writes a line.
void buildAndBasisStep(glp_prob*& problem, const void*) {
    problem = glp_create_prob();
    glp_add_rows(problem, 1);
    glp_add_cols(problem, 1);
    glp_set_row_bnds(problem, 1, GLP_UP, 0.0, 1.0);
    const int ind[] = {0, 1};
    const double val[] = {0, 1.0};
    glp_set_mat_row(problem, 1, 1, ind, val);
    glp_adv_basis(problem, 0);
}

void simplexStep(glp_prob*& problem, const void*) { glp_simplex(problem, nullptr); }

TEST(GlpkEnvironment, IsKeptFromTheThreadsFirstSessionOn) {
    std::thread([] {
        for (int solve = 0; solve < 3; ++solve) {
            StringSink log;
            ASSERT_NEAR(solveModel(smallModel(), SolverOptions{}, log).objective, 21, 1e-9);
            EXPECT_FALSE(glpkInUse());
            EXPECT_EQ(glp_init_env(), 1) << "the environment went with the solve";
        }
    }).join();
}

// GLPK cannot go on after a fatal error: the environment is freed and the next
// session on the thread sets up another, again and again.
TEST(GlpkEnvironment, AFatalErrorOnAKeptEnvironmentIsFollowedByAWorkingOne) {
    std::thread([] {
        StringSink log;
        ASSERT_FALSE(solveModel(smallModel(), SolverOptions{}, log).glpkFailed);
        for (int round = 0; round < 3; ++round) {
            {
                NullSink out;
                GlpkSession session(out);
                EXPECT_FALSE(session.run(fatalStep, nullptr));
                EXPECT_THAT(session.error(), HasSubstr("invalid number of rows"));
            }
            EXPECT_FALSE(glpkInUse());
            const SolverResult next = solveModel(smallModel(), SolverOptions{}, log);
            ASSERT_FALSE(next.glpkFailed) << next.glpkError;
            EXPECT_NEAR(next.objective, 21, 1e-9);
        }
    }).join();
}

// Runs a callback on the first line written to it, then keeps the lines.
class LineSink final : public TextSink {
public:
    explicit LineSink(std::function<void()> onFirst) : onFirst_(std::move(onFirst)) {}
    void write(std::string_view text) override {
        if (text_.empty() && onFirst_) onFirst_();
        text_.append(text);
    }
    const std::string& text() const { return text_; }

private:
    std::function<void()> onFirst_;
    std::string text_;
};

// A session opened from the outer session's log (as a log consumer that
// solves would) fails at once, whatever its step, and runs nothing; the outer
// session keeps its environment, its problem and its hooks.
TEST(GlpkEnvironment, ASessionInsideAnotherOnTheSameThreadLeavesGlpkToTheOuterOne) {
    for (const GlpkSession::Step inner : {fatalStep, buildAndBasisStep}) {
        bool innerRan = true, innerFailed = false;
        std::string innerError;
        LineSink log([&] {
            NullSink out;
            GlpkSession nested(out);
            innerRan = nested.run(inner, nullptr);
            innerFailed = nested.failed();
            innerError = nested.error();
        });
        {
            GlpkSession outer(log);
            ASSERT_TRUE(outer.run(buildAndBasisStep, nullptr));
            EXPECT_TRUE(glpkInUse());
            ASSERT_TRUE(outer.run(simplexStep, nullptr)) << outer.error();
            EXPECT_EQ(glp_get_status(outer.problem()), GLP_OPT);
        }
        EXPECT_FALSE(innerRan);
        EXPECT_TRUE(innerFailed);
        EXPECT_EQ(innerError, kGlpkInUseMessage);
        EXPECT_THAT(log.text(), HasSubstr("Constructing initial basis"));
        EXPECT_THAT(log.text(), HasSubstr("OPTIMAL LP SOLUTION FOUND")) << "the outer session lost its hooks";
        EXPECT_FALSE(glpkInUse());
    }
}

// Sanitizers bring allocators of their own, which hold freed memory back.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Every thread that ends frees its environment on the way out: 10^4 threads
// that each solve once leave resident memory where the first thousand left it
// (without the free, each leaves GLPK's environment behind, over 40 MB in all).
TEST(GlpkEnvironment, ShortLivedThreadsLeaveNoMemoryBehind) {
    constexpr int kWarmUp = 1000, kThreads = 10000;
    const SolverModel model = smallModel();
    auto solveOnNewThreads = [&model](int count) {
        for (int t = 0; t < count; ++t)
            std::thread([&model] {
                NullSink log;
                if (solveModel(model, SolverOptions{}, log).glpkFailed) std::abort();
            }).join();
    };
    solveOnNewThreads(kWarmUp);
    const long before = residentKb();
    ASSERT_GT(before, 0);
    solveOnNewThreads(kThreads - kWarmUp);
    const long after = residentKb();
    EXPECT_LT(after - before, 4096) << "resident kB before " << before << ", after " << after;
}
#endif

// GLPK's memory, freed at the end of each solve, stays with the C library for
// the thread's next solve rather than going back to the system and being
// faulted in again: 10^4 entries, 20 solves on a thread (72 faults a solve
// with the C library's own thresholds).
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(GlpkEnvironment, SolvesOnAThreadKeepGlpksFreedMemoryAtHand) {
    constexpr std::size_t kColumns = 5000, kRows = 2500;
    SolverModel m;
    m.allocate(kColumns, kRows, 2 * kColumns);
    for (std::size_t j = 1; j <= kColumns; ++j) {
        m.cost[j] = 1.0 + static_cast<double>(j % 7);
        m.colUpper[j] = 10;
        for (std::size_t t = 0; t < 2; ++t) {
            const std::size_t k = 2 * (j - 1) + t + 1;
            m.rowIdx[k] = static_cast<int>((j + t * kRows / 2) % kRows + 1);
            m.colIdx[k] = static_cast<int>(j);
            m.entryVal[k] = t == 0 ? 1.0 : 2.0;
        }
    }
    for (std::size_t i = 1; i <= kRows; ++i) {
        m.rowLower[i] = -inf;
        m.rowUpper[i] = 10;
    }
    ASSERT_FALSE(checkModel(m, true));
    std::thread([&m] {
        SolverOptions options;
        options.presolve = false;
        NullSink log;
        ASSERT_EQ(solveModel(m, options, log).status, SolveStatus::Optimal);
        solveModel(m, options, log);
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        constexpr int kSolves = 20;
        for (int s = 0; s < kSolves; ++s) solveModel(m, options, log);
        getrusage(RUSAGE_THREAD, &after);
        EXPECT_LT(static_cast<double>(after.ru_minflt - before.ru_minflt) / kSolves, 5.0);
    }).join();
}
#endif

}  // namespace
}  // namespace kestrovan
