#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a fresh Debian machine: installs what is missing, builds everything with
# warnings as errors and runs the whole test suite; then builds and runs it
# once more under AddressSanitizer and UndefinedBehaviorSanitizer, and fuzzes
# each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-packages.sh --tests

# The tests are switched on explicitly: scripts/print-sample.sh may have
# configured build/ without them.
cmake -S . -B build -DTARN_WERROR=ON -DTARN_BUILD_TESTS=ON -DTARN_BUILD_FONT_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DTARN_WERROR=ON -DTARN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

if [ -x fuzz/ci.sh ]; then
  fuzz/ci.sh
fi
