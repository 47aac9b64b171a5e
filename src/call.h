// SPDX-License-Identifier: GPL-3.0-or-later
// The road of one call of runGLPK once its input is copied and checked: the
// echo, GLPK's build, basis and method, the notice and the closing marker.
// No JNI here: the JVM's entry point, the tests, the fuzzer and the benchmarks
// all drive this same road.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
// costs more than the overlap saves. Measured in a JVM: at 14,000 lines a call
// with the thread took 1.06 ms against 0.98 ms without, at 28,000 lines 1.58
// to 1.81 ms against 1.90 ms.
inline constexpr std::size_t kConcurrentEchoLines = 20000;

std::size_t echoLines(const ProblemData& data);

struct CallOutcome {
    bool glpkFailed = false;  // GLPK hit a fatal error; its memory was given back
    std::string glpkError;    // GLPK's own message for that error
};

// Runs the road for checked data (validate() found nothing) and frees the
// data before the closing text. All text goes to `out`: the echo as one block
// (held together against other calls) and complete before GLPK's first line,
// then GLPK's report one whole line at a time, then the notice (selector 2)
// together with the closing marker, then a flush. After a GLPK failure the
// text GLPK left after its last line end is written, and no marker.
// Throws std::bad_alloc or whatever the sink throws; GLPK is left clean on
// this thread either way.
CallOutcome runCall(ProblemData& data, TextSink& out);

}  // namespace kestrovan
