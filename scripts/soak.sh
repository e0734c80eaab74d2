#!/usr/bin/env bash
# Soak: N autoplay games with the invariant checker on after every frame (`autoplay --check`), in runs of
# ten games, over all three modes and a new seed per run, a few runs at a time. The small boards get more of
# the games (their games are short): of every six runs, three play mode 3, two mode 2, one mode 1.
# Prints the games played, the violations, the games that could not be played to their end and the peak
# memory of the largest run; exit status 1 when any of the last three is not zero games.
#
# Usage: scripts/soak.sh N [DICEFUSE]
#   DICEFUSE    the executable (default build-test/dicefuse, the sanitizer build of scripts/test.sh)
#   DF_SOAK_SEED  first seed (default 1); DF_SOAK_JOBS  runs at once (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:?usage: scripts/soak.sh N [DICEFUSE]}
bin=${2:-build-test/dicefuse}
seed=${DF_SOAK_SEED:-1}
jobs=${DF_SOAK_JOBS:-$(nproc)}
per_run=10
modes=(3 2 3 1 2 3)
[ -x "$bin" ] || { echo "soak: no executable at $bin" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run=0
left=$games
while [ "$left" -gt 0 ]; do
  n=$((left < per_run ? left : per_run))
  mode=${modes[$((run % ${#modes[@]}))]}
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  "$bin" autoplay --check --mode "$mode" --games "$n" --seed $((seed + run)) \
    >"$out/run$run.out" 2>"$out/run$run.err" &
  run=$((run + 1))
  left=$((left - n))
done
wait || true

played=$(cat "$out"/*.out | grep -c '^game ' || true)
violations=$(cat "$out"/*.out | sed -n 's/^check: \([0-9]*\) violations$/\1/p' | awk '{s += $1} END {print s + 0}')
peak=$(cat "$out"/*.out | sed -n 's/.*peak memory \([0-9]*\) kB.*/\1/p' | sort -n | tail -1)
failed=$(cat "$out"/*.err | grep -c '^error: ' || true)
# Every violation and error line, with the run that printed it (its mode and seed say how to play it again).
for f in "$out"/*.err; do
  r=$(basename "$f" .err)
  r=${r#run}
  grep -E '^(violation|error): ' "$f" | head -20 | sed "s/^/run $r (mode ${modes[$((r % ${#modes[@]}))]}, seed $((seed + r))): /" || true
done
echo "soak: $played of $games games played, $violations violations, $failed games not played to their end, peak memory ${peak:-?} kB"
[ "$played" -eq "$games" ] && [ "$violations" -eq 0 ] && [ "$failed" -eq 0 ]
