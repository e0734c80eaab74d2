#!/usr/bin/env bash
# Load on the score server against a million seeded players, each call beside the same query sent straight
# to PostgreSQL: the service through wrk (on loopback, with its session check and limit counters), the raw
# query through pgbench (prepared, on the socket). Then the front under idle and slow connections.
# Starts its own PostgreSQL (tests/server/postgres.sh) and its own dicefuse-scores, and stops both.
#
# Usage: bench/scores_load.sh BUILD_DIR [SECONDS] [CONNECTIONS] [PLAYERS]
#   BUILD_DIR holds server/dicefuse-scores (a Release build gives the figures in docs/scores-service.md);
#   SECONDS per call (10), CONNECTIONS of wrk and pgbench alike (8), PLAYERS seeded (1,000,000).
set -euo pipefail
build=${1:?usage: bench/scores_load.sh BUILD_DIR [SECONDS] [CONNECTIONS] [PLAYERS]}
seconds=${2:-10}
connections=${3:-8}
players=${4:-1000000}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/df-scores-load-XXXXXX)
chmod 755 "$work"
pg="$work/pg"
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null || true
  "$here/tests/server/postgres.sh" stop "$pg"
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
"$here/tests/server/postgres.sh" start "$pg" >/dev/null
conn=$(cat "$pg/conn")
echo "bench-key" >"$work/key"

# The service makes its schema; the seed goes straight into the tables: every player has a name, a score
# and a live session whose token is "benchtoken<N>" (the service stores only its hash). Limits are far
# above the load: this measures the calls, not the refusals.
"$build/server/dicefuse-scores" --db "$conn" --social-key-file "$work/key" --listen 127.0.0.1:0 \
  --rate-limit 1000000000 --address-limit 1000000000 --max-per-address 20000 >"$work/service.out" 2>/dev/null &
service_pid=$!
until grep -q "^listening on" "$work/service.out" 2>/dev/null; do
  kill -0 "$service_pid" || { echo "dicefuse-scores did not start" >&2; exit 1; }
  sleep 0.1
done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/service.out")
started=$(date +%s)
psql "$conn" -q -v ON_ERROR_STOP=1 <<SQL
INSERT INTO players (user_id, display_name) SELECT 'p' || i, 'Player ' || i FROM generate_series(1, $players) i;
-- The key trigger's work done at once for a million rows (the counts per band follow in one statement
-- on their own); values repeat (ties) about ten times each.
ALTER TABLE statistics DISABLE TRIGGER statistics_ranking_key;
INSERT INTO statistics (user_id, name, value, ranking, reached_at)
  SELECT 'p' || i, 'Default', v, -v, i FROM (SELECT i, (i::bigint * 7919) % ($players / 10 + 1) AS v
  FROM generate_series(1, $players) i) s;
ALTER TABLE statistics ENABLE TRIGGER statistics_ranking_key;
INSERT INTO sessions (token_hash, user_id, expires_at)
  SELECT encode(sha256(('benchtoken' || i)::bytea), 'hex'), 'p' || i, 4000000000 FROM generate_series(1, $players) i;
VACUUM ANALYZE;
SQL
echo "seeded $players players in $(( $(date +%s) - started )) s"

# Players at the top, in the middle and at the bottom of the board, and a cursor for position 500,000.
IFS='|' read -r top_user <<<"$(psql "$conn" -At -c "SELECT user_id FROM statistics ORDER BY ranking, reached_at, user_id LIMIT 1")"
IFS='|' read -r mid_user <<<"$(psql "$conn" -At -c "SELECT user_id FROM statistics ORDER BY ranking, reached_at, user_id OFFSET $((players / 2)) LIMIT 1")"
IFS='|' read -r last_user <<<"$(psql "$conn" -At -c "SELECT user_id FROM statistics ORDER BY ranking DESC, reached_at DESC, user_id DESC LIMIT 1")"
IFS='|' read -r ck ct cu <<<"$(psql "$conn" -At -c "SELECT ranking, reached_at, user_id FROM statistics ORDER BY ranking, reached_at, user_id OFFSET $((players / 2 - 1)) LIMIT 1")"
cursor=$(printf '%s' "$ck:$ct:$((players / 2 - 1)):$((players / 2 - 1)):$cu" | od -An -tx1 | tr -d ' \n')
deep_start=10000  # the deepest page `start` reaches (--max-start); deeper ones go by cursor

# Signed access tokens for logins, made ahead (wrk's Lua has no HMAC).
python3 - "$work" "$players" <<'PY'
import hashlib, hmac, sys
work, players = sys.argv[1], int(sys.argv[2])
with open(work + "/tokens.lua", "w") as f:
    f.write("tokens = {\n")
    for i in range(1, 2001):
        text = "p%d.4000000000" % (i * (players // 2000))
        f.write('"%s.%s",\n' % (text, hmac.new(b"bench-key", text.encode(), hashlib.sha256).hexdigest()))
    f.write("}\n")
PY

# One wrk script and one pgbench script per call. Each wrk request is one player's (a random session).
lua() {  # name method path-expression body-expression
  cat >"$work/$1.lua" <<LUA
math.randomseed(7)
$( [ "$1" = login ] && cat "$work/tokens.lua" )
request = function()
  local i = math.random(1, $players)
  local path = $3
  local body = $4
  local headers = {["Authorization"] = "Bearer benchtoken" .. i, ["Content-Type"] = "application/json"}
  return wrk.format("$2", path, headers, body)
end
LUA
}
friends_lua='(function() local t = {} for k = 1, 200 do t[k] = "\"p" .. math.random(1, '$players') .. "\"" end return "{\"start\":0,\"max\":50,\"friends\":[" .. table.concat(t, ",") .. "]}" end)()'
lua top GET '"/v1/statistics/Default/page?max=50"' nil
lua cursor GET '"/v1/statistics/Default/page?max=50&cursor='"$cursor"'"' nil
lua start GET '"/v1/statistics/Default/page?max=50&start='"$deep_start"'"' nil
lua around GET '"/v1/me/statistics/Default/around?above=5&below=5"' nil
lua friends POST '"/v1/statistics/Default/friends-page"' "$friends_lua"
lua post PUT '"/v1/me/statistics/Default"' '"{\"value\":" .. math.random(0, 200000) .. "}"'
lua login POST '"/v1/login"' '"{\"accessToken\":\"" .. tokens[math.random(1, #tokens)] .. "\"}"'
for who in top mid last; do
  user=$(eval echo "\$${who}_user")
  n=${user#p}
  cat >"$work/rank_$who.lua" <<LUA
request = function()
  return wrk.format("GET", "/v1/me/statistics/Default", {["Authorization"] = "Bearer benchtoken$n"})
end
LUA
done

cols_only="s.user_id, p.display_name, s.value, s.verified, s.reached_at, s.ranking"
cols="$cols_only FROM statistics s JOIN players p ON p.user_id = s.user_id"
order="ORDER BY s.ranking, s.reached_at, s.user_id"
sql() { printf '%s\n' "$2" >"$work/$1.sql"; }
sql top "SELECT $cols WHERE s.name = 'Default' $order LIMIT 51;"
sql cursor "SELECT $cols WHERE s.name = 'Default' AND (s.ranking, s.reached_at, s.user_id) > ($ck, $ct, '$cu') $order LIMIT 51;"
sql start "SELECT s.user_id, p.display_name, st.value, st.verified, s.reached_at, s.ranking FROM (SELECT user_id, reached_at, ranking FROM statistics WHERE name = 'Default' ORDER BY ranking, reached_at, user_id LIMIT 50 OFFSET $deep_start) s JOIN statistics st ON st.user_id = s.user_id AND st.name = 'Default' JOIN players p ON p.user_id = s.user_id $order;"
# The own row: its rank summed from the counts per band and the changes not folded into them yet, its
# position that plus the equal values ahead.
bands() {  # the sum over one of the two tables
  echo "(SELECT coalesce(sum(c.rows), 0) FROM generate_series(0, 7) k JOIN $1 c ON c.name = 'Default' AND c.level = k AND c.band < (s.ranking >> (8 * k)) AND c.band >= CASE WHEN k = 7 THEN -9223372036854775808 ELSE ((s.ranking >> (8 * k + 8)) << 8) END)"
}
own() {  # the own-row query for one user id
  echo "SELECT $cols_only, $(bands rank_counts) + $(bands rank_changes), (SELECT count(*) FROM statistics e WHERE e.name = 'Default' AND e.ranking = s.ranking AND (e.reached_at, e.user_id) < (s.reached_at, s.user_id)) FROM statistics s JOIN players p ON p.user_id = s.user_id WHERE s.name = 'Default' AND s.user_id = '$1';"
}
sql rank_top "$(own "$top_user")"
sql rank_mid "$(own "$mid_user")"
sql rank_last "$(own "$last_user")"
sql around "\\set i random(1, $players)
$(own "p' || :i || '")
SELECT $cols WHERE s.name = 'Default' AND (s.ranking, s.reached_at, s.user_id) < (SELECT ranking, reached_at, user_id FROM statistics WHERE name = 'Default' AND user_id = 'p' || :i) ORDER BY s.ranking DESC, s.reached_at DESC, s.user_id DESC LIMIT 5;
SELECT $cols WHERE s.name = 'Default' AND (s.ranking, s.reached_at, s.user_id) > (SELECT ranking, reached_at, user_id FROM statistics WHERE name = 'Default' AND user_id = 'p' || :i) $order LIMIT 5;"
sql friends "SELECT $cols WHERE s.name = 'Default' AND s.user_id IN (SELECT 'p' || (random() * ($players - 1) + 1)::int FROM generate_series(1, 200)) $order LIMIT 50;"
sql post "\\set i random(1, $players)
\\set v random(0, 200000)
INSERT INTO statistics (user_id, name, value, verified, reached_at) VALUES ('p' || :i, 'Default', :v, false, 1)
  ON CONFLICT (user_id, name) DO UPDATE SET value = EXCLUDED.value, verified = EXCLUDED.verified
  WHERE EXCLUDED.ranking < statistics.ranking RETURNING value, verified;"
sql login "\\set i random(1, $players)
BEGIN;
SELECT 1 FROM players WHERE user_id = 'p' || :i FOR UPDATE;
INSERT INTO sessions (token_hash, user_id, expires_at) VALUES (md5(random()::text) || :i, 'p' || :i, 4000000000);
COMMIT;"

# wrk: requests/s, p50, p99. pgbench: transactions/s and, from its per-transaction log, p50 and p99.
service_figures() {
  wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$work/$1.lua" "http://127.0.0.1:$port" >"$work/wrk.out"
  local rps p50 p99 bad
  rps=$(awk '/Requests\/sec/ {printf "%.0f", $2}' "$work/wrk.out")
  p50=$(awk '$1 == "50%" {print $2}' "$work/wrk.out")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.out")
  bad=$(awk '/Non-2xx/ {print $NF}' "$work/wrk.out")
  printf '%8s/s  p50 %8s  p99 %8s%s' "$rps" "$p50" "$p99" "${bad:+  non-2xx $bad}"
}
raw_figures() {
  rm -f "$work"/pgbench_log*
  (cd "$work" && pgbench "$conn" -n -M prepared -c "$connections" -j 2 -T "$seconds" -f "$work/$1.sql" -l \
    --log-prefix="$work/pgbench_log" >"$work/pgbench.out" 2>&1) || { echo "pgbench failed: $(tail -3 "$work/pgbench.out")"; return; }
  python3 - "$work" <<'PY'
import glob, sys
times = sorted(int(line.split()[2]) for f in glob.glob(sys.argv[1] + "/pgbench_log*") for line in open(f))
tps = [l for l in open(sys.argv[1] + "/pgbench.out") if l.startswith("tps")]
rate = float(tps[0].split("=")[1].split()[0]) if tps else 0
q = lambda p: times[min(len(times) - 1, int(len(times) * p))] / 1000.0
print("%8.0f/s  p50 %6.2fms  p99 %6.2fms" % (rate, q(0.5), q(0.99)))
PY
}

echo "dicefuse-scores on 127.0.0.1:$port, $players players; $connections connections, ${seconds}s per call"
printf '%-22s %-52s %s\n' "call" "service (wrk)" "PostgreSQL alone (pgbench)"
for call in top cursor start rank_top rank_mid rank_last around friends post login; do
  printf '%-22s %-52s %s\n' "$call" "$(service_figures "$call")" "$(raw_figures "$call")"
done
echo "(start is the page at position $deep_start, the deepest --max-start allows; cursor the page at $((players / 2)))"
deep=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer benchtoken1" \
  "http://127.0.0.1:$port/v1/statistics/Default/page?max=50&start=$((players / 2))")
echo "a page by start at $((players / 2)): HTTP $deep"

# The front: a top page while 10,000 idle connections are held open, then while 14 clients trickle
# their request heads a line at a time (the pool of old fell to 14).
python3 - "$port" "$work" "$seconds" "$connections" <<'PY'
import socket, subprocess, sys, threading, time
port, work, seconds, conns = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]

def top_page(label):
    out = subprocess.run(["wrk", "-t2", "-c" + conns, "-d" + seconds + "s", "--latency", "-s", work + "/top.lua",
                          "http://127.0.0.1:%d" % port], capture_output=True, text=True).stdout
    rps = [l.split()[1] for l in out.splitlines() if l.startswith("Requests/sec")]
    p99 = [l.split()[1] for l in out.splitlines() if l.strip().startswith("99%")]
    print("%-40s %8s/s  p99 %8s" % (label, rps[0] if rps else "?", p99[0] if p99 else "?"))

top_page("top page alone")
idle = []
for _ in range(10000):
    idle.append(socket.create_connection(("127.0.0.1", port)))
top_page("top page, 10,000 idle connections open")
for s in idle:
    s.close()
stop = threading.Event()
slow = []
for _ in range(14):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /v1/statistics/Default/page HTTP/1.1\r\nHost: x\r\n")
    slow.append(s)
def trickle():
    while not stop.wait(3.5):
        for s in slow:
            try:
                s.sendall(b"X-Slow: 1\r\n")
            except OSError:
                pass
t = threading.Thread(target=trickle)
t.start()
top_page("top page, 14 slow-header clients")
stop.set()
t.join()
PY
