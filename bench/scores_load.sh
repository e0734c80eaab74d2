#!/usr/bin/env bash
# Load on the score server with wrk, on loopback, against 100,000 seeded players: requests per second and
# latency (p50, p99) for a post and for a page of 50. Starts its own PostgreSQL (tests/server/postgres.sh)
# and its own dicefuse-scores, and stops both at the end.
#
# Usage: bench/scores_load.sh BUILD_DIR [SECONDS] [CONNECTIONS]
#   BUILD_DIR holds server/dicefuse-scores (a Release build gives the figures in docs/scores-service.md).
set -euo pipefail
build=${1:?usage: bench/scores_load.sh BUILD_DIR [SECONDS] [CONNECTIONS]}
seconds=${2:-10}
connections=${3:-8}
players=100000
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/df-scores-load-XXXXXX)
[ "$(id -u)" = 0 ] && chmod 755 "$work"
pg="$work/pg"
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null || true
  "$here/tests/server/postgres.sh" stop "$pg"
  rm -rf "$work"
}
trap cleanup EXIT
"$here/tests/server/postgres.sh" start "$pg" >/dev/null
conn=$(cat "$pg/conn")
echo "bench-key" >"$work/key"

# The service makes its schema; the seed goes straight into the tables: every player has a name, a score
# and a live session whose token is "benchtoken<N>" (the service stores only its hash).
"$build/server/dicefuse-scores" --db "$conn" --social-key-file "$work/key" --listen 127.0.0.1:0 \
  >"$work/service.out" 2>/dev/null &
service_pid=$!
until grep -q "^listening on" "$work/service.out" 2>/dev/null; do
  kill -0 "$service_pid" || { echo "dicefuse-scores did not start" >&2; exit 1; }
  sleep 0.1
done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/service.out")
psql "$conn" -q -v ON_ERROR_STOP=1 <<SQL
INSERT INTO players (user_id, display_name) SELECT 'p' || i, 'Player ' || i FROM generate_series(1, $players) i;
INSERT INTO statistics (user_id, name, value) SELECT 'p' || i, 'Default', (i * 7919) % 1000000
  FROM generate_series(1, $players) i;
INSERT INTO sessions (token_hash, user_id, expires_at)
  SELECT encode(sha256(('benchtoken' || i)::bytea), 'hex'), 'p' || i, 4000000000 FROM generate_series(1, $players) i;
ANALYZE;
SQL

cat >"$work/post.lua" <<LUA
math.randomseed(7)
request = function()
  local i = math.random(1, $players)
  return wrk.format("PUT", "/v1/me/statistics/Default",
    {["Authorization"] = "Bearer benchtoken" .. i, ["Content-Type"] = "application/json"},
    '{"value":' .. math.random(0, 999999) .. '}')
end
LUA
cat >"$work/page.lua" <<LUA
math.randomseed(11)
request = function()
  local i = math.random(1, $players)
  return wrk.format("GET", "/v1/statistics/Default/page?start=" .. math.random(0, 200) .. "&max=50",
    {["Authorization"] = "Bearer benchtoken" .. i})
end
LUA

echo "dicefuse-scores on 127.0.0.1:$port, $players players; wrk -t2 -c$connections -d${seconds}s --latency"
for what in post page; do
  echo "== $what"
  wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$work/$what.lua" "http://127.0.0.1:$port" |
    grep -E "Requests/sec|^ +(50|99)%|Non-2xx|Socket errors"
done
echo "== plan of a page of 50 near the top"
psql "$conn" -At -c "EXPLAIN ANALYZE SELECT s.user_id, p.display_name, s.value FROM statistics s JOIN players p
  ON p.user_id = s.user_id WHERE s.name = 'Default' ORDER BY s.value DESC, s.user_id ASC LIMIT 50 OFFSET 100" |
  grep -E "Index|Scan|Execution"
