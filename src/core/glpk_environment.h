// SPDX-License-Identifier: GPL-3.0-or-later
// GLPK's environment on the calling thread, kept from the thread's first
// solve to the thread's end rather than set up and freed by every call.
#pragma once

namespace kestrovan {

enum class GlpkEntry {
    Ready,        // the thread's environment is there, and this caller has GLPK to itself
    InUse,        // a solve on this thread (the caller's caller) is using GLPK
    Unavailable,  // GLPK could not set up an environment
};

// Opens GLPK for one session on the calling thread, setting up the thread's
// environment if it has none. Only a session that got Ready calls
// leaveGlpk().
//
// GLPK keeps one environment per thread, shared by everything on the thread.
// A session opened while another one on the same thread is still open (from a
// log consumer or another callback of the outer solve) gets InUse and must
// not touch GLPK: its hooks and a fatal error's reset would pull the
// environment from under the outer session.
GlpkEntry enterGlpk();

// Closes the session. After a fatal error GLPK cannot go on: the caller has
// freed the environment with glp_free_env(), and the next session sets up a
// new one. Otherwise the environment stays for the thread's next session and
// is freed when the thread ends, on that thread, as GLPK requires. An
// environment the thread had before its first session (set up by other code)
// is left to that code.
void leaveGlpk(bool fatalError);

// Whether a session of this library is open on the calling thread.
bool glpkInUse();

// Whether GLPK on the calling thread holds problems now: those of a solve in
// progress here, begun by the other JNI library of the project (each library
// keeps its own sessions' state), or the caller's own. A session on this
// thread would install its hooks over theirs, and a fatal error would free
// them. Sets up the thread's environment if it has none.
bool glpkHoldsProblems();

}  // namespace kestrovan
