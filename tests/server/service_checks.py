#!/usr/bin/env python3
"""The score server with the real game and under a kill, on the throwaway PostgreSQL of postgres.sh.

  service_checks.py game DICEFUSE DICEFUSE_SCORES CONN_FILE
      Two profiles log in through `dicefuse script` against a running dicefuse-scores, post, and see each
      other ranked; the service is stopped mid-run (the game logs the failure and plays on, the guest path
      works), started again (the next post lands).
  service_checks.py verified DICEFUSE DICEFUSE_SCORES CONN_FILE
      A service that requires verified scores: a profile's best, posted by the main menu with the record of
      a game the service did not start, is refused with that reason and not ranked; the same store edited
      to a higher best is refused (the window's message strip says why). Then the day's game, begun from
      the service's start, with a rewarded undo, left for the menu and continued, is ranked verified on the
      day's board: its record holds both sittings and the reward's receipt.
  service_checks.py same DICEFUSE DICEFUSE_SCORES CONN_FILE SCENARIO...
      Each scenario (tests/scenarios/*.txt: its runs of `dicefuse script` on one store) is played twice, on
      the embedded leaderboard service and against a running dicefuse-scores; every dump must be the same,
      frame for frame, apart from the log lines that name the service's address.
  service_checks.py kill DICEFUSE_SCORES CONN_FILE
      The service is SIGKILLed during a stream of posts; after a restart every acknowledged post is there.
  service_checks.py web DICEFUSE_SCORES CONN_FILE
      --web DIR serves the files of a small page folder with their MIME types, GET and HEAD only, nothing
      outside the folder (.., encoded .., a symlink out) and no folder listing, while /v1/ stays the API's;
      then the same over https with --cert/--key (a self-signed certificate made here by the openssl CLI).
  service_checks.py attacks DICEFUSE_SCORES CONN_FILE
      Clients a fixed thread pool falls to: 20 that trickle a request head a line at a time and, over https,
      20 that trickle a TLS greeting a byte at a time; every probe of another client meanwhile is answered.
      Then ids that hold a NUL: a signed token for "alice\0evil" logs nobody in, a path naming
      "alice%00zzz" answers no one's name, a friends list holding one is refused (400), not an outage.
  service_checks.py replica DICEFUSE_SCORES POSTGRES_SH
      A primary of its own and a streaming standby made from it (pg_basebackup -R), the service on both
      (--db the primary, --db-read the standby): a post on the primary is on a page read from the standby,
      and with the standby stopped pages fail while posts still land.
Every wait is on a process or a pipe (a line the other side writes), never on the clock.
"""
import atexit
import glob
import hashlib
import hmac
import json
import os
import re
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import http.client as httpclient

KEY = "scenario-social-key"
failures = []
# Whatever the outcome, no process and no folder of a run outlives it.
started, folders = [], []


@atexit.register
def clean_up():
    for p in started:
        if p.poll() is None:
            p.kill()
            p.wait()
    for f in folders:
        shutil.rmtree(f, ignore_errors=True)


def new_folder(prefix):
    folders.append(tempfile.mkdtemp(prefix=prefix))
    return folders[-1]


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def psql(conn, sql):
    out = subprocess.run(["psql", conn, "-At", "-c", sql], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("psql failed: " + out.stderr)
    return out.stdout.strip()


class Service:
    """One dicefuse-scores process; `start` returns once it says where it listens."""

    def __init__(self, binary, conn, folder, extra=()):
        self.binary, self.conn, self.folder, self.extra = binary, conn, folder, list(extra)
        self.port, self.proc = 0, None
        with open(os.path.join(folder, "key"), "w") as f:
            f.write(KEY + "\n")

    def start(self):
        self.proc = subprocess.Popen(
            [self.binary, "--db", self.conn, "--social-key-file", os.path.join(self.folder, "key"),
             "--listen", "127.0.0.1:%d" % self.port] + self.extra,
            stdout=subprocess.PIPE, stderr=open(os.path.join(self.folder, "service.log"), "a"), text=True)
        started.append(self.proc)
        for line in self.proc.stdout:
            if line.startswith("listening on "):
                self.port = int(line.split(":")[-1].split()[0])
                return
        sys.exit("dicefuse-scores did not start: " + open(os.path.join(self.folder, "service.log")).read())

    def stop(self, sig=signal.SIGTERM):
        self.proc.send_signal(sig)
        self.proc.wait()


def new_database(conn_file):
    base = open(conn_file).read().strip()
    name = "s_" + os.urandom(6).hex()
    psql(base, "CREATE DATABASE " + name)
    return base + " dbname=" + name


class Game:
    """`dicefuse script` fed line by line; `dump` answers the parsed dump."""

    def __init__(self, binary, store, settings):
        env = dict(os.environ, DICEFUSE_SETTINGS=settings)
        self.proc = subprocess.Popen([binary, "script", "--store", store], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, env=env)
        started.append(self.proc)

    def send(self, *lines):
        for line in lines:
            self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def dump(self):
        self.send("dump", "echo @@end")
        text = []
        for line in self.proc.stdout:
            if line.strip() == "@@end":
                return json.loads("".join(text))
            text.append(line)
        sys.exit("dicefuse script ended early")

    def end(self):
        self.proc.stdin.close()
        return self.proc.wait()


def logged(d, text):
    return any(text in line for line in d.get("log", []))


LOGIN = ["press MainMenu.LoginWithFacebook", "frames 3", "social-answer accept", "social-frames 60"]


def game(dicefuse, scores, conn_file):
    folder = new_folder("df-scores-game-")
    conn = new_database(conn_file)
    service = Service(scores, conn, folder)
    service.start()
    settings = os.path.join(folder, "settings.ini")
    with open(settings, "w") as f:
        f.write("leaderboard.url = http://127.0.0.1:%d\nsocial.token_key = %s\n" % (service.port, KEY))
    store = os.path.join(folder, "store.sqlite")
    people = ["social-config account alice Alice Anders", "social-config account bob Bob Brown",
              "social-config friends alice bob"]

    g = Game(dicefuse, store, settings)
    g.send(*people, "social-config me alice", "set-int BestScore_easy 20", "start", "advance 0.1", *LOGIN)
    d = g.dump()
    check(d["social"]["serviceLoggedIn"] is True, "alice is logged in to the score server")
    check(logged(d, "info: leaderboard service: posted Default 20"), "alice's best, 20, is posted")
    check(not any(KEY in line for line in d["log"]), "the key is not logged")
    g.send("load 01_MainMenu", "press MainMenu.Logout", "delete BestScore_easy")
    g.end()

    g = Game(dicefuse, store, settings)
    g.send("social-config me bob", "set-int BestScore_easy 30", "start", "advance 0.1", *LOGIN)
    d = g.dump()
    check(logged(d, "info: leaderboard service: posted Default 30"), "bob's best, 30, is posted")
    g.send("load 01_MainMenu", "press MainMenu.SeeLeaderboard", "social-frames 30")
    rows = g.dump()["social"]["rows"]
    check([(r["name"], r["score"], r["own"], r["box"]) for r in rows]
          == [("Bob Brown", 30, True, "gold"), ("Alice Anders", 20, False, "silver")],
          "bob's leaderboard ranks bob over alice: %s" % rows)

    service.stop()
    g.send("set-int BestScore_easy 40", "load MainMenue", "social-frames 12")
    d = g.dump()
    failed = [l for l in d["log"] if "posting Default failed" in l]
    check(len(failed) == 1 and "cannot be reached" in failed[0],
          "with the service stopped the post fails with one log line: %s" % failed)
    g.send("press UI_Controller.ActiveDB DifficultyDialog", "press UI_Controller.GamePlay 3", "advance 0.5")
    check(g.dump()["scene"] == "GamePlay", "the game plays on without the service")

    service.start()
    g.send("set-int BestScore_easy 50", "load MainMenue", "social-frames 12")
    check(logged(g.dump(), "info: leaderboard service: posted Default 50"), "with the service back the next post lands")
    check(psql(conn, "SELECT value FROM statistics WHERE user_id = 'bob'") == "50", "the database holds bob's 50")
    check(g.end() == 0, "the run ends cleanly")

    # The guest path while the service is away, and a login that cannot reach it.
    service.stop()
    g = Game(dicefuse, os.path.join(folder, "guest.sqlite"), settings)
    g.send("start", "advance 0.1", "press MainMenu.PlayAsGuest", "frames 5")
    check(g.dump()["scene"] == "MainMenue", "the guest path works with the service away")
    g.send("load 01_MainMenu", "social-config me alice", *LOGIN)
    d = g.dump()
    check(logged(d, "leaderboard service login failed: the service at") and d["social"]["serviceLoggedIn"] is False,
          "a login to an unreachable service logs its failure")
    check(g.end() == 0, "the guest run ends cleanly")


def verified(dicefuse, scores, conn_file):
    folder = new_folder("df-scores-verified-")
    conn = new_database(conn_file)
    service = Service(scores, conn, folder, ["--require-verified"])
    service.start()
    settings = os.path.join(folder, "settings.ini")
    with open(settings, "w") as f:
        f.write("leaderboard.url = http://127.0.0.1:%d\nsocial.token_key = %s\n" % (service.port, KEY))
    store = os.path.join(folder, "store.sqlite")
    # One game of the hard mode on this store, recorded beside it as every game is.
    played = subprocess.run([dicefuse, "autoplay", "--mode", "3", "--games", "1", "--seed", "7", "--store", store],
                            capture_output=True, text=True, env=dict(os.environ, DICEFUSE_SETTINGS=settings))
    check(played.returncode == 0, "the bot plays a game on the store: " + played.stderr)
    best = int(played.stdout.split("score ")[1].split(",")[0])

    g = Game(dicefuse, store, settings)
    g.send("social-config account alice Alice Anders", "social-config me alice", "start", "advance 0.1", *LOGIN)
    d = g.dump()
    # The bot's game began with no start the service issued (as a game begun offline does): its record
    # replays, but counts nothing on a service that ranks only verified scores, and the player reads why.
    failed = [l for l in d["log"] if "posting Default failed" in l]
    check(len(failed) == 1 and "Score not verified: this game was not started here" in failed[0],
          "the best, %d, with the record of a game not started here is refused: %s" % (best, failed))
    check(psql(conn, "SELECT count(*) FROM statistics WHERE user_id = 'alice'") == "0", "and not stored")
    g.send("load 01_MainMenu", "press MainMenu.SeeLeaderboard", "social-frames 30")
    rows = g.dump()["social"]["rows"]
    check(rows == [], "the leaderboard shows no unverified score: %s" % rows)

    g.send("set-int BestScore_easy %d" % (best + 1000), "load MainMenue", "social-frames 12", "frames 1")
    d = g.dump()
    failed = [l for l in d["log"] if "posting Default failed" in l]
    check(len(failed) == 1 and "Score not verified: no record of the game came with it" in failed[0],
          "an edited best without a record is refused: %s" % failed)
    check((d["toast"] or "").startswith("Score not verified: "), "the window says why: %s" % d["toast"])
    check(psql(conn, "SELECT count(*) FROM statistics WHERE user_id = 'alice'") == "0", "the refused score is not ranked")

    # The day's game, from the start the service issued: a rewarded undo won by a video watched to its end,
    # left for the menu by the pause dialog, continued from the menu's button (the same attempt), and played
    # to its end. Its record holds both sittings and the reward's receipt; the service replays the whole
    # game from its start and ranks it, verified, on the day's board.
    g.send("set-int HowToPlayDone 1", "set-int UndoCounter 0", "ad-config second fill true", "load MainMenue",
           "social-frames 12", "press DailyChallenge.PlayDaily", "social-frames 20", "advance 1.5")
    d = g.dump()
    check(d["scene"] == "GamePlay" and d["daily"]["kind"] == "daily" and d.get("gameId"),
          "the day's game began from the service's start: %s %s" % (d["scene"], d.get("daily")))
    board = d["daily"]["board"]
    g.send("drop 12", "advance 1.5", "press GameManager.UnodButtonFun", "ad-end finish", "frames 2", "advance 1",
           "drop 0", "advance 1.5", "press UI_Controller.ActiveDB PauseDB", "press UI_Controller.PauseDB_Home PauseDB",
           "frames 2", "ad-end close", "advance 1", "press DailyChallenge.PlayDaily", "social-frames 20", "advance 1.5")
    again = g.dump()
    check(again["scene"] == "GamePlay" and again.get("gameId") == d.get("gameId"),
          "the day's game continues as the same attempt: %s" % again.get("gameId"))
    g.send("play-to-end", "advance 1", "social-frames 40")
    d = g.dump()
    posted = [l for l in d["log"] if "posted " + board in l or "posting " + board in l]
    check(len(posted) == 1 and "posted " + board in posted[0], "the day's score is posted and taken: %s" % posted)
    stored = psql(conn, "SELECT value || ' ' || verified FROM statistics WHERE user_id = 'alice' AND name = '%s'" % board)
    check(stored == "%d true" % d["score"], "the day's board holds the score %d, verified: %s" % (d["score"], stored))
    records = sorted(glob.glob(os.path.join(folder, "records", "game-*.rec")))
    text = open(records[-1]).read() if records else ""
    rewards = [l.split() for l in text.splitlines() if l.startswith("reward ")]
    check(text.count("dicefuse-record 2\n") == 2 and "\nafter " in text and "\ngame " + again.get("gameId", "") in text,
          "the game's record holds its two sittings, the second naming the first: %s" % (records[-1:],))
    check(len(rewards) == 1 and len(rewards[0]) == 4 and len(rewards[0][3]) == 64,
          "and the reward with its network's receipt: %s" % rewards)
    check(g.end() == 0, "the run ends cleanly")
    service.stop()


def scenario_runs(path):
    """The runs of a scenario file: the lines of each `#run`, as the driver reads them (comments skipped)."""
    runs = []
    for line in open(path):
        if line.startswith("#run"):
            runs.append([])
        elif runs:
            runs[-1].append(line.rstrip("\n"))
    return runs


def play_scenario(dicefuse, path, folder, settings):
    """Every dump of every run of the scenario, in order, on one store in `folder`."""
    store = os.path.join(folder, "store.sqlite")
    env = dict(os.environ, DICEFUSE_SETTINGS=settings)
    dumps = []
    for i, lines in enumerate(scenario_runs(path)):
        script = os.path.join(folder, "run%d.txt" % i)
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        out = subprocess.run([dicefuse, "script", "--store", store, script], capture_output=True, text=True, env=env)
        dumps += [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
        dumps.append({"run": i, "status": out.returncode, "stderr": out.stderr})
    return dumps


def without_service(dump, folder, names):
    """The dump with what names the service (its address) or the run's folder left out of the log, the
    records named by the clock (the statistics' last counted one), and the id of the start a service issued
    for the board's game (each service draws its own at random, so only whether there is one could match)."""
    dump.pop("gameId", None)
    # The network client does not ask the score server for starts yet; it answers "not supported" itself.
    if isinstance(dump.get("log"), list):
        dump["log"] = [l for l in dump["log"] if not re.match(r"error: leaderboard service: no start .*: not supported$", l)]
    if isinstance(dump.get("store"), dict):
        for key in [k for k in dump["store"] if re.fullmatch(r"[0-9]GameId", k)]:
            del dump["store"][key]
    summary = (dump.get("statistics") or {}).get("summary") if isinstance(dump.get("statistics"), dict) else None
    if isinstance(summary, dict) and "countedThrough" in summary:
        summary["countedThrough"] = re.sub(r"game-[0-9]+(-[0-9]+)?\.rec", "game-N.rec", str(summary["countedThrough"]))
    if isinstance(dump.get("log"), list):
        for name, text in names:
            dump["log"] = [l.replace(text, name) for l in dump["log"]]
    if isinstance(dump.get("stderr"), str):
        for name, text in names:
            dump["stderr"] = dump["stderr"].replace(text, name)
    return dump


def first_difference(a, b):
    """Where two dumps differ, in a few words."""
    for k in sorted(set(a) | set(b)):
        x, y = a.get(k), b.get(k)
        if x == y:
            continue
        if isinstance(x, list) and isinstance(y, list):
            for i in range(max(len(x), len(y))):
                if i >= len(x) or i >= len(y) or x[i] != y[i]:
                    return "%s[%d]: %s against %s" % (k, i, x[i] if i < len(x) else None, y[i] if i < len(y) else None)
        return "%s: %s against %s" % (k, json.dumps(x)[:600], json.dumps(y)[:600])
    return ""


def same(dicefuse, scores, conn_file, *scenarios):
    for path in scenarios:
        name = os.path.basename(path)
        embedded_folder = new_folder("df-scores-same-embedded-")
        embedded_settings = os.path.join(embedded_folder, "settings.ini")
        with open(embedded_settings, "w") as f:
            f.write("social.token_key = %s\n" % KEY)
        embedded = [without_service(d, embedded_folder, [("FOLDER", embedded_folder)])
                    for d in play_scenario(dicefuse, path, embedded_folder, embedded_settings)]

        folder = new_folder("df-scores-same-service-")
        service = Service(scores, new_database(conn_file), folder)
        service.start()
        url = "http://127.0.0.1:%d" % service.port
        settings = os.path.join(folder, "settings.ini")
        with open(settings, "w") as f:
            f.write("leaderboard.url = %s\nsocial.token_key = %s\n" % (url, KEY))
        served = play_scenario(dicefuse, path, folder, settings)
        service.stop()

        check(len(embedded) > 2 and len(embedded) == len(served),
              "%s: %d dumps and run ends on the embedded service, %d against the score server"
              % (name, len(embedded), len(served)))
        served = [without_service(d, folder, [("SERVICE", url), ("FOLDER", folder)]) for d in served]
        differing = [(i, a, b) for i, (a, b) in enumerate(zip(embedded, served)) if a != b]
        detail = "; first at dump %d, %s" % (differing[0][0], first_difference(*differing[0][1:])) if differing else ""
        check(not differing, "%s: every dump is the same against the score server (%d differ%s)"
              % (name, len(differing), detail))


def token(user):
    text = "%s.%d" % (user, int(time.time()) + 3600)
    return text + "." + hmac.new(KEY.encode(), text.encode(), hashlib.sha256).hexdigest()


def http(port, method, path, body, session=None):
    req = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), data=json.dumps(body).encode(),
                                 method=method, headers={"Content-Type": "application/json"})
    if session:
        req.add_header("Authorization", "Bearer " + session)
    with urllib.request.urlopen(req, timeout=5) as r:
        return json.loads(r.read())


def kill(scores, conn_file):
    folder = new_folder("df-scores-kill-")
    conn = new_database(conn_file)
    service = Service(scores, conn, folder)
    service.start()
    players = ["k%03d" % i for i in range(400)]
    sessions = {p: http(service.port, "POST", "/v1/login", {"accessToken": token(p)})["sessionToken"] for p in players}
    acknowledged, lost = {}, 0
    halfway = threading.Event()

    def killer():
        halfway.wait()
        service.proc.send_signal(signal.SIGKILL)

    t = threading.Thread(target=killer)
    t.start()
    for i, p in enumerate(players):
        if i == 100:
            halfway.set()  # the kill lands while the posts go on
        try:
            http(service.port, "PUT", "/v1/me/statistics/Default", {"value": i + 1}, sessions[p])
            acknowledged[p] = i + 1
        except (urllib.error.URLError, ConnectionError, OSError):
            lost += 1
    t.join()
    service.proc.wait()
    check(service.proc.returncode == -signal.SIGKILL, "the service was killed with SIGKILL")
    check(100 <= len(acknowledged) < len(players), "%d posts acknowledged before the kill, %d not" % (len(acknowledged), lost))
    service.start()
    some = next(iter(acknowledged))
    stored = dict(line.split("|") for line in psql(conn, "SELECT user_id, value FROM statistics").splitlines())
    missing = [p for p, v in acknowledged.items() if stored.get(p) != str(v)]
    check(not missing, "after the restart every acknowledged post is there (missing: %s)" % missing[:5])
    # The restarted service serves the same sessions: they live in the database, not in the process.
    req = urllib.request.Request("http://127.0.0.1:%d/v1/statistics/Default/page?start=0&max=1" % service.port,
                                 headers={"Authorization": "Bearer " + sessions[some]})
    with urllib.request.urlopen(req, timeout=5) as r:
        check(json.loads(r.read())["rows"][0]["value"] == max(acknowledged.values()), "the restarted service ranks them")
    service.stop()


def web(scores, conn_file):
    folder = new_folder("df-scores-web-")
    page = os.path.join(folder, "page")
    os.makedirs(os.path.join(page, "icons"))
    os.makedirs(os.path.join(page, "empty"))
    files = {
        "index.html": (b"<!doctype html><title>dicefuse</title>", "text/html"),
        "dicefuse.js": (b"console.log(1)", "text/javascript"),
        "dicefuse.wasm": (b"\0asm\1\0\0\0", "application/wasm"),
        "manifest.webmanifest": (b'{"name":"dicefuse"}', "application/manifest+json"),
        "sw.js": (b"self.addEventListener('fetch', () => {})", "text/javascript"),
        "icons/icon-192.png": (b"\x89PNG\r\n\x1a\n", "image/png"),
        "font.ttf": (b"\0\1\0\0", "font/ttf"),
        "settings.ini": (b"leaderboard.url = \n", "text/plain"),
    }
    for name, (body, _) in files.items():
        with open(os.path.join(page, name), "wb") as f:
            f.write(body)
    secret = os.path.join(folder, "secret.txt")
    with open(secret, "w") as f:
        f.write("not for the page\n")
    os.symlink(secret, os.path.join(page, "leak.txt"))
    os.symlink(folder, os.path.join(page, "up"))
    os.symlink(os.path.join(page, "dicefuse.js"), os.path.join(page, "alias.js"))  # a link that stays inside

    def ask(conn, method, path, body=None):
        conn.request(method, path, body=body, headers={"Content-Type": "application/json"} if body else {})
        r = conn.getresponse()
        return r.status, r.getheader("Content-Type") or "", r.read()

    def checks(conn, scheme):
        for name, (body, mime) in files.items():
            status, got, data = ask(conn, "GET", "/" + name)
            check(status == 200 and got.startswith(mime) and data == body,
                  "%s GET /%s: %d %s, %d bytes" % (scheme, name, status, got, len(data)))
        status, got, data = ask(conn, "GET", "/")
        check(status == 200 and data == files["index.html"][0], "%s GET / gives index.html (%d)" % (scheme, status))
        status, got, data = ask(conn, "HEAD", "/dicefuse.wasm")
        check(status == 200 and got == "application/wasm" and data == b"", "%s HEAD gives the type, no body" % scheme)
        status, _, data = ask(conn, "GET", "/alias.js")
        check(status == 200 and data == files["dicefuse.js"][0], "%s a symlink inside the folder is served" % scheme)
        for path in ["/../secret.txt", "/icons/../../secret.txt", "/%2e%2e/secret.txt", "/icons/%2E%2E/%2e%2e/secret.txt",
                     "/..%2fsecret.txt", "/leak.txt", "/up/secret.txt", "/empty", "/empty/", "/icons/",
                     "/missing.js", "/%00index.html"]:
            status, _, data = ask(conn, "GET", path)
            check(status in (400, 403, 404) and b"not for the page" not in data and b"icon-192" not in data,
                  "%s GET %s refused (%d)" % (scheme, path, status))
        for method in ["POST", "PUT", "DELETE"]:
            status, _, _ = ask(conn, method, "/index.html", b"{}")
            check(status == 405, "%s %s /index.html refused as a method (%d)" % (scheme, method, status))
        status, got, data = ask(conn, "POST", "/v1/login", json.dumps({"accessToken": token("webby")}).encode())
        check(status == 200 and "sessionToken" in json.loads(data), "%s the API still answers beside the page (%d)" % (scheme, status))
        status, got, data = ask(conn, "GET", "/v1/nothing-here")
        check(status == 404 and got.startswith("application/json") and b"not_found" in data,
              "%s an unknown /v1/ path is the API's 404, not a file lookup (%d %s)" % (scheme, status, got))

    conn = new_database(conn_file)
    service = Service(scores, conn, folder, ["--web", page])
    service.start()
    checks(httpclient.HTTPConnection("127.0.0.1", service.port, timeout=5), "http")
    service.stop()

    cert, key = make_certificate(folder)
    service = Service(scores, conn, folder, ["--web", page, "--cert", cert, "--key", key])
    service.start()
    context = ssl.create_default_context(cafile=cert)
    checks(httpclient.HTTPSConnection("127.0.0.1", service.port, timeout=5, context=context), "https")
    # A client that does not trust the certificate gets no answer.
    try:
        ask(httpclient.HTTPSConnection("127.0.0.1", service.port, timeout=5, context=ssl.create_default_context()),
            "GET", "/index.html")
        check(False, "https: a client that does not trust the certificate is refused")
    except ssl.SSLError:
        check(True, "https: a client that does not trust the certificate is refused")
    service.stop()


def make_certificate(folder):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                           "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert],
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit("openssl could not make a certificate: " + made.stderr)
    return cert, key


class Trickle:
    """Connections that each send `first`, then one piece of `then` at a time, until stopped. The pauses only
    pace them (a fixed pool's per-read timeout is 5 s, so a piece every second holds its thread for good);
    nothing waits on them to pass or fail."""

    def __init__(self, port, count, first, then):
        import socket
        self.stop = threading.Event()
        self.socks = []
        for _ in range(count):
            s = socket.create_connection(("127.0.0.1", port))
            s.sendall(first)
            self.socks.append(s)
        self.thread = threading.Thread(target=self.run, args=(then,))
        self.thread.start()

    def run(self, then):
        i = 0
        while not self.stop.wait(1.0):
            for s in self.socks:
                try:
                    s.sendall(then[i % len(then):i % len(then) + 1] if len(then) > 1 else then)
                except OSError:
                    pass
            i += 1

    def end(self):
        self.stop.set()
        self.thread.join()
        for s in self.socks:
            s.close()


def attacks(scores, conn_file):
    folder = new_folder("df-scores-attacks-")
    conn = new_database(conn_file)
    service = Service(scores, conn, folder)
    service.start()
    session = http(service.port, "POST", "/v1/login", {"accessToken": token("alice")})["sessionToken"]
    http(service.port, "PUT", "/v1/me/name", {"displayName": "Alice"}, session)

    def probes(port, context=None, n=20):
        answered = 0
        for _ in range(n):
            scheme = "https" if context else "http"
            req = urllib.request.Request("%s://127.0.0.1:%d/v1/statistics/Default/page" % (scheme, port),
                                         headers={"Authorization": "Bearer " + session})
            try:
                with urllib.request.urlopen(req, timeout=3, context=context) as r:
                    answered += r.status == 200
            except (urllib.error.URLError, OSError):
                pass
        return answered

    slow = Trickle(service.port, 20, b"GET /v1/statistics/Default/page HTTP/1.1\r\nHost: x\r\n", b"X-Slow: 1\r\n")
    got = probes(service.port)
    slow.end()
    check(got == 20, "20 clients trickling their heads: %d of 20 probes answered" % got)

    cert, key = make_certificate(folder)
    secure = Service(scores, conn, folder, ["--cert", cert, "--key", key])
    secure.start()
    slow = Trickle(secure.port, 20, b"\x16\x03\x01", b"\x02\x00\x01\x00\x01\xfc\x03\x03")
    got = probes(secure.port, ssl.create_default_context(cafile=cert))
    slow.end()
    check(got == 20, "20 clients trickling a TLS greeting: %d of 20 https probes answered" % got)
    secure.stop()

    def status(method, path, body, session=None):
        try:
            http(service.port, method, path, body, session)
            return 200
        except urllib.error.HTTPError as e:
            return e.code

    check(status("POST", "/v1/login", {"accessToken": token("alice\0evil")}) == 400,
          "a signed token for alice\\0evil logs nobody in")
    req = urllib.request.Request("http://127.0.0.1:%d/v1/users/alice%%00zzz/name" % service.port,
                                 headers={"Authorization": "Bearer " + session})
    try:
        with urllib.request.urlopen(req, timeout=5) as r:
            got = (r.status, r.read())
    except urllib.error.HTTPError as e:
        got = (e.code, b"")
    check(got[0] == 400, "GET /v1/users/alice%%00zzz/name answers no one's name (%d %s)" % got)
    got = status("POST", "/v1/statistics/Default/friends-page", {"start": 0, "max": 10, "friends": ["\0"]}, session)
    check(got == 400, "a friends list holding a NUL is the request's fault, not an outage (%d)" % got)
    check(psql(conn, "SELECT display_name FROM players WHERE user_id = 'alice'") == "Alice", "alice's name is hers")
    service.stop()


def replica(scores, postgres_sh):
    folder = new_folder("df-scores-replica-")
    os.chmod(folder, 0o755)
    primary = os.path.join(folder, "primary")
    if subprocess.run([postgres_sh, "start", primary], capture_output=True).returncode != 0:
        sys.exit("the primary did not start")
    atexit.register(lambda: subprocess.run([postgres_sh, "stop", primary], capture_output=True))
    primary_conn = open(os.path.join(primary, "conn")).read().strip()
    # The post's commit returns once the standby has applied it, so the check below waits on nothing.
    psql(primary_conn, "ALTER SYSTEM SET synchronous_standby_names = '*'")
    psql(primary_conn, "ALTER SYSTEM SET synchronous_commit = 'remote_apply'")
    psql(primary_conn, "SELECT pg_reload_conf()")
    bin_dir = sorted(d for d in os.listdir("/usr/lib/postgresql"))[-1]
    pg = lambda name: os.path.join(os.environ.get("PG_BIN", "/usr/lib/postgresql/%s/bin" % bin_dir), name)
    as_owner = ["runuser", "-u", "nobody", "--"] if os.getuid() == 0 else []
    owner = primary_conn.split("user=")[1].split()[0]
    standby = os.path.join(folder, "standby")
    os.makedirs(standby)
    if os.getuid() == 0:
        shutil.chown(standby, "nobody")
    data = os.path.join(standby, "data")
    primary_socket = primary_conn.split("host=")[1].split()[0]  # as root the cluster lives outside the folder
    made = subprocess.run(as_owner + [pg("pg_basebackup"), "-h", primary_socket, "-U", owner, "-D", data, "-R", "-X", "stream"],
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit("pg_basebackup failed: " + made.stderr)
    started_standby = subprocess.run(as_owner + [pg("pg_ctl"), "-D", data, "-l", os.path.join(standby, "server.log"), "-w",
                                                 "-o", "-c listen_addresses='' -c unix_socket_directories='%s'" % standby,
                                                 "start"], capture_output=True, text=True)
    if started_standby.returncode != 0:
        sys.exit("the standby did not start: " + open(os.path.join(standby, "server.log")).read())
    stop_standby = lambda: subprocess.run(as_owner + [pg("pg_ctl"), "-D", data, "-m", "immediate", "-w", "stop"],
                                          capture_output=True)
    atexit.register(stop_standby)
    standby_conn = "host=%s user=%s dbname=postgres" % (standby, owner)
    check(psql(standby_conn, "SELECT pg_is_in_recovery()") == "t", "the standby is a standby")

    service = Service(scores, primary_conn, folder, ["--db-read", standby_conn])
    service.start()
    session = http(service.port, "POST", "/v1/login", {"accessToken": token("rita")})["sessionToken"]
    http(service.port, "PUT", "/v1/me/name", {"displayName": "Rita"}, session)
    stored = http(service.port, "PUT", "/v1/me/statistics/Default", {"value": 321}, session)
    check(stored["value"] == 321, "the post lands on the primary: %s" % stored)

    def get(path):
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (service.port, path),
                                     headers={"Authorization": "Bearer " + session})
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return r.status, json.loads(r.read())
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read() or b"null")

    status, page = get("/v1/statistics/Default/page")
    check(status == 200 and [(r["displayName"], r["value"]) for r in page["rows"]] == [("Rita", 321)],
          "the page read from the standby has it: %s" % page)
    status, own = get("/v1/me/statistics/Default")
    check(status == 200 and own["row"]["rank"] == 0, "so has the player's own row: %s" % own)
    stop_standby()
    status, page = get("/v1/statistics/Default/page")
    check(status == 503, "with the standby stopped a page cannot be read (%d)" % status)
    psql(primary_conn, "ALTER SYSTEM SET synchronous_standby_names = ''")
    psql(primary_conn, "SELECT pg_reload_conf()")
    stored = http(service.port, "PUT", "/v1/me/statistics/Default", {"value": 400}, session)
    check(stored["value"] == 400, "and posts still land on the primary: %s" % stored)
    service.stop()


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "game":
        game(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "verified":
        verified(*sys.argv[2:])
    elif len(sys.argv) >= 6 and sys.argv[1] == "same":
        same(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "kill":
        kill(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "replica":
        replica(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "attacks":
        attacks(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "web":
        web(*sys.argv[2:])
    else:
        sys.exit(__doc__)
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)
