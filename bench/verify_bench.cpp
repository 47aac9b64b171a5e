// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of checking a solve's point against the model (point_check.h), next
// to the solve it follows: the generated LP of bench/solver_bench_model.h at
// 10^4, 10^5 and 10^6 matrix entries, solved by the core (solveModel, which
// runs the check), and the check alone on the point it found, the median of
// many runs. Prints one line per size. bench/verify-bench.sh builds and runs it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "point_check.h"
#include "solver.h"
#include "solver_bench_model.h"
#include "text_output.h"

namespace {

using Clock = std::chrono::steady_clock;

kestrovan::SolverModel toSolverModel(const kestrovan::bench::LpModel& lp) {
    kestrovan::SolverModel m;
    m.allocate(static_cast<std::size_t>(lp.ncols), static_cast<std::size_t>(lp.nrows), lp.entryVal.size());
    for (std::size_t j = 0; j < m.ncols; ++j) {
        m.colLower[j + 1] = lp.colLower[j];
        m.colUpper[j + 1] = lp.colUpper[j];
        m.cost[j + 1] = lp.cost[j];
    }
    for (std::size_t i = 0; i < m.nrows; ++i) {
        m.rowLower[i + 1] = lp.rowLower[i];
        m.rowUpper[i + 1] = lp.rowUpper[i];
    }
    for (std::size_t k = 0; k < m.nnz; ++k) {
        m.rowIdx[k + 1] = lp.entryRow[k] + 1;
        m.colIdx[k + 1] = lp.entryCol[k] + 1;
        m.entryVal[k + 1] = lp.entryVal[k];
    }
    return m;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    std::printf("%10s %12s %12s %10s\n", "entries", "solve ms", "check ms", "check/solve");
    for (const long entries : {10000L, 100000L, 1000000L}) {
        const kestrovan::SolverModel model = toSolverModel(kestrovan::bench::generateLpModel(entries));
        kestrovan::NullSink quiet;
        std::vector<double> solveMs, checkMs;
        kestrovan::SolverResult result;
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            result = kestrovan::solveModel(model, kestrovan::SolverOptions{}, quiet);
            solveMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (result.status != kestrovan::SolveStatus::Optimal) {
            std::fprintf(stderr, "the generated LP of %ld entries did not solve to an optimum\n", entries);
            return 1;
        }
        kestrovan::PointCheckWork work(model.nrows);
        int faults = 0;
        for (int run = 0; run < 20 * runs; ++run) {
            const auto start = Clock::now();
            faults += kestrovan::checkPoint(model, result.x.data(), false, work) ? 1 : 0;
            checkMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (faults != 0) {
            std::fprintf(stderr, "the check refused the optimum of %ld entries\n", entries);
            return 1;
        }
        const double solve = median(solveMs), check = median(checkMs);
        std::printf("%10ld %12.2f %12.3f %9.2f%%\n", entries, solve, check, 100.0 * check / solve);
    }
    return 0;
}
