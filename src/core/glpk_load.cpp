// SPDX-License-Identifier: GPL-3.0-or-later
#include "glpk_load.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace kestrovan {

int boundType(double lower, double upper) {
    const bool noLower = std::isinf(lower), noUpper = std::isinf(upper);
    if (noLower && noUpper) return GLP_FR;
    if (noLower) return GLP_UP;
    if (noUpper) return GLP_LO;
    return lower == upper ? GLP_FX : GLP_DB;
}

namespace {

// Puts each column's slots in rising row order, reading them from `rowIn` and
// `valueIn` and writing them to `rowOut` and `valueOut` (which may be the same
// arrays). A column holds each row once, so sorting it by row gives the one
// rising order. Columns are mostly short: each entry goes straight to its
// place, counted as the number of rows in the column below its own, which
// takes no branch that depends on the data; a long column goes through
// std::sort.
void sortColumnsByRow(const WorkingArray<std::uint32_t>& start, std::size_t ncols, const int* rowIn,
                      const double* valueIn, int* rowOut, double* valueOut) {
    constexpr std::uint32_t kShort = 16;
    int rows[kShort];
    double values[kShort];
    std::vector<std::pair<int, double>> column;
    for (std::size_t j = 1; j <= ncols; ++j) {
        const std::uint32_t first = start[j], length = start[j + 1] - first;
        if (length <= kShort) {
            // Unused places hold the largest int, which is below no row: the
            // count runs over all kShort places at once.
            std::fill_n(rows, kShort, std::numeric_limits<int>::max());
            for (std::uint32_t a = 0; a < length; ++a) {
                rows[a] = rowIn[first + a];
                values[a] = valueIn[first + a];
            }
            for (std::uint32_t a = 0; a < length; ++a) {
                std::uint32_t below = 0;
                for (std::uint32_t b = 0; b < kShort; ++b) below += rows[b] < rows[a] ? 1u : 0u;
                rowOut[first + below] = rows[a];
                valueOut[first + below] = values[a];
            }
        } else if (std::is_sorted(rowIn + first, rowIn + first + length)) {
            if (rowOut != rowIn) {
                std::copy_n(rowIn + first, length, rowOut + first);
                std::copy_n(valueIn + first, length, valueOut + first);
            }
        } else {
            column.clear();
            for (std::uint32_t s = first; s < first + length; ++s) column.emplace_back(rowIn[s], valueIn[s]);
            std::sort(column.begin(), column.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            for (std::uint32_t s = first; s < first + length; ++s) std::tie(rowOut[s], valueOut[s]) = column[s - first];
        }
    }
}

// planMatrixLoad's passing tables, kept on the thread between plans.
struct PlanTables {
    WorkingArray<int> lastColumn, lastRow;
    WorkingArray<std::uint32_t> fill;

    std::size_t bytes() const { return capacityBytes(lastColumn) + capacityBytes(lastRow) + capacityBytes(fill); }
};

thread_local PlanTables planTables;

// Keeps what a plan used for the thread's next one unless it passes the bound.
template <typename Tables>
void keepOrFree(Tables& tables) {
    if (tables.bytes() > kKeptWorkingBytes) tables = Tables{};
}

}  // namespace

std::size_t MatrixLayout::capacityBytes() const {
    using kestrovan::capacityBytes;
    return capacityBytes(start) + capacityBytes(ownIndex) + capacityBytes(ownValue);
}

MatrixLayout planMatrixLoad(std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx,
                            const int* colIdx, const double* entryVal, std::size_t regroupFrom) {
    MatrixLayout layout;
    planMatrixLoad(layout, nrows, ncols, nnz, rowIdx, colIdx, entryVal, regroupFrom);
    return layout;
}

void planMatrixLoad(MatrixLayout& layout, std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx,
                    const int* colIdx, const double* entryVal, std::size_t regroupFrom) {
    layout.asTriplets = nnz < regroupFrom;
    layout.entries = nnz;
    layout.index = nullptr;
    layout.value = nullptr;
    layout.ownIndex.clear();
    layout.ownValue.clear();
    if (layout.asTriplets) {
        layout.start.clear();
        layout.tripletRow = rowIdx;
        layout.tripletColumn = colIdx;
        layout.tripletValue = entryVal;
        return;
    }
    layout.tripletRow = layout.tripletColumn = nullptr;
    layout.tripletValue = nullptr;
    PlanTables& tables = planTables;
    // One pass finds the order the entries come in and counts each column's
    // entries, for loading by column, which almost every matrix allows.
    bool columnsRiseInRows = true, rowsRiseInColumns = true, listedByColumn = true, zeros = false;
    layout.start.assign(ncols + 2, 0);
    {
        auto& lastColumn = tables.lastColumn;
        auto& lastRow = tables.lastRow;
        lastColumn.assign(nrows + 1, 0);
        lastRow.assign(ncols + 1, 0);
        for (std::size_t k = 1; k <= nnz; ++k) {
            if (entryVal[k] == 0.0) {
                zeros = true;
                continue;
            }
            const auto i = static_cast<std::size_t>(rowIdx[k]), j = static_cast<std::size_t>(colIdx[k]);
            columnsRiseInRows = columnsRiseInRows && lastColumn[i] < colIdx[k];
            rowsRiseInColumns = rowsRiseInColumns && lastRow[j] < rowIdx[k];
            lastColumn[i] = colIdx[k];
            lastRow[j] = rowIdx[k];
            listedByColumn = listedByColumn && (k == 1 || colIdx[k - 1] <= colIdx[k]);
            ++layout.start[j + 1];
        }
    }

    layout.byColumn = columnsRiseInRows;
    const std::size_t lines = layout.byColumn ? ncols : nrows;
    const int* line = layout.byColumn ? colIdx : rowIdx;  // the line of each entry
    const int* other = layout.byColumn ? rowIdx : colIdx;
    if (!layout.byColumn) {
        layout.start.assign(lines + 2, 0);
        for (std::size_t k = 1; k <= nnz; ++k)
            if (entryVal[k] != 0.0) ++layout.start[static_cast<std::size_t>(line[k]) + 1];
    }
    layout.start[1] = 1;
    for (std::size_t t = 2; t < layout.start.size(); ++t) layout.start[t] += layout.start[t - 1];

    // Listed column by column with no zeros, each entry already has its slot.
    const bool inPlace = layout.byColumn && listedByColumn && !zeros;
    if (inPlace && rowsRiseInColumns) {  // rows rising too: the caller's arrays are the loading order
        layout.index = rowIdx;
        layout.value = entryVal;
        keepOrFree(tables);
        return;
    }

    const std::size_t kept = layout.start[lines + 1] - 1;
    // Slots 1..kept are all written below; GLPK never reads slot 0.
    layout.ownIndex.resize(kept + 1);
    layout.ownValue.resize(kept + 1);
    if (inPlace) {
        // Each column's rows are sorted on their way to the copy.
        sortColumnsByRow(layout.start, ncols, rowIdx, entryVal, layout.ownIndex.data(), layout.ownValue.data());
    } else {
        // A counting sort puts the entries in their lines, each line's entries
        // in their given order; by column, each column's rows must then rise.
        auto& fill = tables.fill;
        fill.assign(layout.start.begin(), layout.start.end() - 1);
        for (std::size_t k = 1; k <= nnz; ++k) {
            if (entryVal[k] == 0.0) continue;
            const std::uint32_t slot = fill[static_cast<std::size_t>(line[k])]++;
            layout.ownIndex[slot] = other[k];
            layout.ownValue[slot] = entryVal[k];
        }
        if (layout.byColumn && !rowsRiseInColumns)
            sortColumnsByRow(layout.start, ncols, layout.ownIndex.data(), layout.ownValue.data(),
                             layout.ownIndex.data(), layout.ownValue.data());
    }
    layout.index = layout.ownIndex.data();
    layout.value = layout.ownValue.data();
    keepOrFree(tables);
}

void loadMatrix(glp_prob* lp, const MatrixLayout& layout) {
    if (layout.asTriplets) {
        glp_load_matrix(lp, static_cast<int>(layout.entries), layout.tripletRow, layout.tripletColumn,
                        layout.tripletValue);
        return;
    }
    const std::size_t lines = layout.start.size() - 2;
    for (std::size_t t = 1; t <= lines; ++t) {
        const std::uint32_t first = layout.start[t], length = layout.start[t + 1] - first;
        if (length == 0) continue;
        // GLPK reads ind[1..len] and val[1..len]: it gets the slot before the line's first.
        const int* index = layout.index + (first - 1);
        const double* value = layout.value + (first - 1);
        if (layout.byColumn)
            glp_set_mat_col(lp, static_cast<int>(t), static_cast<int>(length), index, value);
        else
            glp_set_mat_row(lp, static_cast<int>(t), static_cast<int>(length), index, value);
    }
}

}  // namespace kestrovan
