#!/usr/bin/env bash
# The command line as a player meets it, through the real executable: help and version exit 0 on standard
# output, a refused option exits 2 with one "dicefuse: ..." line on standard error that says what is wanted.
# usage: cli_check.sh DICEFUSE VERSION
set -u
bin=$1 version=$2
failed=0

# expect STATUS STREAM REGEX -- ARGS...: runs dicefuse ARGS with no display and checks the exit status and
# that the named stream (out or err) matches the extended regular expression.
expect() {
    local want=$1 stream=$2 pattern=$3
    shift 4
    local out err status
    out=$(mktemp) err=$(mktemp)
    SDL_VIDEODRIVER=dummy "$bin" "$@" </dev/null >"$out" 2>"$err"
    status=$?
    local text
    if [ "$stream" = out ]; then text=$(cat "$out"); else text=$(cat "$err"); fi
    if [ "$status" != "$want" ] || ! grep -Eq -- "$pattern" <<<"$text"; then
        echo "FAIL  dicefuse $*: status $status (wanted $want), $stream did not match: $pattern"
        echo "      stdout: $(head -c 300 "$out")"
        echo "      stderr: $(head -c 300 "$err")"
        failed=1
    else
        echo "ok    dicefuse $*"
    fi
    rm -f "$out" "$err"
}

expect 0 out "^dicefuse ${version//./\\.}\$" -- --version
expect 0 out '^usage: dicefuse \[--size WxH\]' -- --help
expect 0 out 'Enter drops' -- -h
expect 0 out '^usage: dicefuse script ' -- script --help
expect 0 out '^usage: dicefuse script ' -- script --store /nonexistent/x.sqlite -h
expect 0 out '^usage: dicefuse autoplay ' -- autoplay --help
expect 0 out '^usage: dicefuse autoplay ' -- autoplay -h
expect 0 out '^usage: dicefuse replay FILE' -- replay --help
expect 0 out '^usage: dicefuse replay FILE' -- replay /nonexistent/x.rec -h
expect 2 err '^dicefuse: --size needs WIDTHxHEIGHT, a width from 90 to 8192 and a height from 160 to 8192' -- --size 10x10
expect 2 err '^dicefuse: --size needs' -- --size 540
expect 2 err '^dicefuse: unknown option --fullscreen$' -- --fullscreen
expect 2 err '^dicefuse: unknown command "play"$' -- play
expect 2 err '^dicefuse: unknown option "-v"$' -- -v
expect 2 err '^dicefuse: --version takes no other option$' -- --version --size 540x960
expect 2 err '^dicefuse: --seed needs a whole number from 1$' -- --seed 0
expect 2 err '^dicefuse: --write-icon needs a file name' -- --write-icon
expect 2 err '^dicefuse: --write-icon needs a size from 16 to 1024 pixels$' -- --write-icon /tmp/x.png 8
# Watching a record: a file that is not one, or a store beside it, is refused before any window opens.
expect 2 err '^dicefuse: cannot read /nonexistent/best-mode1\.rec$' -- --replay /nonexistent/best-mode1.rec
expect 2 err '^dicefuse: /dev/null is not a game record: truncated: the file is empty$' -- --replay /dev/null
expect 2 err '^dicefuse: --replay opens no store$' -- --replay /dev/null --store /tmp/x.sqlite
exit $failed
