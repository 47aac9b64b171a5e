// SPDX-License-Identifier: GPL-3.0-or-later
#include "point_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrovan {

namespace {

// The allowed miss grows with the bound's size, for example a bound of 1000 gives 1e-7 * 1001,
// about 1.0e-4. An infinite bound gives an infinite allowance, so an infinite bound on the open
// side never fails.
double allowance(double bound) { return kFeasibilityTolerance * (1.0 + std::fabs(bound)); }

}  // namespace

PointFault checkPoint(const SolverModel& m, const double* x, bool integers, PointCheckWork& work) {
    for (std::size_t j = 0; j < m.ncols; ++j) {
        const double value = x[j], lower = m.colLower[j + 1], upper = m.colUpper[j + 1];
        // The comparisons are negated so that a NaN value, which compares false with everything,
        // is reported as a fault.
        if (!(value >= lower - allowance(lower))) return {PointFault::ColumnBelow, j, value, lower};
        if (!(value <= upper + allowance(upper))) return {PointFault::ColumnAbove, j, value, upper};
        // x is 0-based while the model's arrays are 1-based from slot 1, hence j + 1.
        if (integers && m.integer[j + 1]) {
            // The nearest whole number, for example 2.999995 rounds to 3. Its miss of 5e-6 is
            // within kIntegralityTolerance and passes.
            const double whole = std::nearbyint(value);
            if (std::fabs(value - whole) > kIntegralityTolerance)
                return {PointFault::ColumnNotInteger, j, value, whole};
        }
    }
    // The row's scale gathers |a_ij x_j| and, for a MIP, kIntegralityTolerance *
    // |a_ij| of its integer columns, so that one allowance covers both.
    std::fill(work.activity.begin(), work.activity.end(), 0.0);
    std::fill(work.scale.begin(), work.scale.end(), 0.0);
    // This is 1e-5 / 1e-7 = 100. Multiplied by kFeasibilityTolerance in the slack, it gives
    // kIntegralityTolerance * |a|. For example a = 3 on an integer column adds 300 to the scale
    // and 3e-5 to the slack.
    const double roundingShare = kIntegralityTolerance / kFeasibilityTolerance;
    // Model entries run over slots 1..nnz with 1-based row and column numbers. The work arrays and
    // x are 0-based.
    for (std::size_t k = 1; k <= m.nnz; ++k) {
        const auto i = static_cast<std::size_t>(m.rowIdx[k] - 1);
        const auto j = static_cast<std::size_t>(m.colIdx[k]);
        const double a = m.entryVal[k], term = a * x[j - 1];
        work.activity[i] += term;
        work.scale[i] += std::fabs(term);
        if (integers && m.integer[j]) work.scale[i] += roundingShare * std::fabs(a);
    }
    for (std::size_t i = 0; i < m.nrows; ++i) {
        const double activity = work.activity[i];
        // Terms of 1e6 and -1e6 give activity 0 but scale 2e6, so the row may miss by about 0.2.
        const double slack = kFeasibilityTolerance * (1.0 + work.scale[i]);
        const double lower = m.rowLower[i + 1], upper = m.rowUpper[i + 1];
        if (!(activity >= lower - slack)) return {PointFault::RowBelow, i, activity, lower};
        if (!(activity <= upper + slack)) return {PointFault::RowAbove, i, activity, upper};
    }
    // Columns are all checked before any row, so a column fault wins over a row fault.
    return {};
}

std::string describePointFault(const PointFault& f) {
    const bool column = f.kind == PointFault::ColumnBelow || f.kind == PointFault::ColumnAbove ||
                        f.kind == PointFault::ColumnNotInteger;
    const char* what = "";
    switch (f.kind) {
        case PointFault::None: return {};
        case PointFault::ColumnBelow: what = "value %.17g, below its lower bound %.17g"; break;
        case PointFault::ColumnAbove: what = "value %.17g, above its upper bound %.17g"; break;
        case PointFault::ColumnNotInteger: what = "value %.17g, which is not a whole number (%.17g)"; break;
        case PointFault::RowBelow: what = "activity %.17g, below its lower bound %.17g"; break;
        case PointFault::RowAbove: what = "activity %.17g, above its upper bound %.17g"; break;
    }
    char detail[160];
    // Adding 0.0 turns a bound of -0.0 into +0.0, so no "-0" is printed.
    std::snprintf(detail, sizeof detail, what, f.value, f.bound + 0.0);
    char line[256];
    // Both texts are cut at their buffer sizes if longer.
    std::snprintf(line, sizeof line, "The point found breaks the model: %s %zu (0-based) has %s\n",
                  column ? "column" : "row", f.index, detail);
    return line;
}

}  // namespace kestrovan
