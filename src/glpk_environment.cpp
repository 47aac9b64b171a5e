// SPDX-License-Identifier: GPL-3.0-or-later
#include "glpk_environment.h"

#include <mutex>

#include <glpk.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrovan {

namespace {

// Each JNI library holds its own copy of this state; GLPK's environment is
// one per thread for both.
//
// Setting up GLPK's environment and freeing it again cost a small solve a
// good part of its time. Windows builds still do both in every session, as
// they always have: the end of a thread there is not covered by our tests.
#ifdef _WIN32
constexpr bool kKeepEnvironment = false;
#else
constexpr bool kKeepEnvironment = true;
#endif

struct ThreadGlpk {
    bool ours = false;  // the environment was set up by a session, and is freed here
    bool open = false;  // a session is using GLPK
    ThreadGlpk() = default;
    ThreadGlpk(const ThreadGlpk&) = delete;
    ThreadGlpk& operator=(const ThreadGlpk&) = delete;
    // Runs on the thread as it ends; GLPK's own pointer to the environment is
    // plain thread-local storage, still there at this point. Freeing an
    // environment someone else already freed does nothing.
    ~ThreadGlpk() {
        if (ours) glp_free_env();
    }
};

thread_local ThreadGlpk thread;

// GLPK frees a problem's memory at the end of every solve, and the C library
// hands the freed top of the heap back to the system as soon as it passes a
// threshold that starts small (twice the largest block it has mapped on its
// own, a few hundred kB here): the next solve on the thread then faults every
// page in again. A solve of 10^4 entries took 72 page faults and 1.4 ms of
// processor time here, against none and 0.5 ms with the thresholds below,
// which are those the C library itself moves to after it has seen larger
// blocks: blocks under 4 MB come from the heap, and up to 64 MB of free heap
// stays at hand. Set once for the process, at its first solve.
void keepFreedMemoryAtHand() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

}  // namespace

GlpkEntry enterGlpk() {
    if (thread.open) return GlpkEntry::InUse;
    // glp_init_env() only looks when the thread has an environment already.
    const int init = glp_init_env();
    if (init != 0 && init != 1) return GlpkEntry::Unavailable;
    if (init == 0) {
        thread.ours = true;
        keepFreedMemoryAtHand();
    }
    thread.open = true;
    return GlpkEntry::Ready;
}

void leaveGlpk(bool fatalError) {
    thread.open = false;
    if (fatalError) {
        thread.ours = false;
    } else if (!kKeepEnvironment && thread.ours) {
        glp_free_env();
        thread.ours = false;
    }
}

bool glpkInUse() { return thread.open; }

bool glpkHoldsProblems() {
    const int init = glp_init_env();
    if (init == 0) {
        thread.ours = true;  // new, so empty; the session about to start uses it
        return false;
    }
    if (init != 1) return false;  // no environment to be had: the session says so
    int blocks = 0;
    glp_mem_usage(&blocks, nullptr, nullptr, nullptr);
    return blocks > 0;
}

}  // namespace kestrovan
