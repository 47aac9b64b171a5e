// SPDX-License-Identifier: GPL-3.0-or-later
// A simplex basis as the solver API hands it over: the rows' statuses, then
// the columns', in GLPK's own codes (GLP_BS, GLP_NL, GLP_NU, GLP_NF, GLP_NS).
#pragma once

#include <cstddef>
#include <vector>

#include <glpk.h>

namespace kestrovan {

// Whether every status is one of GLPK's five codes.
bool validStatuses(const int* statuses, std::size_t count);

// Makes `statuses` (m + n codes, rows first) the starting basis of `lp` and
// factorizes it. A status that does not fit the bounds of its row or column is
// mapped by GLPK's own rule (a bound the variable has; the lower one of a
// double-bounded variable unless the upper one was asked). Where the statuses
// are no basis of the problem (not m basic variables, a singular or
// ill-conditioned basis matrix, a code GLPK does not know), GLPK's advanced
// basis is built instead and a line in GLPK's log says why. Runs inside GLPK's
// trap; returns whether the given basis was kept.
bool startFromBasis(glp_prob* lp, const int* statuses);

// The statuses of lp's current basis, rows first, into `out`, sized m + n by
// the caller (so that nothing is allocated inside GLPK's trap).
void readBasis(glp_prob* lp, std::vector<int>& out);

}  // namespace kestrovan
