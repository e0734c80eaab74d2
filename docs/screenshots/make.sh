#!/usr/bin/env bash
# Remakes the screenshots docs/NAME.png from the scripts NAME.script in this folder, through the window
# build's --screenshot with SDL's offscreen video driver and software renderer (no display needed, stable
# pixels).
# usage: docs/screenshots/make.sh [DICEFUSE]     (default: build-play/dicefuse)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build-play/dicefuse}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
# The daily challenge's pictures play on a store of their own in a fresh folder, so their games are recorded
# as a player's are: the day's game-over dialog posts the game's record.
for script in "$here"/*.script; do
  name=$(basename "$script" .script)
  folder=$(mktemp -d)
  store=()
  case $name in daily-*|leaderboard-daily) store=(--store "$folder/store.sqlite") ;; esac
  "$bin" --screenshot "$here/../$name.png" --after 0.5 "${store[@]}" --script "$script" >/dev/null 2>"$here/.$name.log" ||
    { cat "$here/.$name.log"; rm -rf "$folder"; exit 1; }
  rm -rf "$folder"
  rm -f "$here/.$name.log"
  echo "docs/$name.png"
done
