#!/usr/bin/env python3
"""Two players on the same day get the same first pieces, through the real executables.

    daily_same_start.py DICEFUSE [OTHER_DICEFUSE]

The daily challenge: Ann and Bob each play on a store of their own, in one folder (so one embedded
leaderboard service, whose day is drawn at random when first asked), on the same day; each presses the main
menu's "Daily challenge", drops the first pieces on the same cells, and both see the same pieces one after
another, in the same mode. The practice game of the day: two guests, each alone in a folder of their own
(no service shared), get the same pieces too, and a guest on another day gets another game. With
OTHER_DICEFUSE (the WebAssembly build under node, say) Bob's and the second guest's games are played by it.
"""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

FIRST = sys.argv[1].split()
SECOND = sys.argv[2].split() if len(sys.argv) > 2 else FIRST
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def play(program, store, day, seed, player=None):
    """The pieces offered one after another in the day's game, its mode and what the game is. Each run's own
    random source starts from a seed of its own, as two phones' would: only the day's start makes them meet."""
    lines = [f"day {day}", "set-int HowToPlayDone 1"]
    if player:
        lines += [f"social-config account {player} {player.title()}", f"social-config me {player}", "start",
                  "advance 0.1", "press MainMenu.LoginWithFacebook", "frames 3", "social-answer accept", "frames 40"]
    else:
        lines += ["start", "advance 0.1", "press MainMenu.PlayAsGuest", "frames 5"]
    lines += ["press DailyChallenge.PlayDaily", "frames 15", "advance 1.5", "dump"]
    # Cells 0, 10, 20, 2, 12 and 22 leave room for a pair on every board (5, 6 or 7 columns).
    for cell in (0, 10, 20, 2, 12, 22):
        lines += [f"drop {cell}", "advance 2", "dump"]
    p = subprocess.run([*program, "script", "--store", str(store), "--seed", str(seed), "-"], input="\n".join(lines) + "\n",
                       capture_output=True, text=True, env=ENV)
    if p.returncode != 0:
        raise SystemExit(f"{' '.join(program)} on {store}: status {p.returncode}\n{p.stderr[-2000:]}")
    dumps = [json.loads(line) for line in p.stdout.splitlines() if line.startswith("{")]
    return {"mode": dumps[0]["mode"], "kind": dumps[0]["daily"]["kind"], "gameId": dumps[0]["gameId"],
            "pieces": [d["piece"]["values"] if d["piece"] else None for d in dumps]}


with tempfile.TemporaryDirectory(prefix="dicefuse-daily-") as tmp:
    tmp = Path(tmp)
    (tmp / "shared").mkdir()
    ann = play(FIRST, tmp / "shared" / "ann.sqlite", "2027-03-05", 1, "ann")
    bob = play(SECOND, tmp / "shared" / "bob.sqlite", "2027-03-05", 2, "bob")
    check(ann["kind"] == "daily" and bob["kind"] == "daily", f"both play the ranked game of the day: {ann['kind']}, {bob['kind']}")
    check(ann["gameId"] and bob["gameId"] and ann["gameId"] != bob["gameId"], "each player's attempt has an id of its own")
    check(ann["mode"] == bob["mode"], f"the same mode: {ann['mode']} and {bob['mode']}")
    check(len(ann["pieces"]) == 7 and None not in ann["pieces"], f"seven pieces offered: {ann['pieces']}")
    check(ann["pieces"] == bob["pieces"], f"the same pieces: {ann['pieces']} and {bob['pieces']}")

    guests = []
    for n, (program, day) in enumerate([(FIRST, "2027-03-05"), (SECOND, "2027-03-05"), (FIRST, "2027-03-06")]):
        folder = tmp / f"guest{n}"
        folder.mkdir()
        guests.append(play(program, folder / "guest.sqlite", day, 3 + n))
    check(all(g["kind"] == "practice" and g["gameId"] is None for g in guests), "a guest plays the practice game, not issued")
    check(guests[0]["pieces"] == guests[1]["pieces"] and guests[0]["mode"] == guests[1]["mode"],
          f"the same practice game on the same day: {guests[0]} and {guests[1]}")
    check((guests[0]["pieces"], guests[0]["mode"]) != (guests[2]["pieces"], guests[2]["mode"]),
          f"another day, another practice game: {guests[0]} and {guests[2]}")

sys.exit(1 if failures else 0)
