#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh [test|play]
set -euo pipefail
# zlib: the PNG files of the shared back-end pieces (src/backend/shared), built with or without the window.
want=(build-essential cmake pkg-config libsqlite3-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
      libcpp-httplib-dev libssl-dev zlib1g-dev)
if [ "${1:-test}" = test ]; then
  # The reliability steps of scripts/test.sh: the fuzz targets (clang and its libFuzzer), the kill test (sqlite3).
  want+=(clang-14 libclang-rt-14-dev sqlite3)
  # The leaderboard service (server/) and its tests: PostgreSQL's client library and server, wrk for its load bench.
  want+=(libpqxx-dev postgresql wrk python3)
fi
if [ "${1:-test}" = play ] || [ "${DF_WITH_WINDOW:-1}" = 1 ]; then
  want+=(libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq >/dev/null 2>&1 || true
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
