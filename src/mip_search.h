// SPDX-License-Identifier: GPL-3.0-or-later
// Branch and bound: GLPK's glp_intopt with a callback that ends the search at
// the caller's gap, time limit or interrupt and keeps the bound and gap GLPK
// had at that moment.
#pragma once

#include <chrono>

#include <glpk.h>

#include "solver.h"

namespace kestrovan {

// The milliseconds left of a time limit of `seconds` counted from `start`, as
// GLPK's tm_lim takes them: INT_MAX for none, at least 1.
int timeLimitMs(double seconds, std::chrono::steady_clock::time_point start);

// Runs branch and bound on `lp`, whose relaxation the simplex method has
// solved to optimality, or which GLPK's MIP presolver takes from the start
// when `presolve` is set, and fills r's status, objective, values, bound, gap
// and iterations. Runs inside GLPK's trap.
void branchAndBound(glp_prob* lp, const SolverModel& m, const SolverOptions& o, bool presolve,
                    std::chrono::steady_clock::time_point start, SolverResult& r);

}  // namespace kestrovan
