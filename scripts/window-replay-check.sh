#!/usr/bin/env bash
# Plays a hard-mode game in the real window, under Xvfb, through xdotool (drags of single dice and of pairs, a
# pair turned, an undo, a power-up won by watching the rewarded test video, a pause and resume through the pause
# dialog), drops the dice badly until the game is over, and checks that `dicefuse replay --verify` plays the
# game's record headless to the same score, steps and board.
#
# Run by hand (it waits on the wall clock, so it is no ctest test):
#     scripts/window-replay-check.sh BUILD_DIR [DISPLAY_NUMBER]
# Needs Xvfb, xdotool and ImageMagick's import (apt-get install xvfb xdotool imagemagick). Exit 0 when the
# replay matches; the folder with the record, the store and the window's log is kept on a failure.
set -euo pipefail
build=${1:?usage: scripts/window-replay-check.sh BUILD_DIR [DISPLAY_NUMBER]}
bin=$(cd "$build" && pwd)/dicefuse
display=:${2:-61}
work=$(mktemp -d /tmp/dicefuse-window-replay-XXXXXX)
xvfb_pid="" game_pid=""
finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap finish EXIT

Xvfb "$display" -screen 0 720x1080x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A one-second video, and no power-up charge left, so the first press of Power asks for the video.
printf 'ads.video_seconds = 1\n' >"$work/settings.ini"
export DICEFUSE_SETTINGS=$work/settings.ini XDG_CACHE_HOME=$work/cache SDL_AUDIODRIVER=dummy
printf 'set-int PowerUpCounter 0\nframes 1\n' | "$bin" script --store "$work/store.sqlite" - >/dev/null

"$bin" --store "$work/store.sqlite" --size 540x960 --seed "${SEED:-7}" >"$work/window.log" 2>&1 &
game_pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name "Dice Fuse" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL no window; see $work/window.log"; exit 1; }
sleep 1.5

# Points in the window's own pixels (540 x 960). The board's 5 x 5 cells, row by row from the top.
col=(71 170 269 369 468)
row=(231 331 430 529 628)
piece_x=270 piece_y=797  # the centre of the piece on offer
lift=100                 # a dragged piece rides this far above the finger

tap() {  # x y [seconds to wait after]
  xdotool mousemove --window "$win" "$1" "$2" mousedown 1
  sleep 0.08
  xdotool mouseup 1
  sleep "${3:-0.6}"
}
drag() {  # x0 y0 x1 y1: down, six moves, a rest over the target, up
  xdotool mousemove --window "$win" "$1" "$2" mousedown 1
  sleep 0.05
  for i in 1 2 3 4 5 6; do
    xdotool mousemove --window "$win" $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6))
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 1
}
# What the piece on offer is: "flat" (a pair side by side: its second die right of the centre), "upright"
# (a pair one above the other: its upper die above the centre) or "single". The holder is grey where no die
# is; dice are strongly coloured. The points avoid the middle of a die, where a pip may be.
coloured() {  # x y
  import -window "$win" -crop 1x1+"$1"+"$2" -depth 8 txt:- | tail -1 |
    sed -E 's/.*srgb\(([0-9]+),([0-9]+),([0-9]+)\).*/\1 \2 \3/' |
    awk '{ max = $1; min = $1; for (i = 2; i <= 3; i++) { if ($i > max) max = $i; if ($i < min) min = $i }
           exit !(max - min > 60) }'
}
piece_on_offer() {
  if coloured $((piece_x + 50)) $((piece_y - 22)); then echo flat
  elif coloured $((piece_x + 20)) $((piece_y - 57)); then echo upright
  else echo single
  fi
}
# Drops the piece on offer with its first die over cell (r, c); a pair covers the next cell to the right or
# below too, and is not dropped where that cell is off the board.
drop() {
  local x=${col[$2]} y=${row[$1]}
  case $(piece_on_offer) in
    flat) [ "$2" -lt 4 ] || return 0; x=$(((col[$2] + col[$2 + 1]) / 2)) ;;
    upright) [ "$1" -lt 4 ] || return 0; y=$(((row[$1] + row[$1 + 1]) / 2)) ;;
  esac
  drag "$piece_x" "$piece_y" "$x" $((y + lift))
}
record() { ls -1 "$work"/records/game-*.rec 2>/dev/null | tail -1; }

tap 270 657 1.2   # Play as Guest
tap 457 62 0.8    # "Personalised ads?" No
tap 270 535 1.2   # Play
tap 270 602 2.5   # Hard 5 x 5
[ -n "$(record)" ] || { echo "FAIL the board did not start a record; see $work"; exit 1; }

drop 4 0
drop 4 2
# A pair turned twice (it lies flat again, its dice the other way round), then dropped; undone.
for _ in $(seq 6); do [ "$(piece_on_offer)" = flat ] && break; drop 0 4; done
tap "$piece_x" "$piece_y" 0.6
tap "$piece_x" "$piece_y" 0.6
drop 3 0
tap 80 797 1.2    # Undo
# Power with no charge left: the rewarded video, watched to its end and closed; then the charge is used.
tap 460 797 2.2
tap 467 48 1.5    # the video's Close
tap 460 797 1.2
tap 139 409 1.5   # pick the 1
drop 2 2
# A pause and a resume through the pause dialog.
tap 55 78 1.2
tap 270 397 1.2
# Then badly, everywhere in turn, until the game is over (its record gets its end line). Now and then a
# pair is turned, so that one which fits only the other way round does not stay on offer for ever.
over=""
for attempt in $(seq 300); do
  k=$(((attempt * 7) % 25))
  if [ $((attempt % 3)) = 0 ] && [ "$(piece_on_offer)" != single ]; then tap "$piece_x" "$piece_y" 0.6; fi
  drop $((k / 5)) $((k % 5))
  if grep -q '^end ' "$(record)"; then over=yes; break; fi
done
sleep 1
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
rec=$(record)
echo "record: $rec ($(grep -c '' "$rec") lines: $(grep -cE '^(down|move|up) ' "$rec") touches," \
  "$(grep -c '^adopened ' "$rec") video, $(grep -c '^reward ' "$rec") reward)"
[ -n "$over" ] || { echo "FAIL the game did not end in 300 drops; see $work"; exit 1; }
grep -q '^adopened ' "$rec" && grep -q '^reward ' "$rec" ||
  { echo "FAIL the game has no rewarded video watched in the window's viewer; see $work"; exit 1; }
if "$bin" replay "$rec" --verify; then
  rm -rf "$work"
  echo "PASS"
else
  echo "FAIL the window's game does not replay; see $work"
  exit 1
fi
