// SPDX-License-Identifier: GPL-3.0-or-later
#include "glpk_session.h"

#include <memory>
#include <new>
#include <csetjmp>

namespace kestrovan {

#ifdef _WIN32
CLocaleScope::CLocaleScope() : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current != nullptr ? current : "C";
    std::setlocale(LC_ALL, "C");
}

CLocaleScope::~CLocaleScope() {
    std::setlocale(LC_ALL, previous_.c_str());
    _configthreadlocale(previousMode_);
}
#else
namespace {
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
}  // namespace

CLocaleScope::CLocaleScope() : previous_(cLocale() != nullptr ? uselocale(cLocale()) : nullptr) {}

CLocaleScope::~CLocaleScope() {
    if (previous_ != nullptr) uselocale(previous_);
}
#endif

namespace {

extern "C" int termHook(void* info, const char* piece) {
    auto* text = static_cast<GlpkText*>(info);
    try {
        if (glp_at_error()) {
            text->error += piece;
        } else {
            text->partialLine += piece;
            const auto end = text->partialLine.rfind('\n');
            if (end != std::string::npos) {
                text->out->write(std::string_view(text->partialLine).substr(0, end + 1));
                text->partialLine.erase(0, end + 1);
            }
        }
    } catch (...) {
        // Out of memory, or a sink that cannot write: the text is dropped, and
        // nothing is ever thrown into GLPK.
    }
    return 1;  // handled here; GLPK must not print it again
}

extern "C" void errorHook(void* info) { std::longjmp(static_cast<GlpkSession::Trap*>(info)->jump, 1); }

// The frame GLPK's error hook jumps back to. It owns nothing with a
// destructor; `problem` lives in the session, not in this frame.
bool trapped(GlpkSession::Trap& trap, GlpkSession::Step step, glp_prob*& problem, const void* context) {
    if (setjmp(trap.jump) != 0) return false;
    step(problem, context);
    return true;
}

// GLPK frees a problem's memory block by block, newest first. With the C
// library's allocator, each freed block that borders the top of the heap goes
// back to the system at once (the top stays above the trim threshold, so every
// such free trims), and the next call on the thread faults the pages in again,
// a large part of a small call's time (docs/performance.md has the counts).
// A block held above GLPK's memory stops that: what GLPK frees stays with
// the allocator for the next call. The block is taken once per thread, just
// after a problem of modest size has been built (memory a smaller problem uses
// is never trimmed, and a larger one's memory is not held back), and freed
// when the thread ends.
void anchorHeap(glp_prob* problem) {
#ifdef __GLIBC__
    constexpr int kFewestEntries = 2048, kMostEntries = 1 << 16;
    constexpr std::size_t kAnchorBytes = 16 * 1024;
    thread_local std::unique_ptr<char[]> anchor;
    if (anchor != nullptr) return;
    const int entries = glp_get_num_nz(problem);
    if (entries < kFewestEntries || entries > kMostEntries) return;
    anchor.reset(new (std::nothrow) char[kAnchorBytes]);
#else
    (void)problem;
#endif
}

}  // namespace

GlpkSession::GlpkSession(TextSink& out) {
    text_.out = &out;
    // GLPK keeps one environment per thread. When this session creates it, it
    // also frees it, so a Java thread that ends leaves nothing behind; an
    // environment someone else made on this thread is left in place.
    const int init = glp_init_env();
    if (init != 0 && init != 1) {
        failed_ = true;
        text_.error = "GLPK could not set up its environment";
        return;
    }
    ownsEnvironment_ = init == 0;
    hooked_ = true;
    glp_term_hook(termHook, &text_);
    glp_error_hook(errorHook, &trap_);
}

GlpkSession::~GlpkSession() {
    if (!hooked_) return;  // GLPK had no environment to give
    if (ownsEnvironment_ || failed_) {
        // The problem first, as a whole: glp_free_env would free its blocks one
        // by one, which makes the C library give memory back to the system and
        // the next call fault it in again. After a fatal error the problem may
        // be half made, and glp_free_env alone must reset GLPK.
        if (problem_ != nullptr && !failed_) glp_delete_prob(problem_);
        glp_free_env();
        return;
    }
    if (problem_ != nullptr) glp_delete_prob(problem_);
    glp_term_hook(nullptr, nullptr);
    glp_error_hook(nullptr, nullptr);
}

bool GlpkSession::run(Step step, const void* context) {
    if (failed_) return false;
    if (!trapped(trap_, step, problem_, context)) failed_ = true;
    if (!failed_ && problem_ != nullptr) anchorHeap(problem_);
    return !failed_;
}

std::string GlpkSession::error() const {
    std::string message = text_.error;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

std::string GlpkSession::takePartialLine() {
    std::string rest;
    rest.swap(text_.partialLine);
    return rest;
}

}  // namespace kestrovan
