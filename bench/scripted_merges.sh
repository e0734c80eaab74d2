#!/usr/bin/env bash
# A long headless run for profiling the frame: N scripted merges (6,000 by default) on the 5 × 5 board, each
# two 2s placed side by side, a third dropped beside them, the collapse played out and its die cleared.
#
# Usage: bench/scripted_merges.sh DICEFUSE [N]        e.g.
#   perf record -g -- bench/scripted_merges.sh build-rel/dicefuse
set -euo pipefail
dicefuse=${1:?usage: bench/scripted_merges.sh DICEFUSE [N]}
n=${2:-6000}
{
  echo "mode 3"
  echo "set-int HowToPlayDone 1"
  echo "load GamePlay"
  echo "advance 1.2"
  for ((i = 0; i < n; ++i)); do
    echo "place 11 2"
    echo "place 12 2"
    echo "piece 2"
    echo "drop 13"
    echo "advance 1"
    echo "clear 13"
  done
  echo "dump"
} | "$dicefuse" script - | grep -o '"score":[0-9]*'
