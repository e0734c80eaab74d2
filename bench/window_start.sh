#!/usr/bin/env bash
# Cold start to first frame and peak resident memory of the window game, the binary as a player starts it.
# The time runs from just before exec to the first frame shown (the game prints the wall clock of its first
# present with DF_TIMINGS=1); the peak memory is VmHWM at exit. Each run opens the game on a fresh store,
# shows the splash and the login screen for a moment, and is closed as a window manager would (SIGTERM).
#
# usage: bench/window_start.sh DICEFUSE [RUNS]      (needs a display: DISPLAY, or run under xvfb-run -a)
set -euo pipefail
bin=${1:?usage: bench/window_start.sh DICEFUSE [RUNS]}
runs=${2:-10}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
times=()
for i in $(seq "$runs"); do
  t0=$(date +%s%N)
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} DF_TIMINGS=1 "$bin" --store "$dir/store$i.sqlite" 2>"$dir/err" &
  pid=$!
  sleep 2
  kill -TERM "$pid"
  wait "$pid" || true
  t1=$(grep -o "unix-ns [0-9]*" "$dir/err" | awk '{print $2}')
  rss=$(grep -o "peak resident memory [0-9]*" "$dir/err" | awk '{print $4}')
  ms=$(( (t1 - t0) / 1000000 ))
  times+=("$ms")
  echo "run $i: first frame after $ms ms, peak resident memory $rss kB ($(grep -o 'window: .*' "$dir/err"))"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "median first frame: $(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p") ms over $runs runs"
