#!/usr/bin/env bash
# A throwaway PostgreSQL for the service tests: `postgres.sh start DIR` makes a cluster in DIR/data and starts
# it on a socket in DIR (no TCP port, so parallel builds never collide); `postgres.sh stop DIR` stops it and
# removes DIR. PostgreSQL refuses to run as root, so as root the cluster belongs to `nobody`, and then it
# cannot live in DIR: DIR is under the checkout, which may sit in a folder only root may enter (a clone under
# a `mktemp -d` folder). As root the cluster and its socket go to a folder of their own under /tmp, which
# `nobody` can always reach, and DIR/cluster names it. The connection string is written to DIR/conn. A
# cluster that cannot start fails the run with its log.
set -euo pipefail
what=${1:?usage: postgres.sh start|stop DIR}
dir=${2:?usage: postgres.sh start|stop DIR}
bin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "postgres.sh: PostgreSQL server programs not found (install postgresql, or set PG_BIN)" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
case "$what" in
  start)
    # A cluster left by a run that was killed before its cleanup goes first.
    "$0" stop "$dir"
    mkdir -p "$dir"
    pg=$dir
    if [ "$(id -u)" = 0 ]; then
      pg=$(mktemp -d /tmp/dicefuse-pg.XXXXXX)
      chmod 755 "$pg"
      chown nobody "$pg"
      echo "$pg" >"$dir/cluster"
    fi
    owner=$(as_owner id -un)
    if ! as_owner "$bin/initdb" -D "$pg/data" -U "$owner" -A trust --no-sync >"$dir/initdb.log" 2>&1; then
      echo "postgres.sh: initdb failed:" >&2; cat "$dir/initdb.log" >&2; exit 1
    fi
    if ! as_owner "$bin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 30 \
        -o "-c listen_addresses='' -c unix_socket_directories='$pg' -c fsync=on" start >/dev/null; then
      echo "postgres.sh: PostgreSQL did not start:" >&2; cat "$pg/server.log" >&2; exit 1
    fi
    echo "host=$pg user=$owner dbname=postgres" >"$dir/conn"
    echo "PostgreSQL running: $(cat "$dir/conn")"
    ;;
  stop)
    pg=$dir
    if [ -f "$dir/cluster" ]; then pg=$(cat "$dir/cluster"); fi
    if [ -f "$pg/data/postmaster.pid" ]; then as_owner "$bin/pg_ctl" -D "$pg/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
    # Only a folder this script made: the name it wrote, under /tmp and of its pattern.
    case "$pg" in /tmp/dicefuse-pg.*) rm -rf "$pg" ;; esac
    rm -rf "$dir"
    ;;
  *) echo "usage: postgres.sh start|stop DIR" >&2; exit 2 ;;
esac
