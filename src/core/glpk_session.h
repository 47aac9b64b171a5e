// SPDX-License-Identifier: GPL-3.0-or-later
// GLPK on the calling thread for the length of one call: its environment, its
// hooks, its text, its fatal errors and the C locale its numbers are printed in.
#pragma once

#include <csetjmp>
#include <clocale>
#include <string>

#include <glpk.h>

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

}  // namespace kestrovan
