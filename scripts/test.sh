#!/usr/bin/env bash
# Builds everything from scratch with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors,
# and runs CTest; then the reliability steps on that build (checked autoplay games, kills of saving games,
# a minute of each fuzz target when clang is there); then the WebAssembly build's tests; last, builds Release
# with warnings as errors.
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
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

# Reliability (about ten minutes on two cores): autoplay games with the invariant checker, SIGKILLs of
# saving games, each fuzz target for a minute.
scripts/soak.sh 200 "$build/dicefuse"
scripts/kill-test.sh 6 "$build/dicefuse"
scripts/fuzz.sh 60 build-fuzz

# The same game built to WebAssembly: the headless commands under node against the scenario tests (and,
# as they come, the page's tests in headless Chromium). Installs emscripten, node and Chromium when missing.
# The native score server built above is the one the node build's client is checked against, and the native
# dicefuse plays one of each pair of players whose games must deal the same pieces in both builds.
DF_SCORES_SERVICE="$PWD/$build/server/dicefuse-scores" DF_NATIVE_DICEFUSE="$PWD/$build/dicefuse" scripts/web.sh test

# The optimiser sees code paths the Debug build does not and warns about them: the Release build (-O3)
# must be free of warnings too. Built only; the tests above ran the same sources.
release=build-test-release
rm -rf "$release"
cmake -S . -B "$release" -DDF_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DDF_BENCH=OFF >/dev/null
cmake --build "$release" -j"$(nproc)"
