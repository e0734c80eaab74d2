#!/usr/bin/env bash
# The PostgreSQL fixture in a build tree under a folder only root may enter (a checkout cloned under a
# `mktemp -d` folder): the cluster still starts, answers and is removed by its stop.
# Usage: postgres_root_only_folder.sh POSTGRES_SH
set -euo pipefail
pg_sh=${1:?usage: postgres_root_only_folder.sh POSTGRES_SH}
if [ "$(id -u)" != 0 ]; then echo "skip: the fixture only runs its cluster as another user under root"; exit 0; fi
bin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then echo "skip: no PostgreSQL server programs here"; exit 0; fi
top=$(mktemp -d)   # mode 700: only root may enter
trap '"$pg_sh" stop "$top/build/scores-pg" >/dev/null 2>&1 || true; rm -rf "$top"' EXIT
[ "$(stat -c %a "$top")" = 700 ] || { echo "FAIL: mktemp -d made a folder of mode $(stat -c %a "$top")"; exit 1; }
"$pg_sh" start "$top/build/scores-pg"
conn=$(cat "$top/build/scores-pg/conn")
host=${conn#host=}; host=${host%% *}
runuser -u nobody -- "$bin/psql" "$conn" -Atc "SELECT 1" | grep -qx 1 || { echo "FAIL: the cluster does not answer"; exit 1; }
"$pg_sh" stop "$top/build/scores-pg"
[ ! -e "$host" ] || { echo "FAIL: stop left $host"; exit 1; }
echo "ok: the cluster ran from $host while the build tree sat under a folder only root may enter"
