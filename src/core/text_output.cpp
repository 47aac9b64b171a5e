// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_output.h"

#include <cstdio>

namespace kestrovan {

namespace {
// Recursive, so a caller holding it for a block of writes can still go
// through write(), which takes it for writes made alone.
std::recursive_mutex stdoutMutex;
}  // namespace

void StdoutSink::write(std::string_view text) {
    if (text.empty()) return;  // an empty view may carry a null pointer, which fwrite must not be given
    std::lock_guard lock(stdoutMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::unique_lock<std::recursive_mutex> StdoutSink::hold() { return std::unique_lock(stdoutMutex); }

void StdoutSink::flush() {
    std::lock_guard lock(stdoutMutex);
    std::fflush(stdout);
}

}  // namespace kestrovan
