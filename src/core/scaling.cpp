// SPDX-License-Identifier: GPL-3.0-or-later
#include "scaling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kestrovan {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

bool scalable(const SolverModel& m, double& smallest, double& largest) {
    smallest = kInf;
    largest = 0;
    for (std::size_t k = 1; k <= m.nnz; ++k) {
        const double a = std::fabs(m.entryVal[k]);
        if (a == 0) continue;
        smallest = std::min(smallest, a);
        largest = std::max(largest, a);
    }
    return largest == 0 || (smallest >= kSmallestScaled && largest <= kLargestScaled);
}

// Scale factors for a matrix GLPK's scaling cannot take: GLPK's geometric
// mean scaling, worked in logarithms so that nothing overflows, rounded to
// powers of 2 and handed to GLPK as its own would be. Unscaled, such a model
// is no better off: an entry of 1e-300 lies far below the simplex method's
// pivot tolerance, and the method then calls a bounded model unbounded.
// Integer columns keep the factor 1: branch and bound rounds and bounds them
// as GLPK holds them, and a factor this far from 1 would put its integrality
// and bound tolerances on a column 2^150 times larger or smaller (a fuzzed
// model came back with an integer column at -2 below its lower bound of 1).
//
// The workspace is sized for the model before GLPK's trap is set, so that
// nothing here allocates or owns memory while GLPK may jump over this frame.
ScalingWorkspace::ScalingWorkspace(const SolverModel& m) {
    double smallest = 0, largest = 0;
    if (scalable(m, smallest, largest)) return;
    const std::size_t lines = std::max(m.nrows, m.ncols) + 1;
    rowLog.resize(m.nrows + 1);
    colLog.resize(m.ncols + 1);
    low.resize(lines);
    high.resize(lines);
}

void scaleInLogarithms(glp_prob* lp, const SolverModel& m, bool integersKept, ScalingWorkspace& work) {
    std::vector<double>& rowLog = work.rowLog, &colLog = work.colLog, &low = work.low, &high = work.high;
    std::fill(rowLog.begin(), rowLog.end(), 0.0);
    std::fill(colLog.begin(), colLog.end(), 0.0);
    const auto pass = [&](bool rows) {
        std::vector<double>& own = rows ? rowLog : colLog;
        const std::vector<double>& other = rows ? colLog : rowLog;
        std::fill_n(low.begin(), own.size(), kInf);
        std::fill_n(high.begin(), own.size(), -kInf);
        for (std::size_t k = 1; k <= m.nnz; ++k) {
            if (m.entryVal[k] == 0) continue;
            const auto i = static_cast<std::size_t>(m.rowIdx[k]), j = static_cast<std::size_t>(m.colIdx[k]);
            const std::size_t line = rows ? i : j;
            const double size = std::log2(std::fabs(m.entryVal[k])) + other[rows ? j : i];
            low[line] = std::min(low[line], size);
            high[line] = std::max(high[line], size);
        }
        for (std::size_t t = 1; t < own.size(); ++t)
            if (low[t] <= high[t] && (rows || !integersKept || m.integer[t] == 0)) own[t] = -(low[t] + high[t]) / 2;
    };
    for (int round = 0; round < 8; ++round) {
        pass(true);
        pass(false);
    }
    const auto factor = [](double log2) { return std::exp2(std::clamp(std::round(log2), -1000.0, 1000.0)); };
    for (std::size_t i = 1; i <= m.nrows; ++i) glp_set_rii(lp, static_cast<int>(i), factor(rowLog[i]));
    for (std::size_t j = 1; j <= m.ncols; ++j) glp_set_sjj(lp, static_cast<int>(j), factor(colLog[j]));
}

// GLPK's own scaling, as glpsol asks for it. An integer column whose factor
// comes out far from 1 (a matrix with entries of very different sizes in its
// column) gets 1 instead, for the reason scaleInLogarithms gives: a fuzzed
// model with an entry of 5e-116 beside one of -17 came back with an integer
// column below its lower bound. The columns of ordinary models keep GLPK's
// factors, so their search stays glpsol's.
void scaleAsGlpsol(glp_prob* lp, const SolverModel& m, bool integersKept) {
    glp_scale_prob(lp, GLP_SF_AUTO);
    if (!integersKept) return;
    constexpr double kFarFromOne = 1e6;
    for (std::size_t j = 1; j <= m.ncols; ++j) {
        if (m.integer[j] == 0) continue;
        const double factor = glp_get_sjj(lp, static_cast<int>(j));
        if (factor > kFarFromOne || factor < 1 / kFarFromOne) glp_set_sjj(lp, static_cast<int>(j), 1.0);
    }
}

}  // namespace kestrovan
