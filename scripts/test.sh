#!/usr/bin/env bash
# Builds everything from scratch with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors,
# and runs CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=build-test
rm -rf "$build"
cmake -S . -B "$build" -DDF_SANITIZE=ON -DDF_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DDF_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build" && ctest --output-on-failure -j"$(nproc)"
