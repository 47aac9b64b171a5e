// SPDX-License-Identifier: GPL-3.0-or-later
#include "glpk_environment.h"

#include <glpk.h>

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

}  // namespace

GlpkEntry enterGlpk() {
    if (thread.open) return GlpkEntry::InUse;
    // glp_init_env() only looks when the thread has an environment already.
    const int init = glp_init_env();
    if (init != 0 && init != 1) return GlpkEntry::Unavailable;
    if (init == 0) thread.ours = true;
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
