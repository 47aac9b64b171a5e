// SPDX-License-Identifier: GPL-3.0-or-later
// Where the time of one call goes, phase by phase, without a JVM: the same
// steps the entry point takes, each timed on its own, then the whole call as
// the entry point runs it. Run with standard output sent to /dev/null; one
// Markdown table row of medians (ms) goes to standard error.
//
//   phases_bench ENTRIES REPS
#include <glpk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <thread>
#include <vector>

#include "bench_model.h"
#include "input_echo.h"
#include "call.h"
#include "glpk_load.h"
#include "problem_data.h"
#include "text_output.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: phases_bench ENTRIES REPS\n");
        return 2;
    }
    const auto model = kestrovan::bench::generateModel(std::atoll(argv[1]));
    const int reps = std::atoi(argv[2]);
    constexpr int kPhases = 9;
    // fill, validate, echo, buildProblem (the matrix loaded line by line),
    // glp_adv_basis, delete and glp_free_env; the same problem built with
    // glp_load_matrix instead and its basis, for comparison; and the whole call
    // (runCall: the echo beside the build, then the basis).
    std::vector<double> times[kPhases];
    int status = 0;

    // On a thread of its own, as a JVM calls native code from a thread other
    // than the process's first: the C library's allocator serves such a thread
    // from a heap of its own, which it trims differently.
    std::thread caller([&] {
        for (int r = 0; r < reps; ++r) {
            double t[kPhases];
            auto start = Clock::now();
            kestrovan::ProblemData data;
            if (auto e = kestrovan::fillProblemData(data, 3, model.obj, model.ai, model.aj, model.amatrix, model.rhs,
                                                    model.type, model.lb, model.ub)) {
                std::fprintf(stderr, "%s\n", e.message.c_str());
                status = 1;
                return;
            }
            t[0] = msSince(start);
            start = Clock::now();
            if (auto e = kestrovan::validate(data)) {
                std::fprintf(stderr, "%s\n", e.message.c_str());
                status = 1;
                return;
            }
            t[1] = msSince(start);
            start = Clock::now();
            {
                kestrovan::StdoutSink out;
                kestrovan::writeEcho(data, out);
                std::fflush(stdout);
            }
            t[2] = msSince(start);
            // GLPK's part both ways, taking turns at going first, so that
            // neither always meets the memory the other has just given back:
            // regrouped at any size (build, basis and teardown in t[3..5]) and
            // as triplets for glp_load_matrix (build and basis in t[6..7]).
            const auto glpkPart = [&](std::size_t regroupFrom, double* phase, bool timeTeardown) {
                auto from = Clock::now();
                glp_init_env();
                const kestrovan::MatrixLayout matrix =
                    kestrovan::planMatrixLoad(data.nrows, data.ncols, data.nnz, data.rowIdx.data(),
                                              data.colIdx.data(), data.entryVal.data(), regroupFrom);
                glp_prob* lp = kestrovan::buildProblem(data, matrix);
                phase[0] = msSince(from);
                from = Clock::now();
                glp_adv_basis(lp, 0);
                phase[1] = msSince(from);
                from = Clock::now();
                glp_delete_prob(lp);
                glp_free_env();
                if (timeTeardown) phase[2] = msSince(from);
            };
            const auto byLines = [&] { glpkPart(0, t + 3, true); };
            const auto byTriplets = [&] { glpkPart(SIZE_MAX, t + 6, false); };
            if (r % 2 == 0) {
                byLines();
                byTriplets();
            } else {
                byTriplets();
                byLines();
            }
            // The whole call as the entry point runs it: the echo beside GLPK's build,
            // the basis, the marker.
            kestrovan::ProblemData whole = data;
            start = Clock::now();
            {
                kestrovan::StdoutSink out;
                kestrovan::runCall(whole, out);
            }
            t[8] = msSince(start);
            for (int p = 0; p < kPhases; ++p) times[p].push_back(t[p]);
        }
    });
    caller.join();
    if (status != 0) return status;

    // One Markdown table row: entries, then the median of each phase in ms.
    std::fprintf(stderr, "| %zu |", model.ai.size());
    for (int p = 0; p < kPhases; ++p) {
        std::sort(times[p].begin(), times[p].end());
        std::fprintf(stderr, " %.2f |", times[p][times[p].size() / 2]);
    }
    std::fprintf(stderr, "\n");
    return 0;
}
