#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts the game, its desktop entry, its icon and the README where a
# desktop finds them, and the installed game runs and finds its network module.
# usage: install_check.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
prefix=$(mktemp -d) work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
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

# The network module sits in the prefix's libdir; the installed game finds it there (a signed login works)
# and, once it is gone, says which file it looked for and refuses the login instead of signing nothing.
module=$(find "$prefix"/lib* -path '*/dicefuse/dicefuse-net.so' 2>/dev/null)
login_log() {
    mkdir "$work/$1"
    printf 'social.token_key = install-check-key\n' > "$work/settings.ini"
    printf '%s\n' 'social-config account alice Alice' 'social-config me alice' start 'advance 0.1' \
        'press MainMenu.LoginWithFacebook' 'frames 3' 'social-answer accept' 'social-frames 60' dump |
        DICEFUSE_SETTINGS="$work/settings.ini" "$prefix/bin/dicefuse" script --store "$work/$1/store.sqlite" |
        grep -o '"[a-z]*: [a-z ]*\(network\|client\)[^"]*"'
}
if [ -n "$module" ]; then
    out=$(login_log with-module)
    grep -qF '"info: social network: logged in"' <<<"$out" || fail "the installed game does not log in with a key: $out"
    grep -qF 'cannot load' <<<"$out" && fail "the installed game does not load its module: $out"
    mv "$module" "$module.away"
    out=$(login_log without-module)
    grep -qF "\"error: network: cannot load $module: " <<<"$out" || fail "a missing module is not named: $out"
    grep -qF '"info: social network: logged in"' <<<"$out" && fail "the game logged in without its module: $out"
    grep -qF 'login failed: the access token cannot be signed"' <<<"$out" || fail "the failed login does not say why: $out"
    mv "$module.away" "$module"
else
    fail "the network module is not installed in <libdir>/dicefuse/ (found: ${module:-nothing})"
fi

cmp -s "$prefix/share/doc/dicefuse/README.md" "$(dirname "$0")/../../README.md" ||
    fail "share/doc/dicefuse/README.md is missing or not the README"

[ $failed = 0 ] && echo "ok    installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
exit $failed
