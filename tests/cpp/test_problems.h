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

// A caller's 0-based arrays: n columns and n rows, row i holding
// x_i + x_{i+1 mod n} <= 1 + i % 3 (2n matrix entries), column j in [0, 10]
// with cost -1 - j % 5.
struct RingArrays {
    std::vector<double> obj, rhs, lb, ub, amatrix;
    std::vector<std::int32_t> ai, aj;
    std::vector<std::int8_t> type;

    explicit RingArrays(std::size_t n)
        : obj(n), rhs(n), lb(n, 0.0), ub(n, 10.0), amatrix(2 * n, 1.0), ai(2 * n), aj(2 * n), type(n, 1) {
        for (std::size_t i = 0; i < n; ++i) {
            obj[i] = -1.0 - static_cast<double>(i % 5);
            rhs[i] = 1.0 + static_cast<double>(i % 3);
            ai[2 * i] = ai[2 * i + 1] = static_cast<std::int32_t>(i);
            aj[2 * i] = static_cast<std::int32_t>(i);
            aj[2 * i + 1] = static_cast<std::int32_t>((i + 1) % n);
        }
    }
};

}  // namespace kestrovan
