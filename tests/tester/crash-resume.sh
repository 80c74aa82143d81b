#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Nothing is lost in a crash, headless:
#  - a tester killed (kill -9) the moment a command's journal line appears brings back
#    every command with --resume, at the tick where it was paused;
#  - a plain start after the kill keeps the unfinished session under a dated name, says so
#    on standard error with the command that resumes it, and starts a new session;
#  - restart asks first when the session holds trades, keeps the session it ends under a
#    dated name, and keeps the TP and SL lines.
#
#   crash-resume.sh TESTER KORVEL_LINK
#
# Runs inside isolated.sh (its own network namespace), so fixed endpoint IDs never meet.
set -euo pipefail
tester_bin=$1
link_bin=$2

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=process-common.sh
source "$here/process-common.sh"
# The autosave and its journal stay in the work folder, never in the user's own.
export KORVEL_TESTER_AUTOSAVE=$work/autosave.json
journal=$work/autosave.journal
status_line() { grep -E '^[0-9]{4}\.[0-9]{2}\.[0-9]{2} [0-9:]{8}  bid ' "$1" | tail -n1 | cut -d' ' -f1-2; }

# A session: two line moves through standard input, paused, then a BUY from the link.
mkfifo "$work/input"
"$tester_bin" --headless --no-wait --id 4301 --panel-id 4302 <"$work/input" >"$work/first.log" 2>"$work/first.err" &
tester=$!
pids+=("$tester")
exec {input}>"$work/input"
wait_for "$work/first.log" '^Replay started' 10 || fail "the tester did not start"
printf 'tp 1.09500\nsl 1.07500\npause\nbar\nbar\nbar\n' >&$input
wait_for "$work/first.log" '  replay paused$' 10 || fail "the replay did not pause"
echo status >&$input
wait_for "$work/first.log" ' bid .* speed ' 10 || fail "no status"
paused_at=$(status_line "$work/first.log")
echo "paused at $paused_at"
"$link_bin" send 4301 0 "OP_Buy,0.10,0.00000,0.00000" || fail "the order was not taken"
wait_for "$journal" '^P [0-9]+ OP_Buy,0\.10' 10 || fail "the order's journal line did not appear"
kill -9 "$tester"
wait "$tester" 2>/dev/null || true
exec {input}>&-
grep -qE '^L [0-9]+ TP,1\.09500 [0-9a-f]{8}$' "$journal" || fail "the TP move is not in the journal"

# A plain start keeps the killed session aside and says where, on standard error.
printf 'quit\n' | "$tester_bin" --headless --no-wait --id 4301 --panel-id 4302 >"$work/plain.log" 2>"$work/plain.err" \
    || fail "the plain start failed"
kept=$(grep -oE 'kept as [^ ]+\.json' "$work/plain.err" | head -n1 | cut -d' ' -f3)
[[ -n $kept && -f $kept ]] || fail "the plain start did not keep the unfinished session"
grep -q 'unfinished session' "$work/plain.err" || fail "the plain start did not call the session unfinished"
grep -qF -- "--resume $kept" "$work/plain.err" || fail "the plain start did not say how to resume"
grep -q 'OP_Buy' "$work/autosave.journal" && fail "the new session's journal holds the old order"

# --resume brings back all three commands at the paused tick; restart asks, then keeps it.
printf 'status\nrestart\nrestart yes\nstatus\nquit\n' \
    | "$tester_bin" --headless --no-wait --id 4301 --panel-id 4302 --resume "$kept" >"$work/resumed.log" 2>&1 \
    || fail "the resume failed"
grep -q ': 3 commands replayed' "$work/resumed.log" || fail "not every command came back"
grep -qE ' open 1 pending 0 ' "$work/resumed.log" || fail "the BUY did not come back"
resumed_at=$(grep -E ' bid .* open 1 ' "$work/resumed.log" | head -n1 | cut -d' ' -f1-2)
[[ $resumed_at == "$paused_at" ]] || fail "resumed at $resumed_at, paused at $paused_at"
grep -q 'restart: this session holds 1 trade; send "restart yes"' "$work/resumed.log" || fail "restart did not ask"
grep -qE '^the ended session is kept as .+autosave-.+\.json' "$work/resumed.log" || fail "the ended session was not kept"
grep -q 'the TP, SL lines kept at their prices' "$work/resumed.log" || fail "restart did not keep the lines"
grep -qE ' open 0 pending 0 ' "$work/resumed.log" || fail "restart did not clear the trades"
echo "all good"
