#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tester as a process among others, headless:
#  - a trade command that waited in the link while the tester was stopped (SIGSTOP) is
#    refused, not executed at a later price; one sent after it resumed is executed;
#  - "jump" plays up to a time and pauses there;
#  - a second tester on a taken endpoint ID exits non-zero, says why on standard error,
#    and sends nothing;
#  - a folder given as --data is an error on standard error, not a crash.
#
#   processes.sh TESTER KORVEL_LINK
#
# Runs inside isolated.sh (its own network namespace), so fixed endpoint IDs never meet.
set -euo pipefail
tester_bin=$1
link_bin=$2

work=$(mktemp -d)
# The tester's autosave and journal stay in the work folder, never in the user's own.
export XDG_DATA_HOME=$work/data
pids=()
cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if ((status != 0)); then
        for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $3 seconds for a line matching the pattern in a log.
wait_for() {
    local log=$1 pattern=$2 seconds=$3
    for _ in $(seq 1 $((seconds * 20))); do
        grep -qE -- "$pattern" "$log" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# The replay runs without a panel; standard input stays open through a FIFO.
mkfifo "$work/input"
"$tester_bin" --headless --no-wait --id 4101 --panel-id 4102 <"$work/input" >"$work/tester.log" 2>&1 &
tester=$!
pids+=("$tester")
exec {input}>"$work/input"
wait_for "$work/tester.log" '^Replay started' 10 || fail "the tester did not start"

echo "jump 2024.01.16 12:00" >&$input
wait_for "$work/tester.log" '^jumped to 2024.01.16 12:00:00' 30 || fail "the jump did not arrive"
wait_for "$work/tester.log" '^replay paused' 5 || fail "the replay did not pause after the jump"

kill -STOP "$tester"
# A stopped endpoint cannot confirm that it took the frame, and send says so (exit 1);
# the frame itself waits in the connection until the tester reads again.
"$link_bin" send 4101 0 "OP_Buy,0.10,0.00000,0.00000" && fail "send reported a frame the stopped tester could not confirm"
sleep 6 # the order must wait longer than the 5 s the tester allows
kill -CONT "$tester"
wait_for "$work/tester.log" 'refused "OP_Buy,0.10,0.00000,0.00000": it may have waited up to [0-9.]+ s in the link' 10 \
    || fail "the stale order was not refused"
grep -q 'order #1 Buy' "$work/tester.log" && fail "the stale order was executed"
sleep 1.2 # past the settling second after the pause
"$link_bin" send 4101 0 "OP_Buy,0.20,0.00000,0.00000" || fail "the order was not taken"
wait_for "$work/tester.log" 'order #1 Buy 0.20' 10 || fail "a fresh order was not executed"

# A second tester on the same ID, aimed at a listener: it must neither play nor send.
"$link_bin" listen 4103 >"$work/listener.log" 2>&1 &
pids+=($!)
wait_for "$work/listener.log" '^listening 4103' 10 || fail "the listener did not start"
status=0
"$tester_bin" --headless --no-wait --id 4101 --panel-id 4103 </dev/null >"$work/second.log" 2>"$work/second.err" || status=$?
((status != 0)) || fail "a second tester on a taken ID exited 0"
grep -q 'endpoint ID 4101 is taken' "$work/second.err" || fail "the second tester did not say why"
grep -q 'Replay started' "$work/second.log" && fail "the second tester played"
"$link_bin" send 4103 0 "marker" || fail "the marker was not taken"
wait_for "$work/listener.log" $'^0\tmarker$' 10 || fail "the marker did not arrive"
[[ $(grep -vc '^listening' "$work/listener.log") == 1 ]] || fail "the second tester sent something"

# A folder as data: a clear error, exit 1.
status=0
"$tester_bin" --headless --data "$work" </dev/null >/dev/null 2>"$work/folder.err" || status=$?
((status == 1)) || fail "a folder as --data exited $status"
grep -q 'this is a folder, not a data file' "$work/folder.err" || fail "a folder as --data was not named"
# Symbol and digits from the data: a file named for USDJPY with prices in thousandths.
printf '2024.01.15,00:00,145.123,145.200,145.050,145.180,5\n2024.01.15,00:01,145.180,145.250,145.100,145.210,5\n' \
    >"$work/USDJPY_M1.csv"
printf 'status\nquit\n' | "$tester_bin" --headless --no-wait --id 4104 --panel-id 4105 --data "$work/USDJPY_M1.csv" \
    >"$work/usdjpy.log" 2>&1 || fail "the USDJPY file did not play"
grep -q '^korvel-tester: USDJPY,' "$work/usdjpy.log" || fail "the symbol was not taken from the file name"
grep -qE 'bid 145\.[0-9]{3} ask 145\.[0-9]{3} ' "$work/usdjpy.log" || fail "the digits were not taken from the data"
echo "all good"
