// SPDX-License-Identifier: GPL-3.0-or-later
#include "glpk_session.h"

#include "glpk_environment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <utility>
#include <csetjmp>

namespace kestrovan {

#ifdef _WIN32
CLocaleScope::CLocaleScope() : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current != nullptr ? current : "C";
    std::setlocale(LC_ALL, "C");
}

CLocaleScope::~CLocaleScope() {
    std::setlocale(LC_ALL, previous_.c_str());
    _configthreadlocale(previousMode_);
}
#else
namespace {
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
}  // namespace

CLocaleScope::CLocaleScope() : previous_(cLocale() != nullptr ? uselocale(cLocale()) : nullptr) {}

CLocaleScope::~CLocaleScope() {
    if (previous_ != nullptr) uselocale(previous_);
}
#endif

namespace {

extern "C" int termHook(void* info, const char* piece) {
    auto* text = static_cast<GlpkText*>(info);
    try {
        if (glp_at_error()) {
            text->error += piece;
        } else {
            text->partialLine += piece;
            const auto end = text->partialLine.rfind('\n');
            if (end != std::string::npos) {
                text->out->write(std::string_view(text->partialLine).substr(0, end + 1));
                text->partialLine.erase(0, end + 1);
            }
        }
    } catch (...) {
        // Out of memory, or a sink that cannot write: the text is dropped, and
        // nothing is ever thrown into GLPK.
    }
    return 1;  // handled here; GLPK must not print it again
}

extern "C" void errorHook(void* info) { std::longjmp(static_cast<GlpkSession::Trap*>(info)->jump, 1); }

// The frame GLPK's error hook jumps back to. It owns nothing with a
// destructor; `problem` lives in the session, not in this frame.
bool trapped(GlpkSession::Trap& trap, GlpkSession::Step step, glp_prob*& problem, const void* context) {
    if (setjmp(trap.jump) != 0) return false;
    step(problem, context);
    return true;
}

void setColumnBounds(glp_prob* lp, int j, double lower, double upper) {
    glp_set_col_bnds(lp, j, boundType(lower, upper), lower, upper);
}

void setRowBounds(glp_prob* lp, int i, std::uint16_t type, double rhs) {
    if (type == 0)
        glp_set_row_bnds(lp, i, GLP_FX, rhs, 0.0);
    else if (std::isinf(rhs))  // bounded above by +inf: no bound at all
        glp_set_row_bnds(lp, i, GLP_FR, 0.0, 0.0);
    else
        glp_set_row_bnds(lp, i, GLP_UP, 0.0, rhs);
}

// GLPK frees a problem's memory block by block, newest first. With the C
// library's allocator, each freed block that borders the top of the heap goes
// back to the system at once (the top stays above the trim threshold, so every
// such free trims), and the next call on the thread faults the pages in again:
// about 170 page faults, a fifth to a third of a call of 10^4 entries in a
// JVM. A block held above GLPK's memory stops that: what GLPK frees stays with
// the allocator for the next call. The block is taken once per thread, just
// after a problem of modest size has been built (memory a smaller problem uses
// is never trimmed, and a larger one's memory is not held back), and freed
// when the thread ends.
void anchorHeap(glp_prob* problem) {
#ifdef __GLIBC__
    constexpr int kFewestEntries = 2048, kMostEntries = 1 << 16;
    constexpr std::size_t kAnchorBytes = 16 * 1024;
    thread_local std::unique_ptr<char[]> anchor;
    if (anchor != nullptr) return;
    const int entries = glp_get_num_nz(problem);
    if (entries < kFewestEntries || entries > kMostEntries) return;
    anchor.reset(new (std::nothrow) char[kAnchorBytes]);
#else
    (void)problem;
#endif
}

}  // namespace

GlpkSession::GlpkSession(TextSink& out) {
    text_.out = &out;
    switch (enterGlpk()) {
        case GlpkEntry::Ready: break;
        case GlpkEntry::InUse:
            failed_ = true;
            text_.error = kGlpkInUseMessage;
            return;
        case GlpkEntry::Unavailable:
            failed_ = true;
            text_.error = "GLPK could not set up its environment";
            return;
    }
    hooked_ = true;
    glp_term_hook(termHook, &text_);
    glp_error_hook(errorHook, &trap_);
}

GlpkSession::~GlpkSession() {
    if (!hooked_) return;  // GLPK was not ours to use
    if (failed_) {
        // After a fatal error the problem may be half made, and only
        // glp_free_env resets GLPK; the next session sets up a new environment.
        glp_free_env();
    } else {
        if (problem_ != nullptr) glp_delete_prob(problem_);
        glp_term_hook(nullptr, nullptr);
        glp_error_hook(nullptr, nullptr);
    }
    leaveGlpk(failed_);
}

bool GlpkSession::run(Step step, const void* context) {
    if (failed_) return false;
    if (!trapped(trap_, step, problem_, context)) failed_ = true;
    if (!failed_ && problem_ != nullptr) anchorHeap(problem_);
    return !failed_;
}

std::string GlpkSession::error() const {
    std::string message = text_.error;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

std::string GlpkSession::takePartialLine() {
    std::string rest;
    rest.swap(text_.partialLine);
    return rest;
}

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
void sortColumnsByRow(const std::vector<std::uint32_t>& start, std::size_t ncols, const int* rowIn,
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

}  // namespace

MatrixLoad matrixLoad(std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx, const int* colIdx,
                      const double* entryVal, std::size_t regroupFrom) {
    if (nnz < regroupFrom) {
        MatrixLoad load;
        load.asTriplets = true;
        load.entries = nnz;
        load.tripletRow = rowIdx;
        load.tripletColumn = colIdx;
        load.tripletValue = entryVal;
        return load;
    }
    // One pass finds the order the entries come in and counts each column's
    // entries, for loading by column, which almost every matrix allows.
    bool columnsRiseInRows = true, rowsRiseInColumns = true, listedByColumn = true, zeros = false;
    std::vector<std::uint32_t> columnStart(ncols + 2, 0);
    {
        std::vector<int> lastColumn(nrows + 1, 0), lastRow(ncols + 1, 0);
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
            ++columnStart[j + 1];
        }
    }

    MatrixLoad load;
    load.byColumn = columnsRiseInRows;
    const std::size_t lines = load.byColumn ? ncols : nrows;
    const int* line = load.byColumn ? colIdx : rowIdx;  // the line of each entry
    const int* other = load.byColumn ? rowIdx : colIdx;
    if (load.byColumn) {
        load.start = std::move(columnStart);
    } else {
        load.start.assign(lines + 2, 0);
        for (std::size_t k = 1; k <= nnz; ++k)
            if (entryVal[k] != 0.0) ++load.start[static_cast<std::size_t>(line[k]) + 1];
    }
    load.start[1] = 1;
    for (std::size_t t = 2; t < load.start.size(); ++t) load.start[t] += load.start[t - 1];

    // Listed column by column with no zeros, each entry already has its slot.
    const bool inPlace = load.byColumn && listedByColumn && !zeros;
    if (inPlace && rowsRiseInColumns) {  // rows rising too: the caller's arrays are the loading order
        load.index = rowIdx;
        load.value = entryVal;
        return load;
    }

    const std::size_t kept = load.start[lines + 1] - 1;
    load.ownIndex.resize(kept + 1);
    load.ownValue.resize(kept + 1);
    if (inPlace) {
        // Each column's rows are sorted on their way to the copy.
        sortColumnsByRow(load.start, ncols, rowIdx, entryVal, load.ownIndex.data(), load.ownValue.data());
    } else {
        // A counting sort puts the entries in their lines, each line's entries
        // in their given order; by column, each column's rows must then rise.
        std::vector<std::uint32_t> fill(load.start.begin(), load.start.end() - 1);
        for (std::size_t k = 1; k <= nnz; ++k) {
            if (entryVal[k] == 0.0) continue;
            const std::uint32_t slot = fill[static_cast<std::size_t>(line[k])]++;
            load.ownIndex[slot] = other[k];
            load.ownValue[slot] = entryVal[k];
        }
        if (load.byColumn && !rowsRiseInColumns)
            sortColumnsByRow(load.start, ncols, load.ownIndex.data(), load.ownValue.data(), load.ownIndex.data(),
                             load.ownValue.data());
    }
    load.index = load.ownIndex.data();
    load.value = load.ownValue.data();
    return load;
}

void loadMatrix(glp_prob* lp, const MatrixLoad& load) {
    if (load.asTriplets) {
        glp_load_matrix(lp, static_cast<int>(load.entries), load.tripletRow, load.tripletColumn, load.tripletValue);
        return;
    }
    const std::size_t lines = load.start.size() - 2;
    for (std::size_t t = 1; t <= lines; ++t) {
        const std::uint32_t first = load.start[t], length = load.start[t + 1] - first;
        if (length == 0) continue;
        // GLPK reads ind[1..len] and val[1..len]: it gets the slot before the line's first.
        const int* index = load.index + (first - 1);
        const double* value = load.value + (first - 1);
        if (load.byColumn)
            glp_set_mat_col(lp, static_cast<int>(t), static_cast<int>(length), index, value);
        else
            glp_set_mat_row(lp, static_cast<int>(t), static_cast<int>(length), index, value);
    }
}

glp_prob* buildProblem(const ProblemData& d, const MatrixLoad& load) {
    glp_prob* lp = glp_create_prob();
    glp_set_prob_name(lp, "TARVEK");
    glp_set_obj_dir(lp, GLP_MIN);
    // GLPK takes adding no columns or no rows as misuse.
    if (d.ncols > 0) glp_add_cols(lp, static_cast<int>(d.ncols));
    if (d.nrows > 0) glp_add_rows(lp, static_cast<int>(d.nrows));
    glp_set_obj_name(lp, "OBJ");
    for (std::size_t j = 1; j <= d.ncols; ++j) glp_set_obj_coef(lp, static_cast<int>(j), d.objCoef[j]);
    for (std::size_t i = 1; i <= d.nrows; ++i) setRowBounds(lp, static_cast<int>(i), d.rowType[i], d.rowRhs[i]);
    for (std::size_t j = 1; j <= d.ncols; ++j)
        setColumnBounds(lp, static_cast<int>(j), d.colLower[j], d.colUpper[j]);
    loadMatrix(lp, load);
    return lp;
}

}  // namespace kestrovan
