// SPDX-License-Identifier: GPL-3.0-or-later
// The process's memory as the tests that watch it for growth read it.
#pragma once

#include <cstdio>

namespace kestrovan {

// Resident memory in kB, from /proc/self/statm; -1 where it cannot be read.
inline long residentKb() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * 4 : -1;
}

}  // namespace kestrovan
