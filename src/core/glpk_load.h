// SPDX-License-Identifier: GPL-3.0-or-later
// Loading checked data into a GLPK problem, shared by the runGLPK call and the
// solver: each bound's type, and the matrix regrouped to load line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glpk.h>

#include "working_memory.h"

namespace kestrovan {

// GLPK's bound type for a row or column bounded by lower and upper, where an
// infinite bound is no bound: free, one-sided, fixed or double-bounded.
int boundType(double lower, double upper);

// A checked matrix (indices in range, no position twice) grouped by column or
// by row for loading into GLPK, zero entries left out. Made before a session
// step, since a step may own nothing that needs freeing.
//
// GLPK's glp_load_matrix makes each row's list hold its entries in the
// reverse of their given order and each column's list by falling row number,
// then walks every element twice more in scattered order, which dominates
// its time on large models. Loading line by line (glp_set_mat_col or
// glp_set_mat_row) makes the very same lists in one pass, so everything GLPK
// does afterwards is the same:
// - by column, each column's rows rising, when every row's entries come with
//   rising column numbers (true of matrices listed column by column or row by
//   row); GLPK's elements then lie in memory column by column, as the basis
//   and the methods walk them most;
// - by row, each row's entries in their given order, otherwise.
struct MatrixLayout {
    // Small: the caller's triplets, handed to glp_load_matrix as they are.
    bool asTriplets = false;
    std::size_t entries = 0;
    const int* tripletRow = nullptr;
    const int* tripletColumn = nullptr;
    const double* tripletValue = nullptr;

    bool byColumn = true;
    WorkingArray<std::uint32_t> start;  // line t holds slots start[t] .. start[t + 1] - 1
    const int* index = nullptr;         // the other index of each slot; slots from 1, as GLPK's arrays
    const double* value = nullptr;
    WorkingArray<int> ownIndex;  // where index and value point unless they are the caller's own arrays
    WorkingArray<double> ownValue;

    std::size_t capacityBytes() const;
};

// Below this many entries glp_load_matrix's walks stay in the cache and
// regrouping saves nothing (docs/performance.md has both ways timed), so a
// small matrix goes to glp_load_matrix as it is.
inline constexpr std::size_t kRegroupFromEntries = 8192;

// Lays out the checked 1-based triplets rowIdx, colIdx, entryVal (nnz of them,
// in an nrows by ncols matrix) for loadMatrix: as triplets below regroupFrom
// entries, regrouped by column or by row from it. The layout may point into
// the caller's arrays, which must outlive it.
MatrixLayout planMatrixLoad(std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx,
                            const int* colIdx, const double* entryVal, std::size_t regroupFrom = kRegroupFromEntries);

// The same, laid out in `layout`, whose arrays are reused: a caller that plans
// one matrix after another keeps their memory (working_memory.h).
void planMatrixLoad(MatrixLayout& layout, std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx,
                    const int* colIdx, const double* entryVal, std::size_t regroupFrom = kRegroupFromEntries);

// Loads the matrix into a problem that has none yet.
void loadMatrix(glp_prob* lp, const MatrixLayout& layout);

}  // namespace kestrovan
