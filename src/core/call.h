// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of one call of runGLPK once its input is copied and checked: the
// echo, GLPK's build, basis and method, the notice and the closing marker.
// No JNI here: the JVM's entry point, the tests, the fuzzer and the benchmarks
// all run these same steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glpk.h>

#include "glpk_load.h"
#include "problem_data.h"
#include "text_output.h"

namespace kestrovan {

// Written last by every call that completes; no line end follows it.
inline constexpr std::string_view kClosingMarker = "aqui????";

// Written by selector 2 in place of a method, just before the marker. The
// "/n" is part of the text, not a line end.
inline constexpr std::string_view kUnsupportedNotice = "Method Currently not Supported! /n";

// Models with at least this many echo lines have their echo written on a
// second thread while GLPK's problem is built; below it, starting a thread
// costs more than the overlap saves (docs/performance.md has the timings).
inline constexpr std::size_t kConcurrentEchoLines = 20000;

std::size_t echoLines(const ProblemData& data);

// The working memory of the calls made on one thread: the working copy and
// the caller's type bytes on their way into it. Kept from one call to the next
// (up to kKeptWorkingBytes, working_memory.h), so that from the second call
// on a model no larger than the last needs no fresh memory; freed when the
// thread ends.
struct CallWorkspace {
    ProblemData data;
    WorkingArray<std::int8_t> typeBytes;

    // Empties both, giving memory beyond the bound back to the system.
    void release();
};

// The calling thread's workspace. A call uses it from its copy to its end;
// nothing else on the thread does.
CallWorkspace& threadCallWorkspace();

struct CallOutcome {
    bool glpkFailed = false;  // GLPK hit a fatal error; its memory was given back
    std::string glpkError;    // GLPK's own message for that error
};

// Creates the problem "TARVEK" (minimise "OBJ") with the rows, columns and
// bounds of `data` and the matrix `layout` planned from it. Prints nothing.
// The data must have passed validate(). Made only of GLPK calls, so it may run
// as a session step.
glp_prob* buildProblem(const ProblemData& data, const MatrixLayout& layout);

// Runs the call's steps for checked data (validate() found nothing) and
// releases the data (ProblemData::release: its memory stays for the caller's
// next call, up to a bound) before the closing text. All text goes to `out`:
// the echo as one block (held together against other calls) and complete
// before GLPK's first line, then GLPK's report one whole line at a time, then
// the notice (selector 2) together with the closing marker, then a flush. After a GLPK failure the
// text GLPK left after its last line end is written, and no marker.
// Throws std::bad_alloc or whatever the sink throws; GLPK is left clean on
// this thread either way.
CallOutcome runCall(ProblemData& data, TextSink& out);

// runCall where GLPK's environment allows it: on the calling thread, or, where
// that thread's environment is in use (runGLPK called from inside a solve of
// the solver API on this thread, e.g. from its log or incumbent consumer, or
// beside other GLPK work of the caller's that holds problems), on a thread of
// its own with an environment of its own, joined before it returns. The text
// is the same either way. Throws what runCall throws, on the calling thread.
CallOutcome runCallWhereGlpkIsFree(ProblemData& data, TextSink& out);

}  // namespace kestrovan
