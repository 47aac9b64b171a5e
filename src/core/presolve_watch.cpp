// SPDX-License-Identifier: GPL-3.0-or-later
#include "presolve_watch.h"

#include <cstdio>

namespace kestrovan {

namespace {
// Past this long the log says the presolver was slow.
constexpr double kSlowPresolveSeconds = 5.0;
}  // namespace

// The text is passed on before it is scanned. Only lines ending within this one write are
// examined. Text after the last line end is not held over to the next write.
void PresolveWatch::write(std::string_view text) {
    out_.write(text);
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1)
        line(text.substr(from, end - from));
}

void PresolveWatch::line(std::string_view text) {
    const auto now = std::chrono::steady_clock::now();
    if (text == "Preprocessing...") {
        started_ = now;
        presolving_ = true;
        return;
    }
    // The presolver's end is any line with one of these words.
    const bool ended = text.find("non-zero") != std::string_view::npos || text.find("HAS") != std::string_view::npos ||
                       text.find("PROBLEM") != std::string_view::npos;
    // The flag is cleared at the first end line, so one presolve gives at most one note.
    if (!presolving_ || !ended) return;
    presolving_ = false;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // Only runs over kSlowPresolveSeconds, 5 s, get the note.
    if (seconds <= kSlowPresolveSeconds) return;
    char note[200];
    std::snprintf(note, sizeof note,
                  "Presolving took %.1f s: GLPK's presolver is slow on rows with very many entries; "
                  "presolve off (Options.presolve(false), --no-presolve) avoids it\n",
                  seconds);
    out_.write(note);
}

}  // namespace kestrovan
