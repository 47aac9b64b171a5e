// SPDX-License-Identifier: GPL-3.0-or-later
// One call as the JVM's entry point runs it: the echo (on its own
// thread for large models) whole and before GLPK's first line, the notice
// together with the marker, and GLPK left clean on the thread whatever the
// sink does. Run under ThreadSanitizer too (the sanitizer builds).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <glpk.h>
#include <sys/resource.h>

#include "call.h"
#include "input_echo.h"
#include "problem_data.h"
#include "test_problems.h"
#include "text_output.h"

namespace kestrovan {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The ring of test_problems.h, checked. Echo lines: 3n + 2n + 2n.
ProblemData ringModel(std::size_t n, std::uint16_t selector) {
    const RingArrays a(n);
    ProblemData data;
    EXPECT_FALSE(fillProblemData(data, selector, a.obj, a.ai, a.aj, a.amatrix, a.rhs, a.type, a.lb, a.ub));
    EXPECT_FALSE(validate(data));
    return data;
}

// The smallest ring whose echo goes to a second thread.
constexpr std::size_t kLargeRing = kConcurrentEchoLines / 7 + 1;

std::string echoOf(const ProblemData& data) {
    StringSink echo;
    writeEcho(data, echo);
    return echo.text();
}

// Small models take the echo on the calling thread, large ones on a second
// thread; either way the text is the echo, then GLPK's report from its first
// line, then the closing text.
TEST(Call, EchoIsWholeAndFirstOnBothPaths) {
    for (const std::size_t n : {std::size_t{3}, kLargeRing}) {
        for (const std::uint16_t selector : std::vector<std::uint16_t>{0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " selector " << selector);
            ProblemData data = ringModel(n, selector);
            EXPECT_EQ(echoLines(data) >= kConcurrentEchoLines, n == kLargeRing);
            const std::string echo = echoOf(data);
            StringSink out;
            const CallOutcome outcome = runCall(data, out);
            ASSERT_FALSE(outcome.glpkFailed) << outcome.glpkError;
            EXPECT_EQ(data.ncols, 0u);  // the call frees its working copy
            ASSERT_THAT(out.text(), StartsWith(echo));
            const std::string rest = out.text().substr(echo.size());
            EXPECT_THAT(rest, StartsWith("Constructing initial basis...\n"));
            const std::string closing = selector == 2 ? "Method Currently not Supported! /naqui????" : "aqui????";
            EXPECT_THAT(rest, EndsWith(closing));
            if (selector == 0) {
                EXPECT_THAT(rest, HasSubstr("OPTIMAL LP SOLUTION FOUND\n"));
            }
        }
    }
}

// Several threads run large models at once, each with the echo on a thread of
// its own; each call's text must be its own, whole and in order.
TEST(Call, ThreadsRunLargeModelsAtOnce) {
    constexpr int kThreads = 4, kCalls = 3;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            for (int c = 0; c < kCalls; ++c) {
                ProblemData data =
                    ringModel(kLargeRing + static_cast<std::size_t>(t * 10 + c), static_cast<std::uint16_t>(c % 2));
                const std::string echo = echoOf(data);
                StringSink out;
                const CallOutcome outcome = runCall(data, out);
                if (outcome.glpkFailed || !out.text().starts_with(echo + "Constructing initial basis...\n") ||
                    !out.text().ends_with("aqui????"))
                    failures[static_cast<std::size_t>(t)] += "call " + std::to_string(c) + " ";
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], "") << "thread " << t;
}

// A sink that throws once it has taken `allowed` writes.
class FailingSink final : public TextSink {
public:
    FailingSink(int allowed, bool outOfMemory) : allowed_(allowed), outOfMemory_(outOfMemory) {}
    void write(std::string_view) override {
        if (allowed_-- > 0) return;
        if (outOfMemory_) throw std::bad_alloc();
        throw std::runtime_error("sink cannot write");
    }

private:
    int allowed_;
    bool outOfMemory_;
};

// GLPK's text on this thread reaches standard output, as it does with no hook
// installed: no hook of a finished call is left pointing at its dead frame.
void expectGlpkWritesWhereItsDefaultSendsIt() {
    glp_prob* lp = glp_create_prob();
    glp_add_rows(lp, 1);
    glp_add_cols(lp, 1);
    testing::internal::CaptureStdout();
    glp_adv_basis(lp, 0);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Constructing initial basis"));
    glp_delete_prob(lp);
}

// Whatever write of a call throws (the echo, a line of GLPK's report, the
// notice with the marker), the exception leaves the call with GLPK's
// environment kept for the thread and the call's hooks gone, so the next GLPK
// text on this thread goes where GLPK sends it by default and the next call
// works.
TEST(Call, ASinkThatThrowsLeavesGlpkCleanOnTheThread) {
    for (const std::size_t n : {std::size_t{3}, kLargeRing}) {
        for (const std::uint16_t selector : std::vector<std::uint16_t>{0, 2}) {
            for (int allowed = 0; allowed < 4; ++allowed) {
                SCOPED_TRACE(testing::Message() << "n " << n << " selector " << selector << " allowed " << allowed);
                std::thread([&] {
                    ProblemData data = ringModel(n, selector);
                    FailingSink sink(allowed, allowed % 2 == 0);
                    bool threw = false;
                    try {
                        runCall(data, sink);
                    } catch (const std::exception&) {
                        threw = true;
                    }
                    // Text lost inside GLPK's hook is dropped there; the
                    // closing text is written outside it, so every call throws.
                    EXPECT_TRUE(threw);
                    // A sink that failed on the echo threw before GLPK was set up.
                    const bool madeHere = glp_init_env() == 0;
                    expectGlpkWritesWhereItsDefaultSendsIt();
                    if (madeHere) glp_free_env();

                    ProblemData again = ringModel(n, selector);
                    StringSink out;
                    EXPECT_FALSE(runCall(again, out).glpkFailed);
                    EXPECT_THAT(out.text(), EndsWith("aqui????"));
                }).join();
            }
        }
    }
}

// A thread that had its own GLPK environment keeps it, without our hooks,
// after a call whose sink throws.
TEST(Call, ASinkThatThrowsKeepsTheThreadsOwnEnvironmentWithoutHooks) {
    std::thread([] {
        ASSERT_EQ(glp_init_env(), 0);
        ProblemData data = ringModel(3, 2);
        FailingSink sink(3, true);
        EXPECT_THROW(runCall(data, sink), std::bad_alloc);
        EXPECT_EQ(glp_init_env(), 1);
        expectGlpkWritesWhereItsDefaultSendsIt();
        glp_free_env();
    }).join();
}

// GLPK's memory is freed at the end of every call, and the C library's
// allocator would hand it back to the system block by block, only for the next
// call to fault it in again. Calls on one thread after the first find it still
// there: a run of calls of 16,000 entries takes almost no page faults (50 a
// call without it).
// (Sanitizers bring allocators of their own, so the count means nothing there.)
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Call, CallsOnAThreadKeepGlpksFreedMemoryAtHand) {
    constexpr std::size_t kRing = 8000;  // 16,000 entries: GLPK's memory passes the trim threshold
    constexpr int kCalls = 20;
    std::thread([] {
        std::vector<ProblemData> models;
        for (int c = 0; c < kCalls + 2; ++c) models.push_back(ringModel(kRing, 3));
        NullSink out;
        runCall(models[0], out);
        runCall(models[1], out);
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        for (int c = 2; c < kCalls + 2; ++c) runCall(models[static_cast<std::size_t>(c)], out);
        getrusage(RUSAGE_THREAD, &after);
        const double faultsPerCall = static_cast<double>(after.ru_minflt - before.ru_minflt) / kCalls;
        EXPECT_LT(faultsPerCall, 5.0);
    }).join();
}
#endif

}  // namespace
}  // namespace kestrovan
