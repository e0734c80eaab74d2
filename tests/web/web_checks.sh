#!/bin/sh
# Checks of the node build's own paths, through the game's command line (cmake/web.cmake runs them):
#   web_checks.sh DICEFUSE posted-record   a post that carries a game record is replayed and marked verified
#                                          (a record stripped of its inputs is not); without threads the check
#                                          runs when the answer is due instead of on a thread of its own
#   web_checks.sh DICEFUSE no-network      a score server named in the settings that cannot be reached answers
#                                          so, in fetch's words, without any network module, and the run ends
# DICEFUSE is a program that takes dicefuse's arguments. Exit status 0 when every fact holds.
set -eu
game=$1
what=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# fact JSON-LINE-FILE JS-EXPRESSION DESCRIPTION: the expression, on the dump `d`, is true.
fact() {
  if node -e 'const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").pop());
              process.exit(eval(process.argv[2]) ? 0 : 1)' "$1" "$2"; then
    echo "ok    $3"
  else
    echo "FAIL  $3"
    failed=1
  fi
}

login='social-config account alice Alice Anders
social-config me alice
start
advance 0.1
press MainMenu.LoginWithFacebook
frames 3
social-answer accept
social-frames 40'

case "$what" in
  posted-record)
    mkdir "$dir/honest"
    "$game" autoplay --mode 3 --games 1 --seed 7 --store "$dir/honest/store.sqlite" >"$dir/autoplay.txt"
    score=$(sed -n 's/^game 1: score \([0-9]*\),.*/\1/p' "$dir/autoplay.txt")
    [ -n "$score" ] || { echo "FAIL  the bot played no game"; exit 1; }
    cp -r "$dir/honest" "$dir/stripped"
    # The same record without its inputs: its replay cannot reach the score.
    sed -i '/^\(down\|move\|up\) /d' "$dir/stripped/records/best-mode3.rec"
    for store in honest stripped; do
      printf '%s\nload 01_MainMenu\npress MainMenu.SeeLeaderboard\nframes 30\ndump\n' "$login" |
        "$game" script --store "$dir/$store/store.sqlite" >"$dir/$store.json"
    done
    fact "$dir/honest.json" "d.log.includes('info: leaderboard service: posted Default $score')" \
         "the best, $score, is posted"
    fact "$dir/honest.json" "d.social.rows.length == 1 && d.social.rows[0].score == $score && d.social.rows[0].verified" \
         "its replayed record marks it verified"
    fact "$dir/stripped.json" "d.social.rows.length == 1 && d.social.rows[0].score == $score && !d.social.rows[0].verified" \
         "a record without its inputs does not"
    ;;
  no-network)
    printf 'leaderboard.url = http://127.0.0.1:9\n' >"$dir/settings.ini"
    printf '%s\ndump\n' "$login" | DICEFUSE_SETTINGS="$dir/settings.ini" "$game" script >"$dir/run.json"
    fact "$dir/run.json" "!d.log.some(l => l.includes('network module'))" \
         "the requests go through fetch: no network module is asked for"
    fact "$dir/run.json" "d.log.some(l => l.includes('leaderboard service login failed: the service at http://127.0.0.1:9 cannot be reached (fetch failed'))" \
         "the login fails as at a server that cannot be reached, in fetch's words"
    fact "$dir/run.json" "d.social.loggedIn && !d.social.serviceLoggedIn" "the social network is logged in, the service not"
    ;;
  *)
    echo "usage: web_checks.sh DICEFUSE posted-record|no-network" >&2
    exit 2
    ;;
esac
exit $failed
