#!/usr/bin/env bash
# The command-line face of the analysis: exact bytes on standard output, nothing on
# standard error but the card-count message, exit status 0.
set -u
rank=$1
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

"$rank" Ah Kh -- Qh Jh 2c >"$out" 2>"$err" || fail "exit status $? for the flop report"
cmp -s "$out" "$here/flush_draw_on_the_flop.txt" || { fail "flop report differs:"; diff "$here/flush_draw_on_the_flop.txt" "$out" | head -20; }
[ -s "$err" ] && fail "unexpected standard error: $(cat "$err")"

"$rank" -n 12 Ah >"$out" 2>"$err" || fail "exit status $? with an illegal card count"
[ "$(cat "$err")" = "CardEnum - illegal card  count" ] || fail "standard error was: $(cat "$err")"
head -c 200 "$out" | grep -q $'^Your hand is ranked 1/1\t\t1st\tSM group: 0\t#000000\t#d5e1ef$' \
  || fail "first row with an illegal card count: $(head -n 1 "$out")"

"$rank" >"$out" 2>"$err" || fail "exit status $? without tokens"
[ "$(head -n 2 "$out")" = $'Top Hands\t\t\t\t#ffffff\t#316ac5\nRank  1\tOnePair\tAd Ah\t\t#000000\t#d5e1ef' ] \
  || fail "report without tokens begins: $(head -n 2 "$out")"

if [ "$failures" -eq 0 ]; then echo "foldwatch-rank: all checks passed"; fi
exit "$failures"
