// SPDX-License-Identifier: GPL-3.0-or-later
// The solver benchmark's model, generated from a seed exactly as
// bench/java/SolverBenchModel.java generates it, so the C++ floor and the Java
// programs solve the same LP.
//
// About `entries` matrix entries: entries/10 columns, half as many rows, ten
// distinct rows in each column, values in [0.1, 1]. Every row is a <= row with
// a right-hand side of 1 to 10, every column lies in [0, 1..10]. Costs are
// positive but for ten columns spread over the model: a minimisation that
// starts feasible and moves only those, so the simplex method needs few
// iterations at every size.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "bench_model.h"

namespace kestrovan::bench {

inline constexpr std::uint64_t kSolverSeed = 20261212;
inline constexpr int kNegativeColumns = 10;

struct LpModel {
    int ncols = 0, nrows = 0;
    std::vector<double> colLower, colUpper, cost, rowLower, rowUpper;
    std::vector<int> entryRow, entryCol;  // 0-based
    std::vector<double> entryVal;
};

inline LpModel generateLpModel(std::int64_t entries) {
    LpModel m;
    m.ncols = static_cast<int>(entries / kEntriesPerColumn);
    m.nrows = m.ncols / 2;
    SplitMix64 rng(kSolverSeed);
    const int stride = m.ncols / kNegativeColumns > 0 ? m.ncols / kNegativeColumns : 1;
    for (int j = 0; j < m.ncols; ++j) {
        const double magnitude = (1 + rng.below(1000)) / 1000.0;
        m.cost.push_back(j % stride == 0 ? -magnitude : magnitude);
        m.colLower.push_back(0.0);
        m.colUpper.push_back(1 + rng.below(10));
        int rows[kEntriesPerColumn];
        for (int t = 0; t < kEntriesPerColumn; ++t) {
            bool repeated = true;
            while (repeated) {
                rows[t] = rng.below(m.nrows);
                repeated = false;
                for (int s = 0; s < t; ++s) repeated = repeated || rows[s] == rows[t];
            }
            m.entryRow.push_back(rows[t]);
            m.entryCol.push_back(j);
            m.entryVal.push_back((100 + rng.below(901)) / 1000.0);
        }
    }
    for (int i = 0; i < m.nrows; ++i) {
        m.rowLower.push_back(-std::numeric_limits<double>::infinity());
        m.rowUpper.push_back(1 + rng.below(10));
    }
    return m;
}

}  // namespace kestrovan::bench
