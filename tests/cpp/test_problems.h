// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests that build GLPK problems: checked data from a caller's 0-based
// arrays, and a GLPK problem that deletes itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <glpk.h>

#include "problem_data.h"

namespace kestrovan {

struct ProbDeleter {
    void operator()(glp_prob* lp) const { glp_delete_prob(lp); }
};
using Prob = std::unique_ptr<glp_prob, ProbDeleter>;

// The working copy of the arrays, filled and checked as the entry point does
// it; a refusal fails the test that asked.
inline ProblemData checkedData(const std::vector<double>& obj, const std::vector<std::int32_t>& ai,
                               const std::vector<std::int32_t>& aj, const std::vector<double>& amatrix,
                               const std::vector<double>& rhs, const std::vector<std::int8_t>& type,
                               const std::vector<double>& lb, const std::vector<double>& ub) {
    ProblemData d;
    const InputError e = fillProblemData(d, 0, obj, ai, aj, amatrix, rhs, type, lb, ub);
    EXPECT_FALSE(e) << e.message;
    EXPECT_FALSE(validate(d)) << validate(d).message;
    return d;
}

}  // namespace kestrovan
