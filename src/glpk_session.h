// SPDX-License-Identifier: GPL-3.0-or-later
// GLPK on the calling thread for the length of one call: its environment, its
// hooks, its text, its fatal errors and the C locale its numbers are printed in.
#pragma once

#include <csetjmp>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include <glpk.h>

#include "problem_data.h"
#include "text_output.h"

#ifndef _WIN32
#include <locale.h>
#endif

namespace kestrovan {

// Puts the calling thread in the C locale while it lives and restores the
// thread's own locale afterwards: GLPK prints numbers through C's printf, which
// would otherwise write "1,5" under a German locale.
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
#ifdef _WIN32
    int previousMode_;
    std::string previous_;
#else
    locale_t previous_;
#endif
};

// GLPK's text, passed on one whole line at a time; the text GLPK writes while
// it reports a fatal error is kept as the error's message instead.
struct GlpkText {
    TextSink* out = nullptr;
    std::string partialLine;  // text after GLPK's last line end, held back until the line is complete
    std::string error;
};

// One call's use of GLPK on this thread. The constructor opens the thread's
// GLPK environment (set up by the thread's first session and kept until the
// thread ends) and installs the hooks that catch GLPK's text and fatal errors;
// the destructor deletes the session's problem and removes the hooks, or after
// a fatal error frees the environment, on every path. A session opened inside
// another one on the same thread (from the outer one's log) fails at once and
// leaves GLPK to the outer one.
//
// Each step runs inside a trap: GLPK's error hook jumps back to it, so a fatal
// GLPK error becomes a failed step instead of the end of the process. A step
// makes GLPK calls only: it must own nothing with a destructor and run nothing
// that can throw, since the jump skips destructors.
// The error of a session opened inside another one on the same thread.
inline constexpr const char* kGlpkInUseMessage =
    "GLPK is in use on this thread by the solve this one was started from (from its log or another "
    "callback); start it on another thread";

class GlpkSession {
public:
    using Step = void (*)(glp_prob*& problem, const void* context);

    explicit GlpkSession(TextSink& out);
    ~GlpkSession();
    GlpkSession(const GlpkSession&) = delete;
    GlpkSession& operator=(const GlpkSession&) = delete;

    // Runs step(problem, context). Returns false, and runs nothing, once GLPK
    // has failed.
    bool run(Step step, const void* context);

    bool failed() const { return failed_; }
    // GLPK's message for its fatal error, without trailing line ends.
    std::string error() const;
    // GLPK's text after its last line end, handed over and forgotten.
    std::string takePartialLine();
    // The problem the steps built (null before, and after a failure).
    glp_prob* problem() const { return failed_ ? nullptr : problem_; }

    struct Trap {
        std::jmp_buf jump;
    };

private:
    CLocaleScope locale_;
    GlpkText text_;
    Trap trap_;
    glp_prob* problem_ = nullptr;
    bool hooked_ = false;
    bool failed_ = false;
};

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
struct MatrixLoad {
    // Small: the caller's triplets, handed to glp_load_matrix as they are.
    bool asTriplets = false;
    std::size_t entries = 0;
    const int* tripletRow = nullptr;
    const int* tripletColumn = nullptr;
    const double* tripletValue = nullptr;

    bool byColumn = true;
    std::vector<std::uint32_t> start;  // line t holds slots start[t] .. start[t + 1] - 1
    const int* index = nullptr;        // the other index of each slot; slots from 1, as GLPK's arrays
    const double* value = nullptr;
    std::vector<int> ownIndex;  // where index and value point unless they are the caller's own arrays
    std::vector<double> ownValue;
};

// Below this many entries glp_load_matrix's walks stay in the cache and
// regrouping saves nothing (GLPK's part of a call of 10,000 entries takes as
// long either way), so a small matrix goes to glp_load_matrix as it is.
inline constexpr std::size_t kRegroupFromEntries = 8192;
MatrixLoad matrixLoad(std::size_t nrows, std::size_t ncols, std::size_t nnz, const int* rowIdx, const int* colIdx,
                      const double* entryVal, std::size_t regroupFrom = kRegroupFromEntries);

// Loads the matrix into a problem that has none yet.
void loadMatrix(glp_prob* lp, const MatrixLoad& load);

// Creates the problem "TARVEK" (minimise "OBJ") with the rows, columns and
// bounds of `data` and the matrix `load` made from it. Prints nothing. The
// data must have passed validate(). Made only of GLPK calls, so it may run as
// a session step.
glp_prob* buildProblem(const ProblemData& data, const MatrixLoad& load);

}  // namespace kestrovan
