#!/usr/bin/env bash
# The WebAssembly build of the game's headless commands, run by node (cmake/web.cmake).
# Usage: scripts/web.sh build   installs what is missing (scripts/deps.sh web), builds build-web/dicefuse-node.js
#                               and the page: build-web/index.html with dicefuse.js/.wasm and the font beside it
#        scripts/web.sh test    builds, then runs the scenario tests against `node build-web/dicefuse-node.js`
#                               and the page's tests in headless Chromium (tests/web/page_test.mjs)
#        scripts/web.sh serve [ADDR:PORT] [--cert FILE --key FILE]
#                               serves build-web/ (building it first when it has no page) on 127.0.0.1:8080 by
#                               default, over https on any other address (web/serve.js says how)
# `node build-web/dicefuse-node.js script|autoplay|replay ...` (or build-web/dicefuse-node ...) then takes the
# native dicefuse's arguments. DF_JOBS sets the build's parallel jobs (6 by default); DF_SCORES_SERVICE, the
# path of a native build's dicefuse-scores, adds the node build's checks against a real score server and the
# page test's logged-in game on one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-web
jobs=${DF_JOBS:-6}

# build_web TARGETS [CMAKE ARGS...]
build_web() {
  local targets=$1
  shift
  emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$build" -j"$jobs" --target $targets
}

case "${1:-}" in
  build | test) scripts/deps.sh web ;;
esac
# build_app: the page as a home-screen app that works offline: icons, manifest, service worker (web/pwa/).
build_app() {
  build_web dicefuse_web_icon
  local version
  version=$(sed -n 's/^project(dicefuse VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  node web/pwa/build.js "$build" --icons "$build/dicefuse-web-icon.js" --version "$version"
}

case "${1:-}" in
  build)
    build_web "dicefuse dicefuse_page"
    build_app
    ;;
  test)
    # The scenario checker starts the game as a process, so it is a host program; it needs nothing but the
    # JSON headers.
    host="$build/host"
    mkdir -p "$host"
    if [ ! -x "$host/scenario_check" ] || [ tests/scenarios/scenario_check.cpp -nt "$host/scenario_check" ]; then
      c++ -std=c++20 -O2 -Wall -Wextra -o "$host/scenario_check" tests/scenarios/scenario_check.cpp
    fi
    # DF_SCORES_SERVICE: a native build's dicefuse-scores, for the node build's checks against a real server;
    # DF_NATIVE_DICEFUSE: a native build's dicefuse, for the checks that play one player in each build.
    build_web "dicefuse dicefuse_page web_from_chars_check web_fetch_check" \
      -DDF_SCENARIO_CHECK="$PWD/$host/scenario_check" -DDF_SCORES_SERVICE="${DF_SCORES_SERVICE:-}" \
      -DDF_NATIVE_DICEFUSE="${DF_NATIVE_DICEFUSE:-}"
    build_app
    (cd "$build" && ctest -j"$jobs" --output-on-failure)
    # The page's tests drive Chromium with puppeteer-core, the version locked in tests/web/package-lock.json,
    # installed without its browser download into the build folder.
    package="$build/page-test"
    if ! cmp -s tests/web/package-lock.json "$package/package-lock.json" || [ ! -d "$package/node_modules/puppeteer-core" ]; then
      mkdir -p "$package"
      cp tests/web/package.json tests/web/package-lock.json "$package/"
      (cd "$package" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --silent)
    fi
    # DF_SCORES_SERVICE reaches the page test too (its game against a real dicefuse-scores).
    DF_TEST_PACKAGE="$package" node tests/web/page_test.mjs "$build"
    ;;
  serve)
    shift
    [ -f "$build/index.html" ] && [ -f "$build/sw.js" ] || scripts/web.sh build
    [ -f "$build/index.html" ] || echo "web.sh: $build has no index.html: the build made no page" >&2
    exec node web/serve.js "$build" "$@"
    ;;
  *)
    echo "usage: scripts/web.sh build|test|serve [ADDR:PORT] [--cert FILE --key FILE]" >&2
    exit 2
    ;;
esac
