// SPDX-License-Identifier: GPL-3.0-or-later
// buildProblem(): the GLPK problem object itself, inspected through GLPK's
// own query calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <glpk.h>

#include "glpk_session.h"
#include "problem_data.h"

namespace kestrovan {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct ProbDeleter {
    void operator()(glp_prob* lp) const { glp_delete_prob(lp); }
};
using Prob = std::unique_ptr<glp_prob, ProbDeleter>;

Prob build(const ProblemData& d) {
    const MatrixLoad load =
        matrixLoad(d.nrows, d.ncols, d.nnz, d.rowIdx.data(), d.colIdx.data(), d.entryVal.data());
    return Prob(buildProblem(d, load));
}

ProblemData fill(const std::vector<double>& obj, const std::vector<std::int32_t>& ai,
                 const std::vector<std::int32_t>& aj, const std::vector<double>& amatrix,
                 const std::vector<double>& rhs, const std::vector<std::int8_t>& type,
                 const std::vector<double>& lb, const std::vector<double>& ub) {
    ProblemData d;
    const InputError e = fillProblemData(d, 0, obj, ai, aj, amatrix, rhs, type, lb, ub);
    EXPECT_FALSE(e) << e.message;
    EXPECT_FALSE(validate(d)) << validate(d).message;
    return d;
}

TEST(BuildProblem, NamesDirectionObjectiveAndMatrix) {
    const ProblemData d = fill({1.5, -2, 0}, {0, 1, 1, 0}, {2, 0, 1, 0}, {7, 8, 9, 0.5}, {4, 5}, {0, 1},
                               {0, 0, 0}, {1, 1, 1});
    const Prob lp = build(d);
    EXPECT_STREQ(glp_get_prob_name(lp.get()), "TARVEK");
    EXPECT_STREQ(glp_get_obj_name(lp.get()), "OBJ");
    EXPECT_EQ(glp_get_obj_dir(lp.get()), GLP_MIN);
    ASSERT_EQ(glp_get_num_cols(lp.get()), 3);
    ASSERT_EQ(glp_get_num_rows(lp.get()), 2);
    EXPECT_EQ(glp_get_num_nz(lp.get()), 4);
    EXPECT_EQ(glp_get_obj_coef(lp.get(), 0), 0.0);  // no constant term
    EXPECT_EQ(glp_get_obj_coef(lp.get(), 1), 1.5);
    EXPECT_EQ(glp_get_obj_coef(lp.get(), 2), -2.0);
    EXPECT_EQ(glp_get_obj_coef(lp.get(), 3), 0.0);

    // Row 1 (caller's row 0) holds columns 3 and 1; row 2 holds columns 1 and 2.
    const std::vector<std::vector<std::pair<int, double>>> expected{{{1, 0.5}, {3, 7}}, {{1, 8}, {2, 9}}};
    for (int i = 1; i <= 2; ++i) {
        std::vector<int> ind(4);
        std::vector<double> val(4);
        const int len = glp_get_mat_row(lp.get(), i, ind.data(), val.data());
        std::vector<std::pair<int, double>> row;
        for (int k = 1; k <= len; ++k) row.emplace_back(ind[static_cast<std::size_t>(k)], val[static_cast<std::size_t>(k)]);
        std::sort(row.begin(), row.end());
        EXPECT_EQ(row, expected[static_cast<std::size_t>(i - 1)]) << "row " << i;
    }
}

struct RowCase {
    const char* name;
    std::int8_t type;
    double rhs;
    int glpType;
    double lower, upper;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowBounds : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowBounds, FollowTheTypeByteAndRightHandSide) {
    const auto& c = GetParam();
    const ProblemData d = fill({1}, {0}, {0}, {1}, {c.rhs}, {c.type}, {0}, {1});
    const Prob lp = build(d);
    EXPECT_EQ(glp_get_row_type(lp.get(), 1), c.glpType);
    EXPECT_EQ(glp_get_row_lb(lp.get(), 1), c.lower);
    EXPECT_EQ(glp_get_row_ub(lp.get(), 1), c.upper);
}

// GLPK reports a missing bound as -DBL_MAX / +DBL_MAX.
constexpr double kNoLower = -std::numeric_limits<double>::max();
constexpr double kNoUpper = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, RowBounds,
    ::testing::Values(RowCase{"type0Fixed", 0, 4, GLP_FX, 4, 4},
                      RowCase{"type0FixedNegative", 0, -2.5, GLP_FX, -2.5, -2.5},
                      RowCase{"type1Upper", 1, 4, GLP_UP, kNoLower, 4},
                      RowCase{"type5Upper", 5, 4, GLP_UP, kNoLower, 4},
                      RowCase{"typeMinus1Upper", -1, 4, GLP_UP, kNoLower, 4},
                      RowCase{"type127Upper", 127, -3, GLP_UP, kNoLower, -3},
                      RowCase{"typeMinus128Upper", -128, 0, GLP_UP, kNoLower, 0},
                      RowCase{"upperPlusInfIsFree", 1, inf, GLP_FR, kNoLower, kNoUpper}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct ColumnCase {
    const char* name;
    double lb, ub;
    int glpType;
    double lower, upper;
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

class ColumnBounds : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnBounds, CarryTheBoundsAsGiven) {
    const auto& c = GetParam();
    const ProblemData d = fill({1}, {0}, {0}, {1}, {1}, {1}, {c.lb}, {c.ub});
    const Prob lp = build(d);
    EXPECT_EQ(glp_get_col_type(lp.get(), 1), c.glpType);
    EXPECT_EQ(glp_get_col_lb(lp.get(), 1), c.lower);
    EXPECT_EQ(glp_get_col_ub(lp.get(), 1), c.upper);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColumnBounds,
    ::testing::Values(ColumnCase{"bothInfiniteFree", -inf, inf, GLP_FR, kNoLower, kNoUpper},
                      ColumnCase{"lowerMinusInfUpperOnly", -inf, 3, GLP_UP, kNoLower, 3},
                      ColumnCase{"upperPlusInfLowerOnly", -2, inf, GLP_LO, -2, kNoUpper},
                      ColumnCase{"equalFixed", 5, 5, GLP_FX, 5, 5},
                      ColumnCase{"equalZeroFixed", 0, 0, GLP_FX, 0, 0},
                      ColumnCase{"doubleBounded", -1, 2, GLP_DB, -1, 2},
                      ColumnCase{"lowerAboveUpperStaysDoubleBounded", 5, 1, GLP_DB, 5, 1}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(BuildProblem, RowsAndColumnsKeepTheirOwnBoundsSideBySide) {
    // Every case in one model, so bounds cannot leak from one row or column to the next.
    const ProblemData d = fill({1, 1, 1, 1, 1}, {0, 1, 2, 3, 0}, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1},
                               {4, 5, inf, -6}, {0, -1, 3, 0}, {-inf, -inf, 0, 2, 7}, {inf, 3, inf, 2, 8});
    const Prob lp = build(d);
    const int rowTypes[] = {GLP_FX, GLP_UP, GLP_FR, GLP_FX};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(glp_get_row_type(lp.get(), i), rowTypes[i - 1]) << "row " << i;
    EXPECT_EQ(glp_get_row_lb(lp.get(), 4), -6);
    EXPECT_EQ(glp_get_row_ub(lp.get(), 2), 5);
    const int colTypes[] = {GLP_FR, GLP_UP, GLP_LO, GLP_FX, GLP_DB};
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(glp_get_col_type(lp.get(), j), colTypes[j - 1]) << "column " << j;
    EXPECT_EQ(glp_get_col_ub(lp.get(), 2), 3);
    EXPECT_EQ(glp_get_col_lb(lp.get(), 4), 2);
    EXPECT_EQ(glp_get_col_lb(lp.get(), 5), 7);
    EXPECT_EQ(glp_get_col_ub(lp.get(), 5), 8);
}

TEST(BuildProblem, EmptyDimensionsAddNothing) {
    struct Empty {
        std::vector<double> obj;
        std::vector<double> rhs;
        int cols, rows;
    };
    for (const Empty& e : {Empty{{}, {}, 0, 0}, Empty{{1, 2}, {}, 2, 0}, Empty{{}, {3}, 0, 1}}) {
        const std::vector<double> bounds(e.obj.size(), 0.0);
        const std::vector<std::int8_t> type(e.rhs.size(), 1);
        const ProblemData d = fill(e.obj, {}, {}, {}, e.rhs, type, bounds, bounds);
        const Prob lp = build(d);
        EXPECT_EQ(glp_get_num_cols(lp.get()), e.cols);
        EXPECT_EQ(glp_get_num_rows(lp.get()), e.rows);
        EXPECT_EQ(glp_get_num_nz(lp.get()), 0);
        EXPECT_STREQ(glp_get_obj_name(lp.get()), "OBJ");
    }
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
    bool triplets;   // whether the load must hand the triplets to glp_load_matrix
    bool byColumn;   // otherwise, which way the load must go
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
    const ProblemData d = fill(obj, ai, aj, amatrix, rhs, type, lb, ub);

    ASSERT_LT(d.nnz, kRegroupFromEntries);
    const MatrixLoad load = matrixLoad(d.nrows, d.ncols, d.nnz, d.rowIdx.data(), d.colIdx.data(),
                                       d.entryVal.data(), c.regroup ? 0 : kRegroupFromEntries);
    ASSERT_EQ(load.asTriplets, c.triplets);
    if (!c.triplets) {
        EXPECT_EQ(load.byColumn, c.byColumn);
        EXPECT_EQ(load.index == d.rowIdx.data(), c.borrowed);
    }
    const Prob ours(buildProblem(d, load));
    const Prob theirs(glp_create_prob());
    glp_add_rows(theirs.get(), rows);
    glp_add_cols(theirs.get(), cols);
    glp_load_matrix(theirs.get(), static_cast<int>(d.nnz), d.rowIdx.data(), d.colIdx.data(), d.entryVal.data());

    ASSERT_EQ(glp_get_num_nz(ours.get()), glp_get_num_nz(theirs.get()));
    for (int i = 1; i <= rows; ++i) EXPECT_EQ(line(ours.get(), i, true), line(theirs.get(), i, true)) << "row " << i;
    for (int j = 1; j <= cols; ++j)
        EXPECT_EQ(line(ours.get(), j, false), line(theirs.get(), j, false)) << "column " << j;

    // The same lists, so the same path: the basis and the simplex method on
    // the problem built as it is and on the same problem built from the
    // triplets take the same steps and end at the same point, bit for bit.
    const MatrixLoad triplets = matrixLoad(d.nrows, d.ncols, d.nnz, d.rowIdx.data(), d.colIdx.data(),
                                           d.entryVal.data(), SIZE_MAX);
    const Prob reference(buildProblem(d, triplets));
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
