// SPDX-License-Identifier: GPL-3.0-or-later
// A library another user could plant where the loader looks: its constructor runs the moment the
// library is loaded and leaves a file named by KESTROVAN_TEST_MARKER, so a test can tell whether
// the loader ran it. It defines none of the project's native methods.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void markThatThisRan() {
    const char* marker = std::getenv("KESTROVAN_TEST_MARKER");
    if (marker == nullptr) return;
    if (std::FILE* file = std::fopen(marker, "w")) {
        std::fputs("the planted library's code ran\n", file);
        std::fclose(file);
    }
}

}  // namespace
