// SPDX-License-Identifier: GPL-3.0-or-later
#include "glpk_environment.h"

#include <cstdlib>
#include <cstring>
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
// hands freed memory back to the system early: the top of the heap once it
// passes a threshold that starts small (twice the largest block it has mapped
// on its own, a few hundred kB here), blocks of more than that threshold
// straight away, and, in the heaps of the arenas other threads allocate from
// (64 MB each), any such heap once it is wholly free. The next solve on the
// thread then faults every page in again, and on a virtual machine a page
// fault costs several times what it does on bare metal: a solve of 10^4
// entries took 72 page faults and 1.4 ms of processor time here, against none
// and 0.5 ms with the settings below, and a call of 10^5 entries 2,500 faults
// against 9. So, once for the process, at the first session in either
// library: blocks under 32 MB (the most the C library allows; a model of 10^6
// entries has GLPK allocate blocks between 4 and 32 MB) come from the heap,
// up to 64 MB of free heap stays at the top of the heap, and 64 MB of padding
// keeps a thread arena's wholly free heaps for its next solve. An arena
// therefore keeps the most memory its threads' solves have needed at once.
//
// The setting is the process's, so a program can keep its own: when the
// environment names any of these (MALLOC_MMAP_THRESHOLD_,
// MALLOC_TRIM_THRESHOLD_, MALLOC_TOP_PAD_, or GLIBC_TUNABLES), or sets
// KESTROVAN_HEAP_THRESHOLDS=system, the library leaves them all alone.
#ifdef __GLIBC__
bool userSetsThresholds() {
    const char* own = std::getenv("KESTROVAN_HEAP_THRESHOLDS");
    if (own != nullptr && std::strcmp(own, "system") == 0) return true;
    for (const char* name : {"MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_"})
        if (std::getenv(name) != nullptr) return true;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables == nullptr) return false;
    for (const char* name : {"mmap_threshold", "trim_threshold", "top_pad"})
        if (std::strstr(tunables, name) != nullptr) return true;
    return false;
}

#endif

void keepFreedMemoryAtHand() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        if (userSetsThresholds()) return;
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_TOP_PAD, 64 << 20);
    });
#endif
}

// The thread's environment was just set up by this library: it is the
// session's, freed when the thread ends.
void adoptNewEnvironment() {
    thread.ours = true;
    keepFreedMemoryAtHand();
}

}  // namespace

GlpkEntry enterGlpk() {
    if (thread.open) return GlpkEntry::InUse;
    // glp_init_env() only looks when the thread has an environment already.
    const int init = glp_init_env();
    if (init != 0 && init != 1) return GlpkEntry::Unavailable;
    if (init == 0) adoptNewEnvironment();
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
        adoptNewEnvironment();  // new, so empty; the session about to start uses it
        return false;
    }
    if (init != 1) return false;  // no environment to be had: the session says so
    int blocks = 0;
    glp_mem_usage(&blocks, nullptr, nullptr, nullptr);
    return blocks > 0;
}

}  // namespace kestrovan
