#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets of tests/fuzz with clang (DF_FUZZ=ON, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every target for SECONDS, all at the same time, each from its seed
# corpus in tests/fuzz/corpus/NAME (new inputs go to a scratch folder, the repository is not changed).
# Prints the runs and the failing inputs of each target; failing inputs are kept in BUILD/findings/NAME/:
# minimise one with `BUILD/tests/fuzz/fuzz_NAME -minimize_crash=1 -runs=100000 FILE` and keep the result in
# tests/fuzz/regressions/NAME/, where CTest replays it. Exit status 1 when some target failed.
# Without clang (DF_FUZZ_CXX, default clang++-14) it says so and exits 0.
#
# Usage: scripts/fuzz.sh SECONDS [BUILD]   (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [BUILD]}
build=${2:-build-fuzz}
cxx=${DF_FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found; the fuzz targets were not run (scripts/deps.sh test installs clang-14)"
  exit 0
fi

names=()
for src in tests/fuzz/fuzz_*.cpp; do
  n=$(basename "$src" .cpp)
  names+=("${n#fuzz_}")
done
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DDF_FUZZ=ON -DDF_WINDOW=OFF -DDF_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${names[@]/#/fuzz_}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
touch "$work/start"
for n in "${names[@]}"; do
  mkdir -p "$work/$n" "$build/findings/$n"
  "$build/tests/fuzz/fuzz_$n" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$n/" "$work/$n" "tests/fuzz/corpus/$n" \
    >"$work/$n.log" 2>&1 &
done
wait || true

failed=0
for n in "${names[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$n.log" | tail -1)
  found=$(find "$build/findings/$n" -type f -newer "$work/start" | wc -l)
  echo "fuzz: $n: ${runs:-?} runs in ${seconds} s, $found failing inputs"
  if [ "$found" -gt 0 ] || [ -z "$runs" ]; then
    failed=1
    grep -E '^(==[0-9]+==ERROR|fuzz: |SUMMARY)' "$work/$n.log" | head -5 | sed 's/^/  /' || true
    find "$build/findings/$n" -type f -newer "$work/start" | sed 's/^/  kept: /'
  fi
done
exit $failed
