#!/usr/bin/env bash
# Peak resident memory of the window game after a long scripted play-through shown in the window: MERGES
# rounds of two dice placed and a third dropped onto them (1.2 s of game time each, the score counting up at
# every merge), then a second's rest. Prints VmHWM and VmRSS at the end, in kB, and the wall time.
#
# usage: bench/play_memory.sh DICEFUSE [MERGES]   (default 110; needs a display: DISPLAY, or run under xvfb-run -a)
set -euo pipefail
bin=${1:?usage: bench/play_memory.sh DICEFUSE [MERGES]}
merges=${2:-110}
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
{
  printf 'start\nset-int HowToPlayDone 1\nmode 1\nload GamePlay\nadvance 1.2\n'
  for i in $(seq 0 $((merges - 1))); do
    v=$((i % 5 + 1))
    printf 'place 11 %d\nplace 12 %d\npiece %d\nadvance 0.3\ndrop 13\nadvance 0.9\nclear 13\n' "$v" "$v" "$v"
  done
  printf 'echo played\n'
} >"$dir/play.script"
mkdir -p "$dir/cache"
t0=$(date +%s)
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software} XDG_CACHE_HOME="$dir/cache" \
  "$bin" --store "$dir/store.sqlite" --script "$dir/play.script" --seed 1 >"$dir/out" 2>"$dir/err" &
pid=$!
until grep -q '^played$' "$dir/out" 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || { echo "bench/play_memory.sh: the game ended early:"; tail -5 "$dir/err"; exit 1; }
  sleep 0.5
done
sleep 1
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"
wait "$pid" || true
echo "$merges merges: peak resident memory $hwm kB, resident at the end $rss kB, after $(( $(date +%s) - t0 )) s"
