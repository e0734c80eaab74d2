#!/usr/bin/env bash
# Kill test: N rounds on one real store. Each round plays an autoplay game that saves often (the app goes to
# the background every second of game time), SIGKILLs the process at a random moment (a third of the kills
# at an exact frame just after the restore of the saved board, around its first save) and then checks what
# the kill left:
#  - the store passes SQLite's integrity check and the game opens it without moving it aside;
#  - its saved board and score are a state the game was in during an unkilled reference run of the same
#    round (same store before, same seed) that saves after every frame and prints each state its file goes
#    through (`autoplay --saves`);
#  - the stored charges and scores are in range, and no best score went down;
#  - every best score in the store has its record: the mode's best copy (records/best-mode<M>.rec) is a whole
#    record that ends with that score, and the statistics' best of the mode is that score.
# A sixth of the kills fall inside the game-over window (the last three seconds before the reference's
# dialog, when the game is found over, the board clears and the record gets its end), and a sixth inside the
# write of the best copy (`autoplay --kill-in-file best-mode`).
# The next round starts from what the kill left, so every round after the first restores a saved board.
#
# Usage: scripts/kill-test.sh N [DICEFUSE]   (default build-test/dicefuse; DF_KILL_SEED first seed, default 1;
#        DF_KILL_VERBOSE=1 prints what each kill left)
# Needs the sqlite3 command-line shell.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:?usage: scripts/kill-test.sh N [DICEFUSE]}
bin=${2:-build-test/dicefuse}
seed=${DF_KILL_SEED:-1}
[ -x "$bin" ] || { echo "kill-test: no executable at $bin" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "kill-test: needs the sqlite3 shell" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# bash reports every child that a signal ended on standard error, and here that is every round: this
# script says what it has to say on standard output.
exec 2>/dev/null
trap 'echo "kill-test: stopped at line $LINENO (exit status $?)"' ERR
store=$work/store.sqlite
RANDOM=$seed

# The same query as `autoplay --saves`: one mode's saved game, "key=value" in key order.
saved_game() {
  sqlite3 "$1" "SELECT key || '=' || coalesce(ival, sval) FROM kv WHERE key = '$2NewScore' OR key GLOB 'GridTile$2[0-9]*' ORDER BY key" |
    paste -sd' ' -
}
stored_int() { sqlite3 "$1" "SELECT coalesce(ival, 'text') FROM kv WHERE key = '$2'"; }
best_key() { case $1 in 1) echo BestScore_easy ;; 2) echo BestScore_medium ;; 3) echo BestScore_hard ;; esac; }

failures=0
fail() {
  echo "kill-test: round $round (mode $mode, seed $((seed + round)), killed at ${delay}): $*"
  failures=$((failures + 1))
}
declare -A best=([BestScore_easy]=0 [BestScore_medium]=0 [BestScore_hard]=0)
modes=(3 2 1)
early=0 ended=0 window=0 incopy=0
for ((round = 0; round < rounds; round++)); do
  mode=${modes[$((round / 3 % 3))]}  # three rounds in a row on one mode: each restores what the last one left
  args=(autoplay --mode "$mode" --games 1 --seed $((seed + round)))

  # The reference: the same round on a copy of the store, not killed, saving after every frame, so that the
  # file goes through every state the game was in (its board and score as a save writes them).
  # In a folder of its own: its records must not stand in for the killed run's.
  rm -rf "$work/ref" && mkdir "$work/ref"
  [ -e "$store" ] && sqlite3 "$store" ".backup '$work/ref/ref.sqlite'"
  delay=none
  start=$(date +%s.%N)
  "$bin" "${args[@]}" --save-every 0.001 --store "$work/ref/ref.sqlite" --saves >"$work/ref.out" 2>"$work/ref.err" ||
    { fail "the reference run failed: $(head -3 "$work/ref.err")"; continue; }
  # A third of the kills come at an exact frame within a second and a half of the restore of the saved board
  # (the run's first save comes at frame 60), from the run itself (`--kill-at-frame`). The others come from
  # here at a random moment of a run as long as the reference took, or, should the run get there first, at
  # a random frame of the games the reference played.
  frames=$(sed -n 's/^summary: .*, game time \([0-9]*\)\..*/\1/p' "$work/ref.out")
  pick=$((RANDOM % 6))
  if ((pick <= 1)); then
    early=$((early + 1))
    delay="frame $((1 + RANDOM % 90))"
    "$bin" "${args[@]}" --save-every 1 --kill-at-frame "${delay#frame }" --store "$store" >/dev/null 2>&1 || true
  elif ((pick == 2)); then
    window=$((window + 1))
    kf=$((frames * 60 - RANDOM % 180))
    delay="frame $kf (game-over window)"
    "$bin" "${args[@]}" --save-every 1 --kill-at-frame "$kf" --store "$store" >/dev/null 2>&1 || true
  elif ((pick == 3)); then
    incopy=$((incopy + 1))
    delay="in the best copy"
    "$bin" "${args[@]}" --save-every 1 --kill-in-file best-mode --store "$store" >/dev/null 2>&1 || true
  else
    # A fifth of these come after the game would have ended: the run ends by itself, with its best score.
    frame=$((1 + (RANDOM * 32768 + RANDOM) % (frames * 75 + 1)))
    delay=$(awk -v r=$RANDOM -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3fs", r / 32768 * (b - a) }')
    "$bin" "${args[@]}" --save-every 1 --kill-at-frame "$frame" --store "$store" >/dev/null 2>&1 &
    pid=$!
    sleep "${delay%s}"
    kill -KILL "$pid" 2>/dev/null && delay="$delay or frame $frame" || delay="frame $frame"
    rc=0
    wait "$pid" 2>/dev/null || rc=$?
    [ "$rc" = 0 ] && ended=$((ended + 1))
  fi

  [ -e "$store" ] || continue  # killed before the store was made: nothing to check yet
  verdict=$(sqlite3 "$store" "PRAGMA integrity_check" 2>&1 || true)
  [ "$verdict" = ok ] || { fail "integrity check: $verdict"; continue; }
  # Killed before the store's table was made: an empty store, which is where the first round started.
  [ "$(sqlite3 "$store" "SELECT count(*) FROM sqlite_master WHERE name = 'kv'")" = 1 ] || continue
  state=$(saved_game "$store" "$mode")
  grep -Fxq "saved: $state" "$work/ref.out" || fail "a saved game that never existed: '$state'"
  [ -z "${DF_KILL_VERBOSE:-}" ] || echo "round $round (mode $mode, killed at $delay): '${state:0:60}'"
  for key in UndoCounter PowerUpCounter; do
    v=$(stored_int "$store" "$key")
    [ -z "$v" ] || { [[ "$v" =~ ^[0-9]+$ ]] && [ "$v" -le 2 ]; } || fail "$key is $v"
  done
  for key in 1NewScore 2NewScore 3NewScore "${!best[@]}"; do
    v=$(stored_int "$store" "$key")
    [ -z "$v" ] || { [[ "$v" =~ ^[0-9]+$ ]] && [ "$v" -le 1000000000 ]; } || fail "$key is $v"
  done
  for key in "${!best[@]}"; do
    v=$(stored_int "$store" "$key")
    v=${v:-0}
    [[ "$v" =~ ^[0-9]+$ ]] || continue
    [ "$v" -ge "${best[$key]}" ] || fail "$key went down from ${best[$key]} to $v"
    best[$key]=$v
  done
  for m in 1 2 3; do
    key=$(best_key "$m")
    v=$(stored_int "$store" "$key")
    [ -n "$v" ] && [ "$v" != 0 ] || continue
    copy=$work/records/best-mode$m.rec
    last=$( [ -f "$copy" ] && tail -c 4096 "$copy" | tail -1 || true)
    [[ "$last" == "end $v "* ]] || fail "$key is $v but best-mode$m.rec ends '${last:0:40}'"
    counted=$(sed -n "s/^mode $m [0-9]* \([0-9]*\) .*/\1/p" "$work/records/statistics.txt" 2>/dev/null || true)
    [ "$counted" = "$v" ] || fail "$key is $v but the statistics' best of mode $m is '${counted}'"
  done
done

# The game opens every store a kill left (each next round does, and this last look): none was damaged.
"$bin" script --store "$store" </dev/null >/dev/null 2>&1 || fail "the game could not open the last store"
if compgen -G "$work/store.sqlite.damaged-*" >/dev/null; then fail "the game moved the store aside as damaged"; fi
echo "kill-test: $((rounds - ended)) kills in $rounds rounds ($early just after the restore, $window in the" \
  "game-over window, $incopy in the best copy; $ended runs ended" \
  "before their kill), $failures failures," \
  "best scores ${best[BestScore_easy]}/${best[BestScore_medium]}/${best[BestScore_hard]}"
[ "$failures" -eq 0 ]
