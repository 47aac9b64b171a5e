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

#ifdef _WIN32
// Windows names, as bytes in the ANSI code page: the bytes GLPK's fopen hands
// to CreateFileA, so the checks below see the very files GLPK would open.

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The final path of an existing file or folder, every symlink, junction and
// ".." resolved, in the form "\\?\C:\dir\name" (FILE_NAME_NORMALIZED: the case
// on disk), and whether it is a folder and a file on disk (not a device, pipe
// or console); empty where it cannot be opened.
struct FinalPath {
    std::string path;
    bool folder = false;
    bool onDisk = false;
};

FinalPath finalPath(const std::string& name) {
    FinalPath found;
    // No access asked: opening for attributes alone opens what another
    // program holds open too. Backup semantics opens folders as well.
    HANDLE handle = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return found;
    BY_HANDLE_FILE_INFORMATION info{};
    found.onDisk = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0;
    found.folder = found.onDisk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::string path(MAX_PATH, '\0');
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD length = GetFinalPathNameByHandleA(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            path.clear();
            break;
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.assign(length + 1, '\0');  // too small: length is the size needed
    }
    CloseHandle(handle);
    found.path = path.find('\0') == std::string::npos ? path : std::string();
    if (found.path.empty()) found.onDisk = found.folder = false;
    return found;
}

// A name Windows takes for a device in every folder: CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, with any extension and trailing dots or spaces.
bool isDeviceName(const std::string& base) {
    std::string stem = base.substr(0, base.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}
#else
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
    const FinalPath found = finalPath(folder);
    return found.folder ? found.path : std::string();
#else
    std::string resolved = realPath(folder);
    struct stat info {};
    if (resolved.empty() || ::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return resolved;
#endif
}

std::string refuseModelFile(const std::string& folder, const std::string& fname, const std::string& mode,
                            const std::string& shownFolder) {
    if (mode == "db")
        return "the model may not use table driver " + fname + ": a model reaches no database, and files only "
               "through the CSV and xBASE drivers";
    const std::string refused = "the model may not " + verbOf(mode) + " '" + fname + "': ";
    if (folder.empty()) return refused + kHowToAllow;
    const std::string outside =
        refused + "it is not inside the folder allowed, " + (shownFolder.empty() ? folder : shownFolder);
#ifdef _WIN32
    constexpr char kSeparator = '\\';
    // The name's folder resolved, then the name itself if it is there: a
    // symlink or junction is followed to its target, which must be inside too.
    // "C:name" (relative to another drive's working folder) and a stream
    // ("name:stream") are refused: a colon is only a drive's, before a
    // separator.
    std::size_t slash = fname.size();
    while (slash > 0 && !isSeparator(fname[slash - 1])) --slash;
    const std::string base = fname.substr(slash);
    const std::size_t colon = fname.find(':');
    if (colon != std::string::npos && !(colon == 1 && fname.size() > 2 && isSeparator(fname[2]))) return outside;
    if (base.empty() || base == "." || base == ".." || isDeviceName(base)) return outside;
    // Windows drops a name's trailing dots and spaces ("a.txt." is "a.txt"):
    // the name checked must be the one opened.
    if (base.back() == '.' || base.back() == ' ') return outside;
    std::string parent = slash == 0 ? "." : fname.substr(0, slash);
    FinalPath where = finalPath(parent);
    if (!where.folder) return refused + "no such folder";
    where.path += (isSeparator(where.path.back()) ? "" : "\\") + base;
    if (GetFileAttributesA(fname.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // It is there: followed to its end, which must be a file on disk (a
        // link whose target is gone would have the file made at the target).
        const FinalPath file = finalPath(fname);
        if (file.path.empty()) return outside;
        if (!file.onDisk || file.folder) return refused + "not a regular file";
        where.path = file.path;
    }
    const std::string& path = where.path;
#else
    constexpr char kSeparator = '/';
    // The name's folder resolved, then the name itself if it is there: a
    // symlink is followed to its target, which must be inside too.
    const std::size_t slash = fname.rfind('/');
    const std::string base = slash == std::string::npos ? fname : fname.substr(slash + 1);
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : fname.substr(0, slash);
    if (base.empty() || base == "." || base == "..") return outside;
    std::string path = realPath(parent);
    if (path.empty()) return refused + "no such folder";
    path += (path == "/" ? "" : "/") + base;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            path = realPath(path);
            // A dangling symlink would have the file made at its target.
            if (path.empty()) return outside;
            if (::stat(path.c_str(), &info) != 0) return outside;
        }
        // A FIFO or device would block or reach beyond files.
        if (!S_ISREG(info.st_mode)) return refused + "not a regular file";
    }
#endif
    // Inside: the folder's path, a separator, and more (the folder's path
    // ends in a separator only where it is a root).
    const bool root = !folder.empty() && folder.back() == kSeparator;
    if (path.compare(0, folder.size(), folder) != 0 || path.size() <= folder.size() ||
        (!root && path[folder.size()] != kSeparator))
        return outside;
    return {};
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
        message_ = refuseModelFile(folder_, fname != nullptr ? fname : "", mode != nullptr ? mode : "w",
                                   rules_.modelFilesFolder);
        return message_.empty() ? nullptr : message_.c_str();
    } catch (...) {
        return "the model may not open a file: out of memory";
    }
}

}  // namespace kestrovan
