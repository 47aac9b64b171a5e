// SPDX-License-Identifier: GPL-3.0-or-later
// Branch and bound: GLPK's glp_intopt with a callback that ends the search at
// the caller's gap, time limit or interrupt and keeps the bound and gap GLPK
// had at that moment, counts the nodes, hands GLPK a MIP start and tells the
// caller of each new integer point.
#pragma once

#include <chrono>
#include <vector>

#include <glpk.h>

#include "solver.h"

namespace kestrovan {

// The milliseconds left of a time limit of `seconds` counted from `start`, as
// GLPK's tm_lim takes them: INT_MAX for none, at least 1.
int timeLimitMs(double seconds, std::chrono::steady_clock::time_point start);

// What branch and bound's callback works in, made before GLPK's trap is set
// (a fatal GLPK error jumps over the frames inside it, destructors and all).
struct MipWorkspace {
    std::vector<double> point;  // one value per column in GLPK's numbering (slot 0 unused)

    // Sized only where the options ask for a MIP start or incumbents.
    MipWorkspace(const SolverModel& m, const SolverOptions& o);
};

// Runs branch and bound on `lp`, whose relaxation the simplex method has
// solved to optimality, or which GLPK's MIP presolver takes from the start
// when `presolve` is set (never with a MIP start: GLPK takes the start in the
// numbering of the problem it searches; nor with an iteration limit: GLPK's
// presolver solves its relaxation with none), and fills r's status, objective,
// values, bound, gap, iterations and nodes. Runs inside GLPK's trap.
void branchAndBound(glp_prob* lp, const SolverModel& m, const SolverOptions& o, bool presolve,
                    std::chrono::steady_clock::time_point start, MipWorkspace& work, SolverResult& r);

}  // namespace kestrovan
