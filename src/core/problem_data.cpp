// SPDX-License-Identifier: GPL-3.0-or-later
#include "problem_data.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace kestrovan {

namespace {

// Called only on values already known not to be finite, so anything but NaN is an infinity and its
// sign picks the text.
std::string describe(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "+inf" : "-inf";
}

InputError tooShort(const char* name, std::size_t length, std::size_t needed, const char* governedBy) {
    return {std::string(name) + " has length " + std::to_string(length) + " but needs at least " +
            std::to_string(needed) + " (the length of " + governedBy + ")"};
}

InputError tooMany(const char* name, std::size_t length, const char* what) {
    return {std::string(name) + " has length " + std::to_string(length) + " but GLPK takes at most " +
            std::to_string(kMaxRowsOrCols) + " " + what};
}

// For example at("lb", 3) gives "lb[3]", the caller's 0-based name of an element.
std::string at(const char* name, std::size_t k) { return std::string(name) + "[" + std::to_string(k) + "]"; }

// The caller's 0-based index behind a 1-based working number.
long long callerIndex(int oneBased) {
    // Undoes finishFill's wrapping +1 in unsigned arithmetic, so every stored value maps back to
    // the caller's own. For example a stored INT_MIN, from a caller's INT_MAX, gives INT_MAX
    // again.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(oneBased) - 1u);
}

InputError checkFinite(const char* name, const WorkingArray<double>& values, std::size_t count) {
    for (std::size_t k = 1; k <= count; ++k)
        if (!std::isfinite(values[k])) return {at(name, k - 1) + " is " + describe(values[k])};
    return {};
}

InputError checkNotNaN(const char* name, const WorkingArray<double>& values, std::size_t count) {
    for (std::size_t k = 1; k <= count; ++k)
        if (std::isnan(values[k])) return {at(name, k - 1) + " is NaN"};
    return {};
}

InputError checkColumns(const ProblemData& d) {
    // Costs must be finite. Bounds may be infinite, but never NaN.
    if (auto e = checkFinite("obj", d.objCoef, d.ncols)) return e;
    if (auto e = checkNotNaN("lb", d.colLower, d.ncols)) return e;
    if (auto e = checkNotNaN("ub", d.colUpper, d.ncols)) return e;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A lower bound of +inf or an upper bound of -inf leaves the column no value at all.
    for (std::size_t j = 1; j <= d.ncols; ++j) {
        if (d.colLower[j] == inf)
            return {at("lb", j - 1) + " is +inf: no value of column " + std::to_string(j - 1) + " can meet it"};
        if (d.colUpper[j] == -inf)
            return {at("ub", j - 1) + " is -inf: no value of column " + std::to_string(j - 1) + " can meet it"};
    }
    return {};
}

InputError checkRows(const ProblemData& d) {
    if (auto e = checkNotNaN("rhs", d.rowRhs, d.nrows)) return e;
    // An infinite right-hand side is refused on an equality row. -inf is refused whatever the
    // row's type. +inf on any other row passes.
    for (std::size_t i = 1; i <= d.nrows; ++i) {
        const double r = d.rowRhs[i];
        if (std::isfinite(r)) continue;
        if (d.rowType[i] == 0)
            return {at("rhs", i - 1) + " is " + describe(r) + " but row " + std::to_string(i - 1) +
                    " is an equality (type 0) and needs a finite value"};
        if (r < 0)
            return {at("rhs", i - 1) + " is -inf: no activity of row " + std::to_string(i - 1) +
                    " can stay at or below it"};
    }
    return {};
}

std::string entryText(const ProblemData& d, std::size_t k) {
    // The indices are shown as the caller gave them, even when out of range, through callerIndex.
    return "matrix entry " + std::to_string(k - 1) + " (ai = " + std::to_string(callerIndex(d.rowIdx[k])) +
           ", aj = " + std::to_string(callerIndex(d.colIdx[k])) + ")";
}

InputError checkMatrix(const ProblemData& d) {
    const MatrixFault fault = findMatrixFault(d.nrows, d.ncols, d.nnz, d.rowIdx.data(), d.colIdx.data(),
                                              d.entryVal.data());
    const std::size_t k = fault.entry;
    switch (fault.kind) {
        case MatrixFault::None: return {};
        // nrows - 1 is printed signed, so an empty rhs reads "0..-1" rather than a huge number.
        case MatrixFault::RowOutOfRange:
            return {entryText(d, k) + ": row index outside 0.." + std::to_string(static_cast<long long>(d.nrows) - 1) +
                    " (rhs has " + std::to_string(d.nrows) + " elements)"};
        case MatrixFault::ColumnOutOfRange:
            return {entryText(d, k) + ": column index outside 0.." +
                    std::to_string(static_cast<long long>(d.ncols) - 1) + " (obj has " + std::to_string(d.ncols) +
                    " elements)"};
        case MatrixFault::NotFinite: return {at("amatrix", k - 1) + " is " + describe(d.entryVal[k])};
        case MatrixFault::Repeated: {
            // Both indices are already known to be in range here, so subtracting one gives the
            // caller's index.
            const auto row = static_cast<std::size_t>(d.rowIdx[k]), col = static_cast<std::size_t>(d.colIdx[k]);
            return {"matrix entries " + std::to_string(fault.earlier - 1) + " and " + std::to_string(k - 1) +
                    " are both at row " + std::to_string(row - 1) + ", column " + std::to_string(col - 1) +
                    " (ai = " + std::to_string(row - 1) + ", aj = " + std::to_string(col - 1) + ")"};
        }
    }
    return {};
}

}  // namespace

namespace {

// findMatrixFault's tables, kept on the thread between checks (working_memory.h).
struct FaultTables {
    WorkingArray<std::uint32_t> start, byColumn;
    WorkingArray<std::uint32_t> lastEntry, lastColumn;

    std::size_t bytes() const {
        return capacityBytes(start) + capacityBytes(byColumn) + capacityBytes(lastEntry) + capacityBytes(lastColumn);
    }
    // Keeps the memory for the thread's next check unless it passes the bound.
    void finish() {
        // Tables above kKeptWorkingBytes go back to the system. Smaller ones stay for the thread's
        // next check.
        if (bytes() > kKeptWorkingBytes) *this = FaultTables{};
    }
};

// Each thread has its own tables, so checks on different threads never share them.
thread_local FaultTables faultTables;

MatrixFault findRepeated(FaultTables& t, std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx,
                         const int* colIdx) {
    // Repeated positions: walk the entries column by column, remembering which
    // entry last used a row in the current column. Entries already listed
    // column by column (the order of a column-wise matrix) are walked as they
    // stand; any other order is first bucketed by column with a counting sort,
    // which keeps each column's entries in their given order, so both walks
    // meet the entries in the same order. Linear either way.
    bool listedByColumn = true;
    // The sorted walk is taken when column numbers never decrease from one entry to the next.
    for (std::size_t k = 2; k <= nnz && listedByColumn; ++k) listedByColumn = colIdx[k - 1] <= colIdx[k];
    if (!listedByColumn) {
        // Counts go into start[col + 1], and the prefix sums then make start[col] the first slot
        // of column col. For columns (2, 1, 2) with ncols 2, start becomes (0, 0, 1, 3), and
        // byColumn becomes (2, 1, 3).
        t.start.assign(ncols + 2, 0);
        for (std::size_t k = 1; k <= nnz; ++k) ++t.start[static_cast<std::size_t>(colIdx[k]) + 1];
        for (std::size_t j = 1; j < t.start.size(); ++j) t.start[j] += t.start[j - 1];
        t.byColumn.resize(nnz);  // every slot is written below
        for (std::size_t k = 1; k <= nnz; ++k)
            t.byColumn[t.start[static_cast<std::size_t>(colIdx[k])]++] = static_cast<std::uint32_t>(k);
    }

    t.lastEntry.resize(nrows + 1);        // read only where lastColumn matches, after a write
    // Column numbers start at 1, so 0 can mean unseen. No reset between columns is needed, since
    // each column's entries come together and a new column has a new number.
    t.lastColumn.assign(nrows + 1, 0);  // 0: row not seen in this column yet
    for (std::size_t n = 1; n <= nnz; ++n) {
        const std::uint32_t k = listedByColumn ? static_cast<std::uint32_t>(n) : t.byColumn[n - 1];
        const auto row = static_cast<std::size_t>(rowIdx[k]);
        const auto col = static_cast<std::uint32_t>(colIdx[k]);
        // A match means this row already had an entry in the current column. earlier is that
        // entry's 1-based number.
        if (t.lastColumn[row] == col) return {MatrixFault::Repeated, k, t.lastEntry[row]};
        t.lastColumn[row] = col;
        t.lastEntry[row] = k;
    }
    return {};
}

}  // namespace

MatrixFault findMatrixFault(std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx,
                            const int* colIdx, const double* entryVal) {
    // The range checks must come first, because findRepeated indexes its tables by row and column
    // number. The long long copies let negative numbers be compared.
    for (std::size_t k = 1; k <= nnz; ++k) {
        const long long row = rowIdx[k], col = colIdx[k];
        if (row < 1 || static_cast<std::size_t>(row) > nrows) return {MatrixFault::RowOutOfRange, k, 0};
        if (col < 1 || static_cast<std::size_t>(col) > ncols) return {MatrixFault::ColumnOutOfRange, k, 0};
        if (!std::isfinite(entryVal[k])) return {MatrixFault::NotFinite, k, 0};
    }
    FaultTables& tables = faultTables;
    const MatrixFault fault = findRepeated(tables, nrows, ncols, nnz, rowIdx, colIdx);
    tables.finish();
    return fault;
}

namespace {

template <typename T>
void copyInto(WorkingArray<T>& slots, std::span<const T> values, std::size_t count) {
    // Values go to slot 1 onward. The caller must supply at least count values, which checkLengths
    // ensures in fillProblemData.
    if (count != 0) std::memcpy(slots.data() + 1, values.data(), count * sizeof(T));
}

}  // namespace

void checkWorkingSize(std::size_t columns, std::size_t perColumn, std::size_t rows, std::size_t perRow,
                      std::size_t entries, std::size_t perEntry) {
    constexpr std::size_t kMax = std::numeric_limits<std::ptrdiff_t>::max();
    // n < kMax / per makes (n + 1) * per at most kMax. The next test checks the sums the same way,
    // by subtraction, so nothing can wrap.
    if (columns >= kMax / perColumn || entries >= kMax / perEntry || rows >= kMax / perRow) throw std::bad_alloc();
    const std::size_t columnBytes = (columns + 1) * perColumn, entryBytes = (entries + 1) * perEntry,
                      rowBytes = (rows + 1) * perRow;
    if (columnBytes > kMax - entryBytes || columnBytes + entryBytes > kMax - rowBytes) throw std::bad_alloc();
}

void ProblemData::allocate(std::size_t columns, std::size_t rows, std::size_t entries) {
    // Three doubles per column, two ints and a double per entry, a double and
    // a 16-bit type per row.
    checkWorkingSize(columns, 3 * sizeof(double), rows, sizeof(double) + sizeof(std::uint16_t), entries,
                     2 * sizeof(int) + sizeof(double));
    ncols = columns;
    nrows = rows;
    nnz = entries;
    // Every slot from 1 is written by the fill, so only slot 0 is cleared:
    // memory kept from an earlier call is not written twice.
    const auto size = [](auto& array, std::size_t count) {
        array.resize(count + 1);
        array[0] = 0;
    };
    size(objCoef, ncols);
    size(colLower, ncols);
    size(colUpper, ncols);
    size(rowIdx, nnz);
    size(colIdx, nnz);
    size(entryVal, nnz);
    size(rowRhs, nrows);
    size(rowType, nrows);
}

std::size_t ProblemData::capacityBytes() const {
    using kestrovan::capacityBytes;
    return capacityBytes(objCoef) + capacityBytes(colLower) + capacityBytes(colUpper) + capacityBytes(rowIdx) +
           capacityBytes(colIdx) + capacityBytes(entryVal) + capacityBytes(rowRhs) + capacityBytes(rowType);
}

void ProblemData::release() {
    // Kept memory is cleared but not freed, so the next allocate() on this object can reuse it.
    if (capacityBytes() > kKeptWorkingBytes) {
        *this = ProblemData{};
        return;
    }
    ncols = nrows = nnz = 0;
    selector = 0;
    objCoef.clear();
    colLower.clear();
    colUpper.clear();
    rowIdx.clear();
    colIdx.clear();
    entryVal.clear();
    rowRhs.clear();
    rowType.clear();
}

InputError checkLengths(const ArrayLengths& n) {
    // The method check comes first, then GLPK's caps on the counts, then each array against the
    // count that governs it.
    if (n.method == 0) return {"method is empty: element 0 must hold the solver selector"};
    if (n.obj > kMaxRowsOrCols) return tooMany("obj", n.obj, "columns");
    if (n.rhs > kMaxRowsOrCols) return tooMany("rhs", n.rhs, "rows");
    if (n.ai > kMaxEntries)
        return {"ai has length " + std::to_string(n.ai) + " but GLPK takes at most " + std::to_string(kMaxEntries) +
                " matrix entries"};
    if (n.aj < n.ai) return tooShort("aj", n.aj, n.ai, "ai");
    if (n.amatrix < n.ai) return tooShort("amatrix", n.amatrix, n.ai, "ai");
    if (n.type < n.rhs) return tooShort("type", n.type, n.rhs, "rhs");
    if (n.lb < n.obj) return tooShort("lb", n.lb, n.obj, "obj");
    if (n.ub < n.obj) return tooShort("ub", n.ub, n.obj, "obj");
    return {};
}

std::uint16_t selectorFrom(std::int32_t method0) {
    // For example method0 = -1 gives 65535, and 0x00010002 gives 2.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(method0) & 0xFFFFu);
}

void finishFill(ProblemData& data, const std::int8_t* type) {
    for (std::size_t k = 1; k <= data.nnz; ++k) {
        // The unsigned add wraps. A caller's -1 becomes 0, which findMatrixFault then reports as
        // out of range, and INT_MAX becomes INT_MIN without signed overflow.
        data.rowIdx[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(data.rowIdx[k]) + 1u);
        data.colIdx[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(data.colIdx[k]) + 1u);
    }
    for (std::size_t k = 1; k <= data.nrows; ++k)
        data.rowType[k] = static_cast<std::uint16_t>(static_cast<std::int16_t>(type[k - 1]));
}

InputError fillProblemData(ProblemData& data, std::uint16_t selector, std::span<const double> obj,
                     std::span<const std::int32_t> ai, std::span<const std::int32_t> aj,
                     std::span<const double> amatrix, std::span<const double> rhs,
                     std::span<const std::int8_t> type, std::span<const double> lb,
                     std::span<const double> ub) {
    // The selector comes as its own argument, so method's length is given as 1 to pass that check.
    if (auto e = checkLengths({1, obj.size(), ai.size(), aj.size(), amatrix.size(), rhs.size(), type.size(),
                               lb.size(), ub.size()}))
        return e;
    // This may throw std::bad_alloc. It happens only after the lengths passed, so a refused call
    // leaves data untouched.
    data.allocate(obj.size(), rhs.size(), ai.size());
    data.selector = selector;
    copyInto(data.objCoef, obj, data.ncols);
    copyInto(data.colLower, lb, data.ncols);
    copyInto(data.colUpper, ub, data.ncols);
    copyInto(data.rowIdx, ai, data.nnz);
    copyInto(data.colIdx, aj, data.nnz);
    copyInto(data.entryVal, amatrix, data.nnz);
    copyInto(data.rowRhs, rhs, data.nrows);
    // Runs only after the copies, since it rewrites the copied indices in place.
    finishFill(data, type.data());
    return {};
}

// Checks run columns first, then rows, then the matrix, and only the first error found is
// returned.
InputError validate(const ProblemData& data) {
    if (auto e = checkColumns(data)) return e;
    if (auto e = checkRows(data)) return e;
    return checkMatrix(data);
}

}  // namespace kestrovan
