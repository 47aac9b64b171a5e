// SPDX-License-Identifier: GPL-3.0-or-later
#include "model_guard.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#endif

namespace kestrovan {

namespace {

// Room below the floor for the translator's error path (a 4 kB message, the
// terminal hook, our log) and the JVM's guard pages at the end of a thread's
// stack.
constexpr std::size_t kStackMargin = 256 * 1024;
// How often the caller is asked for a reason to stop.
constexpr auto kAskEvery = std::chrono::milliseconds(100);

constexpr const char* kHowToAllow =
    "a model reads and writes no file but the model and data files given, unless a folder is allowed "
    "(--allow-model-files DIR on the command line, ReadOptions.allowModelFiles in the API)";

// The guard installed on this thread: a read started from inside another one
// (a sink of the outer read's) puts the outer one back when it ends.
thread_local const glp_mpl_guard* installedGuard = nullptr;

extern "C" const char* guardStop(void* info) { return static_cast<ModelGuard*>(info)->stop(); }

extern "C" const char* guardOpen(void* info, const char* fname, const char* mode) {
    return static_cast<ModelGuard*>(info)->open(fname, mode);
}

std::string verbOf(const std::string& mode) {
    if (mode == "r") return "read";
    if (mode == "a") return "append to";
    return "write";
}

std::string formatSeconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

#ifndef _WIN32
// The path with every symlink and ".." resolved; empty where it does not exist.
std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}
#endif

}  // namespace

std::string resolveFolder(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return {};
#else
    std::string resolved = realPath(folder);
    struct stat info {};
    if (resolved.empty() || ::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return resolved;
#endif
}

std::string refuseModelFile(const std::string& folder, const std::string& fname, const std::string& mode) {
    if (mode == "db")
        return "the model may not use table driver " + fname + ": a model reaches no database, and files only "
               "through the CSV and xBASE drivers";
    const std::string refused = "the model may not " + verbOf(mode) + " '" + fname + "': ";
    if (folder.empty()) return refused + kHowToAllow;
#ifdef _WIN32
    return refused + "allowed folders are not supported on Windows";
#else
    // The name's folder resolved, then the name itself if it is there: a
    // symlink is followed to its target, which must be inside too.
    const std::size_t slash = fname.rfind('/');
    const std::string base = slash == std::string::npos ? fname : fname.substr(slash + 1);
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : fname.substr(0, slash);
    const std::string outside = refused + "it is not inside the folder allowed, " + folder;
    if (base.empty() || base == "." || base == "..") return outside;
    std::string where = realPath(parent);
    if (where.empty()) return refused + "no such folder";
    where += (where == "/" ? "" : "/") + base;
    struct stat info {};
    if (::lstat(where.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            where = realPath(where);
            // A dangling symlink would have the file made at its target.
            if (where.empty()) return outside;
            if (::stat(where.c_str(), &info) != 0) return outside;
        }
        // A FIFO or device would block or reach beyond files.
        if (!S_ISREG(info.st_mode)) return refused + "not a regular file";
    }
    if (where.compare(0, folder.size(), folder) != 0 || where.size() <= folder.size() ||
        (folder != "/" && where[folder.size()] != '/'))
        return outside;
    return {};
#endif
}

const void* translatorStackFloor() {
#ifdef _WIN32
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(&info, &info, sizeof info) == 0) return nullptr;
    const auto* low = static_cast<const char*>(info.AllocationBase);
    const auto size = static_cast<std::size_t>(reinterpret_cast<const char*>(&info) - low);
#else
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
    void* address = nullptr;
    std::size_t size = 0;
    const int got = pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
    if (got != 0) return nullptr;
    const auto* low = static_cast<const char*>(address);
#endif
    const std::size_t margin = size / 4 < kStackMargin ? size / 4 : kStackMargin;
    return low + margin;
}

ModelGuard::ModelGuard(const ReadRules& rules) : rules_(rules) {
    if (!rules.modelFilesFolder.empty()) {
        folder_ = resolveFolder(rules.modelFilesFolder);
        folderMissing_ = folder_.empty();
    }
    restartClock();
    guard_.info = this;
    guard_.stop = guardStop;
    guard_.open_file = guardOpen;
    guard_.stack_floor = translatorStackFloor();
    previous_ = installedGuard;
    installedGuard = &guard_;
    glp_mpl_set_guard(&guard_);
}

ModelGuard::~ModelGuard() {
    installedGuard = previous_;
    glp_mpl_set_guard(previous_);
}

void ModelGuard::restartClock() {
    const auto now = Clock::now();
    if (std::isfinite(rules_.timeLimit) && rules_.timeLimit >= 0) {
        hasDeadline_ = true;
        // Limits beyond a year are no limit for a read.
        const double seconds = rules_.timeLimit < 3.2e7 ? rules_.timeLimit : 3.2e7;
        deadline_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    nextAsk_ = now + kAskEvery;
}

const char* ModelGuard::stop() noexcept {
    try {
        const auto now = Clock::now();
        if (hasDeadline_ && now >= deadline_) {
            message_ = "reading stopped: the time limit of " + formatSeconds(rules_.timeLimit) + " s was reached";
            return message_.c_str();
        }
        if (rules_.stop != nullptr && now >= nextAsk_) {
            nextAsk_ = now + kAskEvery;
            if (const char* reason = rules_.stop->stopReason()) {
                message_ = std::string("reading stopped: ") + reason;
                return message_.c_str();
            }
        }
        return nullptr;
    } catch (...) {
        return "reading stopped: out of memory";
    }
}

const char* ModelGuard::open(const char* fname, const char* mode) noexcept {
    try {
        message_ = refuseModelFile(folder_, fname != nullptr ? fname : "", mode != nullptr ? mode : "w");
        return message_.empty() ? nullptr : message_.c_str();
    } catch (...) {
        return "the model may not open a file: out of memory";
    }
}

}  // namespace kestrovan
