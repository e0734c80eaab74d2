#!/usr/bin/env bash
# Installs what is missing, builds the window game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DDF_BENCH=OFF >/dev/null
cmake --build build-play -j"$(nproc)" --target dicefuse
exec build-play/dicefuse "$@"
