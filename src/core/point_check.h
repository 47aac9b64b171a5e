// SPDX-License-Identifier: GPL-3.0-or-later
// A solver's point checked against the model as given: column bounds,
// integrality and row ranges, with GLPK's own tolerances. A point that breaks
// the model is never handed back as a solution, whoever computed it (GLPK's
// presolver hands back such points now and then).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "solver.h"

namespace kestrovan {

// GLPK's primal feasibility tolerance (tol_bnd of glp_smcp) and its
// integrality tolerance (tol_int of glp_iocp), both at their defaults.
inline constexpr double kFeasibilityTolerance = 1e-7;
inline constexpr double kIntegralityTolerance = 1e-5;

// What breaks the model, the first fault found. Indices are 0-based.
struct PointFault {
    enum Kind { None, ColumnBelow, ColumnAbove, ColumnNotInteger, RowBelow, RowAbove };
    Kind kind = None;
    std::size_t index = 0;
    double value = 0.0;  // the column's value or the row's activity
    double bound = 0.0;  // the bound it misses (for an integer column: the nearest whole number)
    explicit operator bool() const { return kind != None; }
};

// The rows' working arrays of a check, sized before GLPK's trap is set.
struct PointCheckWork {
    std::vector<double> activity, scale;
    explicit PointCheckWork(std::size_t rows) : activity(rows), scale(rows) {}
};

// Checks `x` (0-based, one value per column) against `model`, the way GLPK's
// own checks measure a miss (glp_check_kkt):
//  - a column may miss a bound b by kFeasibilityTolerance * (1 + |b|);
//  - a row may miss a bound by kFeasibilityTolerance * (1 + the sum of
//    |a_ij x_j| over its entries), the row's scale: an activity summed from
//    large terms carries their rounding;
//  - where `integers` is set, an integer column must be within
//    kIntegralityTolerance of a whole number; and since branch and bound
//    rounds a value within that tolerance to the whole number, each row may
//    also miss by kIntegralityTolerance * the sum of |a_ij| over its integer
//    columns.
// The activity is summed from x in one pass over the matrix.
PointFault checkPoint(const SolverModel& model, const double* x, bool integers, PointCheckWork& work);

// One line (ending in a line end) that says what the fault is, for the log.
std::string describePointFault(const PointFault& fault);

}  // namespace kestrovan
