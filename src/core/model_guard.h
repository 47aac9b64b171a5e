// SPDX-License-Identifier: GPL-3.0-or-later
// What a MathProg model may do while GLPK's translator reads it: the files its
// statements open, how long it may take, how deep it may nest. Installed on the
// reading thread through the guard of the patched GLPK (glpk-patches/), which
// ends a translation through the translator's own error path.
#pragma once

#include <chrono>
#include <limits>
#include <string>

#include <glpk.h>

namespace kestrovan {

// Asked now and then while a read runs (at most every 100 ms): a reason to
// stop it, or null. The read's own thread calls it.
class ReadStop {
public:
    virtual ~ReadStop() = default;
    virtual const char* stopReason() = 0;
};

// The caller's rules for one read.
struct ReadRules {
    // The folder inside which the model's statements may read and write files
    // (printf > and >>, table IN and OUT); empty: no file at all.
    std::string modelFilesFolder;
    // Seconds the whole read may take; infinite: no limit.
    double timeLimit = std::numeric_limits<double>::infinity();
    // Asked for a reason to stop (the caller's thread interrupted); may be null.
    ReadStop* stop = nullptr;
};

// Why a model may not open a file, or empty where it may: fname as the model
// names it (relative to the working folder, as GLPK opens it), mode "r", "w",
// "a", or "db" for a table driver that reaches beyond files (fname is then the
// driver's name). folder is the allowed folder (empty: none), resolved;
// shownFolder is the folder as the caller named it, for the message (empty:
// the resolved one), so the message is the same on every system. On Windows
// the names are bytes in the ANSI code page, as GLPK's fopen takes them.
std::string refuseModelFile(const std::string& folder, const std::string& fname, const std::string& mode,
                            const std::string& shownFolder = {});

// The allowed folder with every symlink and ".." resolved (on Windows junctions
// too, as "\\?\C:\..."); empty where it does not exist or is not a folder.
std::string resolveFolder(const std::string& folder);

// The lowest stack address the translator may reach on the calling thread:
// the thread's stack limit plus a margin for the error path and GLPK's own
// calls; null where it cannot be told.
const void* translatorStackFloor();

// The guard of the calling thread while it lives: installed by the
// constructor, removed by the destructor on every path.
class ModelGuard {
public:
    explicit ModelGuard(const ReadRules& rules);
    ~ModelGuard();
    ModelGuard(const ModelGuard&) = delete;
    ModelGuard& operator=(const ModelGuard&) = delete;

    // Starts the time limit again: for the statements after solve;, which run
    // after the solve rather than with the read.
    void restartClock();

    // Whether the folder given could not be resolved: reading is refused then.
    bool folderMissing() const { return folderMissing_; }

    // Called through the guard (from inside GLPK): a message to end the
    // translation with, or null. Never throws.
    const char* stop() noexcept;
    const char* open(const char* fname, const char* mode) noexcept;

private:
    using Clock = std::chrono::steady_clock;
    const ReadRules& rules_;
    std::string folder_;
    bool folderMissing_ = false;
    bool hasDeadline_ = false;
    Clock::time_point deadline_{};
    Clock::time_point nextAsk_{};
    std::string message_;  // the text a returned message points into
    glp_mpl_guard guard_{};
    const glp_mpl_guard* previous_ = nullptr;  // the guard to put back
};

}  // namespace kestrovan
