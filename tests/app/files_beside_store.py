#!/usr/bin/env python3
"""The files beside the store (game records, a mode's best copy, the statistics, the social network's file)
against kills, a full disk and two runs in one folder, through the real executable.

    files_beside_store.py DICEFUSE CASE

CASE is one of: full_disk, full_disk_store, game_over_window, kill_in_best_copy, two_stores_social, two_stores_statistics,
autoplay_claims_store, replay_limits. A case that needs what the machine does not allow (a mount) prints one
"skip: ..." line and exits 0.
"""
import concurrent.futures
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
from pathlib import Path

DICEFUSE = sys.argv[1]
CASE = sys.argv[2]
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def run(*args, stdin=None, check_status=None, timeout=None):
    try:
        p = subprocess.run([DICEFUSE, *args], input=stdin, capture_output=True, text=True, env=ENV, timeout=timeout)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(args, -1, "", f"still running after {timeout} s")
    if check_status is not None and p.returncode != check_status:
        raise SystemExit(f"dicefuse {' '.join(args)}: status {p.returncode}, not {check_status}\n{p.stderr[-2000:]}")
    return p


def stored(store, key):
    """An integer of the store file, read through a connection of our own (None when absent)."""
    if not Path(store).exists():
        return None
    con = sqlite3.connect(f"file:{store}?mode=ro", uri=True)
    try:
        row = con.execute("SELECT ival FROM kv WHERE key = ?", (key,)).fetchone()
    except sqlite3.OperationalError:
        return None
    finally:
        con.close()
    return None if row is None else row[0]


def saved_cells(store, mode):
    con = sqlite3.connect(f"file:{store}?mode=ro", uri=True)
    try:
        return con.execute("SELECT count(*) FROM kv WHERE key GLOB ?", (f"GridTile{mode}[0-9]*",)).fetchone()[0]
    finally:
        con.close()


def end_score(path):
    """The score of a record's end line, None for a record without one; fails on a file that is not a whole
    record up to a line's end."""
    text = Path(path).read_bytes().decode("utf-8", "replace")
    if not text or not text.endswith("\n") or not text.startswith(("dicefuse-record 1\n", "dicefuse-record 2\n")):
        check(False, f"{path.name} is not a record cut at a line's end ({len(text)} bytes)")
        return None
    last = text.rstrip("\n").rsplit("\n", 1)[-1]
    return int(last.split()[1]) if last.startswith("end ") else None


def statistics(folder):
    """The statistics summary: {mode: (played, best)}, or None without a readable one."""
    f = Path(folder) / "statistics.txt"
    if not f.exists():
        return None
    out = {}
    for line in f.read_text().splitlines():
        if line.startswith("mode "):
            _, m, played, best, *_ = line.split()
            out[int(m)] = (int(played), int(best))
    return out


def best_key(mode):
    return {1: "BestScore_easy", 2: "BestScore_medium", 3: "BestScore_hard"}[mode]


def game_time_frames(autoplay_out):
    m = re.search(r"game time ([0-9.]+) s", autoplay_out)
    return round(float(m.group(1)) * 60)


def best_has_its_record(store, mode, where, exact=True):
    """Whatever the store holds as the mode's best has its record: best-mode<M>.rec ends with that score and
    the statistics count a game of that best. Not `exact`: a store that could not be written when its run
    ended (a full disk) may hold less than the records, never more."""
    best = stored(store, best_key(mode)) or 0
    folder = Path(store).parent / "records"
    copy = folder / f"best-mode{mode}.rec"
    if best == 0:
        return best
    copied = end_score(copy) if copy.exists() else None
    check(copied is not None and (copied == best if exact else copied >= best),
          f"{where}: best {best} in the store, best copy {copied}")
    s = statistics(folder)
    check(s is not None and (s[mode][1] == best if exact else s[mode][1] >= best),
          f"{where}: best {best} in the store, statistics {s}")
    return best


# ------------------------------------------------------------------------------------------------ cases


def full_disk():
    """A records folder on a file system that fills: no record is left empty or cut inside a line, the best
    copy is always whole, the statistics always read; once space comes back the counting goes on."""
    with tempfile.TemporaryDirectory() as top:
        mnt = mounted_tmpfs(top, "200k", "full_disk")
        if mnt is None:
            return
        try:
            store = mnt / "store.sqlite"
            p = run("autoplay", "--mode", "1", "--games", "20", "--seed", "11", "--store", str(store),
                    "--save-every", "1")
            check(p.returncode == 0, f"autoplay on a full disk: status {p.returncode}: {p.stderr[-500:]}")
            records = mnt / "records"
            files = sorted(records.glob("*.rec"))
            check(len(files) > 0, "no record at all")
            for f in files:
                end_score(f)  # fails on an empty file or one cut inside a line
            copy = records / "best-mode1.rec"
            if copy.exists():
                check(end_score(copy) is not None, "the best copy has no end")
            check(not list(records.glob("*.tmp*")), f"temporaries left: {list(records.glob('*.tmp*'))}")
            before = statistics(records)
            check(before is not None, "no statistics summary that reads")
            # Space comes back: the next games are counted, and the best in the store has its record.
            subprocess.run(["mount", "-o", "remount,size=64m", str(mnt)], check=True)
            run("autoplay", "--mode", "1", "--games", "2", "--seed", "12", "--store", str(store), check_status=0)
            after = statistics(records)
            played_before = before[1][0] if before else 0
            check(after is not None and after[1][0] >= played_before + 2,
                  f"after space came back: {played_before} then {after}")
            best_has_its_record(str(store), 1, "after space came back", exact=False)
        finally:
            subprocess.run(["umount", "-l", str(mnt)])


def mounted_tmpfs(top, size, case):
    """A tmpfs of `size` at top/small, or None (with the skip line printed) where the machine refuses."""
    if os.geteuid() != 0:
        print(f"skip: {case} needs root to mount a small tmpfs")
        return None
    mnt = Path(top) / "small"
    mnt.mkdir()
    if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(mnt)], capture_output=True).returncode:
        print(f"skip: {case}: this machine refuses to mount a tmpfs")
        return None
    return mnt


def full_disk_store():
    """A store opened on a full disk is read, and what the run changed lands once space comes back."""
    with tempfile.TemporaryDirectory() as top:
        mnt = mounted_tmpfs(top, "300k", "full_disk_store")
        if mnt is None:
            return
        try:
            store = str(mnt / "store.sqlite")
            run("script", "--store", store, stdin="set-int probe 7\n", check_status=0)
            filler = mnt / "filler"
            fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(fd, b"\0" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(fd)
            p = subprocess.Popen([DICEFUSE, "script", "--store", store], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, env=ENV)
            p.stdin.write("set-int probe2 8\nframes 2\ndump\n")
            p.stdin.flush()
            dump = json.loads(p.stdout.readline())
            check(dump["store"].get("probe") == 7, f"the store on a full disk was not read: {dump['store']}")
            filler.unlink()
            p.stdin.write("set-int probe3 9\nframes 2\n")
            p.stdin.close()
            p.wait()
            check(p.returncode == 0, f"script: status {p.returncode}: {p.stderr.read()[-300:]}")
            got = [stored(store, k) for k in ("probe", "probe2", "probe3")]
            check(got == [7, 8, 9], f"after space came back the file holds probe, probe2, probe3 = {got}")
        finally:
            subprocess.run(["umount", "-l", str(mnt)])


def kill_and_continue(frame, mode, seed, expected_best):
    """One kill at `frame` of a game on a fresh store, then the game played on: returns what was wrong, or
    None. `expected_best` is the least best the store may hold after the game went on (None: any)."""
    with tempfile.TemporaryDirectory() as d:
        store = Path(d) / "store.sqlite"
        args = ["autoplay", "--mode", str(mode), "--games", "1", "--seed", str(seed), "--store", str(store),
                "--save-every", "1"]
        run(*args, "--kill-at-frame", str(frame))
        problems = []
        best = stored(str(store), best_key(mode)) or 0
        records = Path(d) / "records"
        copy = records / f"best-mode{mode}.rec"
        if best:
            if not copy.exists() or end_score(copy) != best:
                problems.append(f"best {best} in the store without its record")
            s = statistics(records)
            if not s or s[mode][1] != best:
                problems.append(f"best {best} in the store, statistics {s}")
        elif not (stored(str(store), f"{mode}NewScore") and saved_cells(str(store), mode)):
            problems.append("neither a settled best nor the saved game")
        # The game goes on from what the kill left and ends: its best, its record and its count.
        run(*args, check_status=0)
        best = stored(str(store), best_key(mode)) or 0
        if expected_best is not None and best < expected_best:
            problems.append(f"best {best} after the game went on, below the game's {expected_best}")
        if not copy.exists() or end_score(copy) != best:
            problems.append(f"best {best} after the game went on, best copy "
                            f"{end_score(copy) if copy.exists() else 'missing'}")
        s = statistics(records)
        if not s or s[mode][0] < 1 or s[mode][1] != best:
            problems.append(f"statistics {s} after the game went on")
        if frame % 16 == 0 and copy.exists() and run("replay", "--verify", str(copy)).returncode != 0:
            problems.append("the best copy does not verify")
        return f"frame {frame}: " + "; ".join(problems) if problems else None


def game_over_window():
    """A kill at every frame of the last seconds of a game, from before its piece is found to fit nowhere to
    after its dialog opened: each leaves either the game to play on or its best with its record and count."""
    mode, seed = 3, 2
    with tempfile.TemporaryDirectory() as d:
        ref = Path(d) / "ref.sqlite"
        out = run("autoplay", "--mode", str(mode), "--games", "1", "--seed", str(seed), "--store", str(ref),
                  "--save-every", "1", check_status=0).stdout
        expected = stored(str(ref), best_key(mode))
        dialog = game_time_frames(out)
        # The piece is tested 0.8 s after it is made, the board of 25 cells takes 0.2 + 25 x 0.05 s to clear
        # and the dialog opens 1 s after: 200 frames before the dialog reach back before the test. A game killed
        # before its test goes on to other pieces (the random source is not saved) and may end lower; from
        # 1.2 s before the dialog on, the piece has been found to fit nowhere, and the game's best must survive.
        frames = range(dialog - 200, dialog + 4)
        workers = max(1, min(6, (os.cpu_count() or 2) // 2))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            results = list(pool.map(lambda f: kill_and_continue(f, mode, seed, expected if f >= dialog - 72 else None),
                                    frames))
        for r in results:
            if r:
                check(False, r)
        print(f"game_over_window: {len(frames)} kills, frames {frames.start} to {frames.stop - 1}, "
              f"dialog at about {dialog}, best {expected}")


def kill_in_best_copy():
    """A kill inside the write of a new best copy leaves the old best copy whole, and the game it belongs to
    replaces it when the game goes on."""
    mode = 3
    with tempfile.TemporaryDirectory() as d:
        store = Path(d) / "store.sqlite"
        copy = Path(d) / "records" / f"best-mode{mode}.rec"
        run("autoplay", "--mode", str(mode), "--games", "1", "--seed", "2", "--store", str(store), check_status=0)
        first = stored(str(store), best_key(mode))
        check(end_score(copy) == first, f"first best copy {end_score(copy)}, best {first}")
        args = ["autoplay", "--mode", str(mode), "--games", "1", "--seed", "4", "--store", str(store)]
        p = run(*args, "--kill-in-file", "best-mode")
        check(p.returncode == -9, f"the run was not killed in the best copy (status {p.returncode}: {p.stderr[-300:]})")
        check(copy.exists() and end_score(copy) == first, "the old best copy did not survive the kill")
        check(stored(str(store), best_key(mode)) == first, "the best moved before its copy was made")
        run(*args, check_status=0)
        second = stored(str(store), best_key(mode))
        check(second > first, f"the second game ({second}) was to beat the first ({first})")
        best_has_its_record(str(store), mode, "after the game went on")
        check(run("replay", "--verify", str(copy)).returncode == 0, "the best copy does not verify")


def two_stores_social():
    """Two runs on two stores of one folder making 400 social accounts each at once: all 800 are kept."""
    with tempfile.TemporaryDirectory() as d:
        procs = []
        for name in "ab":
            script = "".join(f"social-config account {name}{i} Player {name}{i}\n" for i in range(400))
            procs.append(subprocess.Popen([DICEFUSE, "script", "--store", str(Path(d) / f"{name}.sqlite")],
                                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          text=True, env=ENV))
            procs[-1].stdin.write(script)
        for p in procs:
            p.stdin.close()
        for p in procs:
            p.wait()
            check(p.returncode == 0, f"a script run failed: {p.stderr.read()[-300:]}")
        social = Path(d) / "social.json"
        check(not list(Path(d).glob("social.json.damaged*")), "social.json was moved aside as damaged")
        accounts = json.loads(social.read_text())["accounts"] if social.exists() else {}
        check(len(accounts) == 800, f"{len(accounts)} of 800 accounts kept")
        check(not list(Path(d).glob("social.json.tmp*")), "temporaries left")


def two_stores_statistics():
    """Two autoplay runs on two stores of one folder count every game of both."""
    games = 25
    with tempfile.TemporaryDirectory() as d:
        procs = [subprocess.Popen([DICEFUSE, "autoplay", "--mode", "3", "--games", str(games), "--seed", str(seed),
                                   "--store", str(Path(d) / f"{name}.sqlite")], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True, env=ENV)
                 for name, seed in (("a", 1), ("b", 2))]
        for p in procs:
            p.wait()
            check(p.returncode == 0, f"an autoplay run failed: {p.stderr.read()[-300:]}")
        s = statistics(Path(d) / "records")
        check(s is not None and s[3][0] == 2 * games, f"counted {s[3][0] if s else None} of {2 * games} games")


def autoplay_claims_store():
    """autoplay --store refuses a store another dicefuse is playing on, as the window and script do."""
    with tempfile.TemporaryDirectory() as d:
        store = str(Path(d) / "store.sqlite")
        holder = subprocess.Popen([DICEFUSE, "script", "--store", store], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, env=ENV)
        # The script runs a line as it reads it: once "claimed" is printed, the store is held.
        holder.stdin.write("mode 3\nload GamePlay\necho claimed\n")
        holder.stdin.flush()
        check(holder.stdout.readline().strip() == "claimed", "the holding script did not start")
        p = run("autoplay", "--mode", "3", "--games", "1", "--seed", "1", "--store", store)
        check(p.returncode == 1, f"autoplay on a held store: status {p.returncode}")
        check("another dicefuse is already playing on" in p.stderr, f"autoplay said: {p.stderr[-300:]}")
        holder.stdin.write("dump\n")
        holder.stdin.close()
        dump = json.loads(holder.stdout.readline())
        holder.wait()
        check(dump["score"] == 0 and not any(c.get("die") for c in dump["board"]["cells"]),
              "the held store's game was played on by the bot")


def replay_limits():
    """dicefuse replay holds a record to the score services' size and step limits, with status 2."""
    with tempfile.TemporaryDirectory() as d:
        run("autoplay", "--mode", "3", "--games", "1", "--seed", "2", "--records", d, check_status=0)
        record = sorted(Path(d).glob("game-*.rec"))[-1]
        text = record.read_text()
        head, end = text.rstrip("\n").rsplit("\n", 1)
        fields = end.split()
        fields[2] = str(10 ** 11)
        long_one = Path(d) / "long.rec"
        long_one.write_text(head + "\n" + " ".join(fields) + "\n")
        p = run("replay", str(long_one), timeout=120)
        check(p.returncode == 2 and "over the step limit" in p.stderr, f"a record of 10^11 steps: {p.returncode} {p.stderr}")
        big = Path(d) / "big.rec"
        last_step = head.rsplit("\n", 1)[-1].split()[1]  # steps never go back
        big.write_text(head + "\n" + f"pause {last_step}\nresume {last_step}\n" * 60_000 + end + "\n")
        p = run("replay", str(big), timeout=120)
        check(p.returncode == 2 and "over the size limit" in p.stderr, f"a record of 2 MB: {p.returncode} {p.stderr}")
        check(run("replay", str(record)).returncode == 0, "the record itself no longer replays")


CASES = {f.__name__: f for f in (full_disk, full_disk_store, game_over_window, kill_in_best_copy, two_stores_social,
                                 two_stores_statistics, autoplay_claims_store, replay_limits)}
if CASE not in CASES:
    raise SystemExit(f"unknown case {CASE}; one of {', '.join(CASES)}")
CASES[CASE]()
if failures:
    print(f"{CASE}: {len(failures)} failures")
    sys.exit(1)
print(f"{CASE}: ok")
