#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cost of the check every solve makes of its point (src/core/point_check.cpp, one pass over the
# matrix) against the solve's own time, on the generated LP of 10^4, 10^5 and 10^6 entries
# (bench/solver_bench_model.h): builds bench/verify_bench.cpp and prints its table with the
# machine's load before and after. A figure to read on a quiet machine.
#
#   bash bench/verify-bench.sh [RUNS]      # 5 solves and 100 checks per size by default
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVAN_BUILD:-$top/build}
glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$build")
cmake -S "$top" -B "$build" -DGLPK_ROOT="$glpk_root" >/dev/null
cmake --build "$build" -j2 --target verify_bench >/dev/null
echo "load before: $(uptime)"
"$build/bench/verify_bench" "${1:-5}"
echo "load after:  $(uptime)"
