#!/usr/bin/env bash
# The command-line face of the chat parser: exact bytes on standard output, nothing on
# standard error, exit status 0; a file that cannot be read is reported and fails.
set -u
replay=$1
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# A worked hand and its edges: NUL bytes, a lone "\r" and an empty line inside the chat, and
# a last line without its "\r\n".
chat=$here/worked_hand_and_edges.chat
expected=$here/worked_hand_and_edges.txt
"$replay" "$chat" >"$out" 2>"$err" || fail "exit status $? for the saved chat"
cmp -s "$out" "$expected" || { fail "replay of the saved chat differs:"; diff "$expected" "$out" | head -20; }
[ -s "$err" ] && fail "unexpected standard error: $(cat "$err")"

"$replay" <"$chat" >"$out" 2>"$err" || fail "exit status $? reading standard input"
cmp -s "$out" "$expected" || fail "replay from standard input differs from the file's"
[ -s "$err" ] && fail "unexpected standard error from standard input: $(cat "$err")"

# A chat that ends in "\r\n" has no rest to replay; an empty chat has no line at all.
printf 'Dealer: Eve checks.\r\n' | "$replay" >"$out" 2>"$err" || fail "exit status $? for one line"
[ "$(cat "$out")" = $'1\t0\t0.00\t0.00\t0.00\t0.00\t0.00\t\t0\t0' ] \
  || fail "one complete line gave: $(cat -A "$out")"
"$replay" </dev/null >"$out" 2>"$err" || fail "exit status $? for an empty chat"
[ -s "$out" ] && fail "an empty chat gave output: $(cat -A "$out")"

"$replay" "$here/no such chat" >"$out" 2>"$err" && fail "a missing file gave exit status 0"
[ -s "$out" ] && fail "a missing file gave output: $(cat "$out")"
grep -q '^chat-replay: cannot open .*no such chat' "$err" || fail "missing file message: $(cat "$err")"

if [ "$failures" -eq 0 ]; then echo "chat-replay: all checks passed"; fi
exit "$failures"
