#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the C++ tests again with ThreadSanitizer in BUILD_DIR and runs the
# tests of one call's steps that use threads: the echo on its own thread,
# several calls at once, GLPK's fatal errors on one thread while others solve,
# GLPK's environment kept per thread and freed as threads end.
# Any report of a data race fails the run.
#   bash tests/run-tsan.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=${1:?usage: run-tsan.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: run-tsan.sh SOURCE_DIR BUILD_DIR}

# Warnings are not errors here: the main build holds the code to that.
cmake -S "$source_dir" -B "$build" -DBUILD_TESTING=ON -DKESTROVAN_WERROR=OFF -DKESTROVAN_SANITIZE=thread \
    -DKESTROVAN_NESTED=ON >/dev/null
cmake --build "$build" -j2 --target core_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$build/tests/core_tests" --gtest_filter='Call.*:Solve.Threads*:Solve.FatalErrorOnAFreshThread*:GlpkEnvironment.*'
