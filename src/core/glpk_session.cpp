// SPDX-License-Identifier: GPL-3.0-or-later
#include "glpk_session.h"

#include "glpk_environment.h"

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

}  // namespace

GlpkSession::GlpkSession(TextSink& out) {
    text_.out = &out;
    switch (enterGlpk()) {
        case GlpkEntry::Ready: break;
        case GlpkEntry::InUse:
            failed_ = true;
            text_.error = kGlpkInUseMessage;
            return;
        case GlpkEntry::Unavailable:
            failed_ = true;
            text_.error = "GLPK could not set up its environment";
            return;
    }
    hooked_ = true;
    glp_term_hook(termHook, &text_);
    glp_error_hook(errorHook, &trap_);
}

GlpkSession::~GlpkSession() {
    if (!hooked_) return;  // GLPK was not ours to use
    if (failed_) {
        // After a fatal error the problem may be half made, and only
        // glp_free_env resets GLPK; the next session sets up a new environment.
        glp_free_env();
    } else {
        if (problem_ != nullptr) glp_delete_prob(problem_);
        glp_term_hook(nullptr, nullptr);
        glp_error_hook(nullptr, nullptr);
    }
    leaveGlpk(failed_);
}

bool GlpkSession::run(Step step, const void* context) {
    if (failed_) return false;
    if (!trapped(trap_, step, problem_, context)) failed_ = true;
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
