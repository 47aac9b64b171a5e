// SPDX-License-Identifier: GPL-3.0-or-later
// Sensitivity ranging of an optimal basic solution, as glpsol --ranges
// reports it (GLPK's glp_print_ranges): GLPK's glp_analyze_bound for a
// non-basic row or column, glp_analyze_coef for a basic one.
#pragma once

#include <vector>

#include <glpk.h>

namespace kestrovan {

// What the ranging of one row or column holds, in this order, kRangingStride
// values each, the rows first, then the columns. Solver.java's RANGING_
// constants are the same numbers (solver_entry.cpp checks they agree).
// Infinite where GLPK finds no limit.
//
// Activity: for a non-basic row or column, the values its active bound can
// take while the basis stays optimal, and the objective at each end. For a
// basic one, GLPK's values of it in the adjacent bases its cost range ends in
// (the cost past either end of the range), lower first, each with the
// objective at that end of the cost range.
// Cost: the costs at which the basis stays optimal, and the objective at each
// end (with the point unchanged). A row's cost is 0 (rows have none).
enum RangingSlot {
    ActivityLower,
    ActivityUpper,
    ObjectiveAtActivityLower,
    ObjectiveAtActivityUpper,
    CostLower,
    CostUpper,
    ObjectiveAtCostLower,
    ObjectiveAtCostUpper,
    kRangingStride
};

// Fills `out` (sized (m + n) * kRangingStride by the caller, so that nothing
// is allocated inside GLPK's trap) with the ranging of lp's optimal basic
// solution, factorizing its basis first where GLPK's presolver left none.
// Returns false, with a line in GLPK's log, where there is none to give: the
// solution is not optimal or the basis does not factorize. Runs inside GLPK's
// trap.
bool computeRanging(glp_prob* lp, std::vector<double>& out);

}  // namespace kestrovan
