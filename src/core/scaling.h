// SPDX-License-Identifier: GPL-3.0-or-later
// Scaling a model for the simplex method: GLPK's own where it can take the
// matrix, powers of 2 worked out in logarithms where it cannot.
#pragma once

#include <glpk.h>

#include <vector>

#include "solver.h"

namespace kestrovan {

// GLPK's scaling (glp_scale_prob, which its presolvers call too) stops with a
// fatal error ("invalid scale factor") on a matrix with entries near the ends
// of the double range: measured on GLPK 5.0, every matrix with all entries
// within 1e-160 .. 1e153 in magnitude scales, and one with an entry of 1e-170
// or 1e155 may not.
constexpr double kSmallestScaled = 1e-150, kLargestScaled = 1e150;
// The interior-point method scales its working model by the reciprocal of
// each row's and column's largest entry, which overflows (a fatal error)
// below about 5.6e-309: a matrix with a smaller entry goes to the simplex
// method.
constexpr double kSmallestForInterior = 1e-300;

// Whether GLPK's scaling can take the matrix; gives the smallest and largest
// entry in magnitude (+inf and 0 for a matrix without nonzero entries).
bool scalable(const SolverModel& m, double& smallest, double& largest);

// What scaleInLogarithms works in, made before GLPK's trap is set: a fatal
// GLPK error jumps over the frames inside it, so nothing there may own memory.
// Sized only for a model beyond GLPK's scaling (scalable() false).
struct ScalingWorkspace {
    std::vector<double> rowLog, colLog;  // the factors' logarithms, slot 0 unused
    std::vector<double> low, high;       // a pass's smallest and largest entry per row or column

    explicit ScalingWorkspace(const SolverModel& m);
    bool sized() const { return !rowLog.empty(); }
};

// Powers of 2 as factors for a matrix beyond GLPK's scaling; see the .cpp.
// Allocates nothing: it works in `work`, which must be sized for the model.
void scaleInLogarithms(glp_prob* lp, const SolverModel& m, bool integersKept, ScalingWorkspace& work);

// GLPK's scaling as glpsol asks for it, with integer columns kept near 1.
void scaleAsGlpsol(glp_prob* lp, const SolverModel& m, bool integersKept);

}  // namespace kestrovan
