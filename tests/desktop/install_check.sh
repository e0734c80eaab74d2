#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts the game, its desktop entry, its icon and the README where a
# desktop finds them, and the installed game runs.
# usage: install_check.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL  $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL  cmake --install"; exit 1; }

[ -x "$prefix/bin/dicefuse" ] || fail "bin/dicefuse is missing or not executable"
out=$("$prefix/bin/dicefuse" --version 2>&1)
[ "$out" = "dicefuse $version" ] || fail "the installed dicefuse --version says: $out"

desktop=$prefix/share/applications/dicefuse.desktop
if [ -f "$desktop" ]; then
    for line in '[Desktop Entry]' 'Type=Application' 'Exec=dicefuse' 'Icon=dicefuse' 'Categories=Game;LogicGame;'; do
        grep -qxF -- "$line" "$desktop" || fail "the desktop entry has no line $line"
    done
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the entry"
    fi
else
    fail "share/applications/dicefuse.desktop is missing"
fi

icon=$prefix/share/icons/hicolor/256x256/apps/dicefuse.png
if [ -f "$icon" ]; then
    # A PNG: the signature, then the IHDR chunk with the width and height as 4-byte big-endian numbers.
    head=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [ "${head:0:16}" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
    [ "${head:32:16}" = 0000010000000100 ] || fail "the icon is not 256 x 256 (IHDR ${head:32:16})"
    [ "$(stat -c %s "$icon")" -gt 2000 ] || fail "the icon is nearly empty"
else
    fail "share/icons/hicolor/256x256/apps/dicefuse.png is missing"
fi

cmp -s "$prefix/share/doc/dicefuse/README.md" "$(dirname "$0")/../../README.md" ||
    fail "share/doc/dicefuse/README.md is missing or not the README"

[ $failed = 0 ] && echo "ok    installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
exit $failed
