// SPDX-License-Identifier: GPL-3.0-or-later
// planMatrixLoad() and loadMatrix(): the matrix GLPK ends up with, inspected
// through GLPK's own query calls, against the one glp_load_matrix makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <glpk.h>

#include "glpk_load.h"
#include "problem_data.h"
#include "test_problems.h"

namespace kestrovan {
namespace {

// The problem of `d` without its matrix: its objective, each row bounded
// above by its right-hand side, each column by its two bounds.
Prob withoutMatrix(const ProblemData& d) {
    Prob lp(glp_create_prob());
    glp_add_rows(lp.get(), static_cast<int>(d.nrows));
    glp_add_cols(lp.get(), static_cast<int>(d.ncols));
    for (std::size_t i = 1; i <= d.nrows; ++i)
        glp_set_row_bnds(lp.get(), static_cast<int>(i), GLP_UP, 0.0, d.rowRhs[i]);
    for (std::size_t j = 1; j <= d.ncols; ++j) {
        glp_set_obj_coef(lp.get(), static_cast<int>(j), d.objCoef[j]);
        glp_set_col_bnds(lp.get(), static_cast<int>(j), GLP_DB, d.colLower[j], d.colUpper[j]);
    }
    return lp;
}

// The matrix is loaded line by line instead of by glp_load_matrix; GLPK must
// end up with the very same lists, element for element and in the same order,
// or its basis and methods could take other paths. Each case lists one random
// matrix in some order; glp_get_mat_row and glp_get_mat_col read the lists in
// their order.
struct LoadCase {
    const char* name;
    enum Order { ByColumn, ByColumnRowsShuffled, ByRow, Shuffled } order;
    bool zeros;
    bool regroup;    // regrouped at any size, or only from kRegroupFromEntries
    bool triplets;   // whether the layout must hand the triplets to glp_load_matrix
    bool byColumn;   // otherwise, which way the layout must go
    bool borrowed;   // and whether it may use the caller's arrays as they are
    bool shortColumns = false;  // about 12 entries a column instead of 33
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class MatrixLoading : public ::testing::TestWithParam<LoadCase> {};

std::vector<std::pair<int, double>> line(glp_prob* lp, int t, bool row) {
    const int size = (row ? glp_get_num_cols(lp) : glp_get_num_rows(lp)) + 1;
    std::vector<int> ind(static_cast<std::size_t>(size));
    std::vector<double> val(static_cast<std::size_t>(size));
    const int len = row ? glp_get_mat_row(lp, t, ind.data(), val.data()) : glp_get_mat_col(lp, t, ind.data(), val.data());
    std::vector<std::pair<int, double>> out;
    for (int k = 1; k <= len; ++k) out.emplace_back(ind[static_cast<std::size_t>(k)], val[static_cast<std::size_t>(k)]);
    return out;
}

TEST_P(MatrixLoading, GivesGlpkTheListsOfGlpLoadMatrix) {
    const LoadCase& c = GetParam();
    // Columns of about 33 entries, or of about 12 of which some pass 16: both
    // ways of sorting a column.
    const int rows = c.shortColumns ? 40 : 110, cols = 53;
    std::mt19937 random(20261212);
    // Every position with probability 0.3; some values zero, some negative.
    std::vector<std::pair<int, int>> positions;
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            if (random() % 10 < 3) positions.emplace_back(i, j);
    if (c.order == LoadCase::ByColumnRowsShuffled) {
        for (auto first = positions.begin(); first != positions.end();) {
            auto last = std::find_if(first, positions.end(), [&](auto& p) { return p.second != first->second; });
            std::shuffle(first, last, random);
            first = last;
        }
    } else if (c.order == LoadCase::ByRow) {
        std::sort(positions.begin(), positions.end());
    } else if (c.order == LoadCase::Shuffled) {
        std::shuffle(positions.begin(), positions.end(), random);
    }
    std::vector<std::int32_t> ai, aj;
    std::vector<double> amatrix;
    for (const auto& [i, j] : positions) {
        ai.push_back(i);
        aj.push_back(j);
        const bool zero = c.zeros && random() % 5 == 0;
        const int eighths = static_cast<int>(random() % 2000) - 1000;  // -1000 .. 999, then never 0
        amatrix.push_back(zero ? 0.0 : static_cast<double>(eighths >= 0 ? eighths + 1 : eighths) / 8);
    }
    if (c.zeros) amatrix[0] = -0.0;  // a negative zero is left out as well
    std::vector<double> obj(cols), lb(cols, 0.0), ub(cols, 1.0), rhs(rows);
    std::vector<std::int8_t> type(rows, 1);
    for (int j = 0; j < cols; ++j) obj[static_cast<std::size_t>(j)] = -1.0 - j % 3;
    for (int i = 0; i < rows; ++i) rhs[static_cast<std::size_t>(i)] = 2.0 + i % 5;
    const ProblemData d = checkedData(obj, ai, aj, amatrix, rhs, type, lb, ub);

    ASSERT_LT(d.nnz, kRegroupFromEntries);
    const MatrixLayout layout = planMatrixLoad(d.nrows, d.ncols, d.nnz, d.rowIdx.data(), d.colIdx.data(),
                                               d.entryVal.data(), c.regroup ? 0 : kRegroupFromEntries);
    ASSERT_EQ(layout.asTriplets, c.triplets);
    if (!c.triplets) {
        EXPECT_EQ(layout.byColumn, c.byColumn);
        EXPECT_EQ(layout.index == d.rowIdx.data(), c.borrowed);
    }
    const Prob ours = withoutMatrix(d);
    loadMatrix(ours.get(), layout);
    const Prob theirs = withoutMatrix(d);
    glp_load_matrix(theirs.get(), static_cast<int>(d.nnz), d.rowIdx.data(), d.colIdx.data(), d.entryVal.data());

    ASSERT_EQ(glp_get_num_nz(ours.get()), glp_get_num_nz(theirs.get()));
    for (int i = 1; i <= rows; ++i) EXPECT_EQ(line(ours.get(), i, true), line(theirs.get(), i, true)) << "row " << i;
    for (int j = 1; j <= cols; ++j)
        EXPECT_EQ(line(ours.get(), j, false), line(theirs.get(), j, false)) << "column " << j;

    // The same lists, so the same path: the basis and the simplex method on
    // the problem loaded as planned and on the one glp_load_matrix loaded
    // take the same steps and end at the same point, bit for bit.
    const Prob& reference = theirs;
    glp_smcp quiet;
    glp_init_smcp(&quiet);
    quiet.msg_lev = GLP_MSG_OFF;
    for (glp_prob* lp : {ours.get(), reference.get()}) {
        glp_term_out(GLP_OFF);
        glp_adv_basis(lp, 0);
        glp_term_out(GLP_ON);
        ASSERT_EQ(glp_simplex(lp, &quiet), 0);
    }
    EXPECT_GT(glp_get_it_cnt(reference.get()), 0);
    EXPECT_EQ(glp_get_it_cnt(ours.get()), glp_get_it_cnt(reference.get()));
    EXPECT_EQ(glp_get_obj_val(ours.get()), glp_get_obj_val(reference.get()));
    for (int j = 1; j <= cols; ++j) EXPECT_EQ(glp_get_col_prim(ours.get(), j), glp_get_col_prim(reference.get(), j));
    for (int i = 1; i <= rows; ++i) EXPECT_EQ(glp_get_row_dual(ours.get(), i), glp_get_row_dual(reference.get(), i));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatrixLoading,
    ::testing::Values(LoadCase{"byColumn", LoadCase::ByColumn, false, true, false, true, true},
                      LoadCase{"byColumnWithZeros", LoadCase::ByColumn, true, true, false, true, false},
                      LoadCase{"byColumnRowsShuffled", LoadCase::ByColumnRowsShuffled, false, true, false, true, false},
                      LoadCase{"byColumnRowsShuffledWithZeros", LoadCase::ByColumnRowsShuffled, true, true, false,
                               true, false},
                      LoadCase{"shortColumnsRowsShuffled", LoadCase::ByColumnRowsShuffled, false, true, false, true,
                               false, true},
                      LoadCase{"shortColumnsRowsShuffledWithZeros", LoadCase::ByColumnRowsShuffled, true, true, false,
                               true, false, true},
                      LoadCase{"byRow", LoadCase::ByRow, false, true, false, true, false},
                      LoadCase{"byRowWithZeros", LoadCase::ByRow, true, true, false, true, false},
                      LoadCase{"shuffled", LoadCase::Shuffled, false, true, false, false, false},
                      LoadCase{"shuffledWithZeros", LoadCase::Shuffled, true, true, false, false, false},
                      LoadCase{"smallAsTriplets", LoadCase::Shuffled, true, false, true, false, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace kestrovan
