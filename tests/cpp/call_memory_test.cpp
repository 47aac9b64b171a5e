// SPDX-License-Identifier: GPL-3.0-or-later
// The call's working memory, kept on its thread from one call to the next:
// a second call of a model no larger than the last takes (almost) no fresh
// page, calls of falling size do not grow the process, a model beyond the
// bound is not kept, and a thread that ends leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "call.h"
#include "problem_data.h"
#include "process_memory.h"
#include "test_problems.h"
#include "text_output.h"

namespace kestrovan {
namespace {

// One call as the JVM's entry point makes it: into the thread's workspace,
// checked, run (selector 3: build and basis), released.
void callOnThisThread(const RingArrays& a) {
    CallWorkspace& workspace = threadCallWorkspace();
    ASSERT_FALSE(fillProblemData(workspace.data, 3, a.obj, a.ai, a.aj, a.amatrix, a.rhs, a.type, a.lb, a.ub));
    ASSERT_FALSE(validate(workspace.data));
    NullSink out;
    ASSERT_FALSE(runCall(workspace.data, out).glpkFailed);
    workspace.release();
}

TEST(CallMemory, ReleaseKeepsMemoryUpToTheBoundOnly) {
    ProblemData data;
    data.allocate(10, 5, 20);
    data.release();
    EXPECT_EQ(data.nnz, 0u);
    EXPECT_TRUE(data.entryVal.empty());
    EXPECT_GT(data.capacityBytes(), 0u) << "a small model's arrays stay for the next call";

    // Sizing leaves the slots unwritten, so this costs address space only.
    data.allocate(0, 0, kKeptWorkingBytes / sizeof(double));
    data.release();
    EXPECT_EQ(data.capacityBytes(), 0u) << "arrays beyond the bound go back to the system";
}

// Sanitizers bring allocators of their own, which hold and poison memory.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);  // the concurrent echo's thread included
    return usage.ru_minflt;
}

// After a first call of the largest model, calls of it and of smaller ones
// fault in (almost) nothing: the working copy, the matrix's layout, the
// checks' tables and GLPK's own memory are all at hand. Before the workspace
// and the heap thresholds, a call of 10^5 entries took about 2,500 faults.
TEST(CallMemory, CallsOfModelsNoLargerThanTheLastTakeNoFreshPages) {
    struct Case {
        std::size_t first, then;
    };
    // GLPK's problem of the largest ring takes about 30 MB, within the 64 MB of
    // free heap the thresholds keep at hand.
    const Case cases[] = {{5000, 5000}, {50000, 50000}, {100000, 100000}, {100000, 20000}};
    for (const Case& c : cases) {
        std::thread([&c] {
            const RingArrays first(c.first), then(c.then);
            callOnThisThread(first);
            callOnThisThread(first);
            constexpr int kCalls = 5;
            const long before = minorFaults();
            for (int k = 0; k < kCalls; ++k) callOnThisThread(then);
            const double perCall = static_cast<double>(minorFaults() - before) / kCalls;
            // A few faults remain for GLPK's and the echo thread's stack.
            EXPECT_LT(perCall, 40.0) << 2 * c.first << " then " << 2 * c.then << " entries";
        }).join();
    }
}

// Calls of falling size reuse what the largest left: the process does not
// grow from one round of them to the next.
TEST(CallMemory, CallsOfFallingSizeDoNotGrowTheProcess) {
    std::thread([] {
        std::vector<RingArrays> models;
        for (std::size_t n = 200000; n >= 1000; n /= 3) models.emplace_back(n);
        auto round = [&models] {
            for (const RingArrays& m : models) callOnThisThread(m);
        };
        round();
        round();
        const long before = residentKb();
        ASSERT_GT(before, 0);
        for (int r = 0; r < 5; ++r) round();
        const long after = residentKb();
        EXPECT_LT(after - before, 2048) << "resident kB before " << before << ", after " << after;
    }).join();
}

// Every thread frees its workspace as it ends: 10^4 threads that each make
// one call of 4,000 entries leave resident memory where the first thousand
// left it (kept, each workspace would hold about 110 kB: 1 GB in all).
TEST(CallMemory, ShortLivedThreadsLeaveNoWorkingMemoryBehind) {
    constexpr int kWarmUp = 1000, kThreads = 10000;
    const RingArrays model(2000);
    auto callOnNewThreads = [&model](int count) {
        for (int t = 0; t < count; ++t) std::thread([&model] { callOnThisThread(model); }).join();
    };
    callOnNewThreads(kWarmUp);
    const long before = residentKb();
    ASSERT_GT(before, 0);
    callOnNewThreads(kThreads - kWarmUp);
    const long after = residentKb();
    EXPECT_LT(after - before, 8192) << "resident kB before " << before << ", after " << after;
}
#endif

}  // namespace
}  // namespace kestrovan
