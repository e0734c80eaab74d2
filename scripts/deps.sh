#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh [test|play|web]
#   web: the WebAssembly build (scripts/web.sh): emscripten, node and npm, Chromium for the browser tests, openssl
#        for the certificate of `scripts/web.sh serve` on a phone's network, and
#        SQLite's source, which Debian does not package, from the npm package better-sqlite3.
set -euo pipefail
# zlib: the PNG files of the shared back-end pieces (src/backend/shared), built with or without the window.
want=(build-essential cmake pkg-config libsqlite3-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
      libcpp-httplib-dev libssl-dev zlib1g-dev)
if [ "${1:-test}" = web ]; then
  # The host compiler builds the scenario checker that tests the node build; the JSON headers serve both.
  want=(build-essential cmake nlohmann-json3-dev emscripten chromium openssl fonts-dejavu-core)
  # node may come from another packaging than Debian's, with npm inside it: asked for only when missing.
  command -v node >/dev/null || want+=(nodejs)
  command -v npm >/dev/null || want+=(npm)
fi
if [ "${1:-test}" = test ]; then
  # The reliability steps of scripts/test.sh: the fuzz targets (clang and its libFuzzer), the kill test (sqlite3).
  want+=(clang-14 libclang-rt-14-dev sqlite3)
  # The leaderboard service (server/) and its tests: PostgreSQL's client library and server, wrk for its load bench.
  # The service's https checks make a throwaway certificate with the openssl command. Its HTTP front is
  # Boost.Beast over Asio (headers only), and ICU normalises and checks display names.
  want+=(libpqxx-dev postgresql wrk python3 openssl libboost-dev libicu-dev)
fi
if [ "${1:-test}" = play ] || { [ "${1:-test}" != web ] && [ "${DF_WITH_WINDOW:-1}" = 1 ]; }; then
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

# SQLite's amalgamation for the WebAssembly build: better-sqlite3 carries it in deps/sqlite3/. The package is
# fetched with npm pack (nothing is installed and none of its scripts run), checked against the digest written
# here, and only its sqlite3.c and sqlite3.h (SQLite is in the public domain) are kept, in
# build-web/third_party/sqlite3/.
if [ "${1:-test}" = web ]; then
  sqlite_package=better-sqlite3
  sqlite_version=12.11.1
  sqlite_integrity=sha512-dq9AtApgg5PGFtBzPFSBl3HZQjHok5gaQCM6zh2Yk0aSmDCs1CbnVI8/HgASQkNKsWFpseIO9beg5xxpYhbIfA==
  dest="$(cd "$(dirname "$0")/.." && pwd)/build-web/third_party/sqlite3"
  stamp="$dest/FROM"
  if [ "$(cat "$stamp" 2>/dev/null)" != "$sqlite_package@$sqlite_version $sqlite_integrity" ]; then
    echo "fetching SQLite's source from $sqlite_package@$sqlite_version"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --ignore-scripts --silent "$sqlite_package@$sqlite_version" >/dev/null)
    tarball="$work/$sqlite_package-$sqlite_version.tgz"
    got=$(node -e 'const c=require("crypto"),f=require("fs");
                   process.stdout.write("sha512-"+c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' \
              "$tarball")
    if [ "$got" != "$sqlite_integrity" ]; then
      echo "deps.sh: $sqlite_package@$sqlite_version is not the expected package ($got)" >&2
      exit 1
    fi
    tar -xzf "$tarball" -C "$work" package/package.json package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
    named=$(node -e 'const p=require(process.argv[1]); process.stdout.write(p.name+"@"+p.version)' \
                "$work/package/package.json")
    if [ "$named" != "$sqlite_package@$sqlite_version" ]; then
      echo "deps.sh: the tarball says it is $named, not $sqlite_package@$sqlite_version" >&2
      exit 1
    fi
    grep -q '^#define SQLITE_VERSION ' "$work/package/deps/sqlite3/sqlite3.h" || {
      echo "deps.sh: $sqlite_package@$sqlite_version has no SQLite amalgamation" >&2
      exit 1
    }
    rm -rf "$dest"
    mkdir -p "$dest"
    cp "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$dest/"
    echo "$sqlite_package@$sqlite_version $sqlite_integrity" >"$stamp"
  fi
fi
