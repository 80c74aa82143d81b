#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tester as a process among others, headless:
#  - a trade command that waited in the link while the tester was stopped (SIGSTOP) is
#    refused, not executed at a later price; one sent after it resumed is executed;
#  - "jump" plays up to a time and pauses there;
#  - a second tester on a taken endpoint ID exits non-zero, says why on standard error,
#    and sends nothing;
#  - a folder given as --data is an error on standard error, not a crash;
#  - a tick file plays with its own average spread and says so; a terminal's .hst file
#    gives its symbol and digits; a file of no known layout names the line and the layouts.
#
#   processes.sh TESTER KORVEL_LINK
#
# Runs inside isolated.sh (its own network namespace), so fixed endpoint IDs never meet.
set -euo pipefail
tester_bin=$1
link_bin=$2

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=process-common.sh
source "$here/process-common.sh"
# The tester's autosave and journal stay in the work folder, never in the user's own.
export XDG_DATA_HOME=$work/data

# The replay runs without a panel; standard input stays open through a FIFO.
mkfifo "$work/input"
"$tester_bin" --headless --no-wait --id 4101 --panel-id 4102 <"$work/input" >"$work/tester.log" 2>&1 &
tester=$!
pids+=("$tester")
exec {input}>"$work/input"
wait_for "$work/tester.log" '^Replay started' 10 || fail "the tester did not start"

echo "jump 2024.01.16 12:00" >&$input
wait_for "$work/tester.log" '^jumped to the open of the bar of 2024.01.16 12:00 ' 30 || fail "the jump did not arrive"
wait_for "$work/tester.log" '  replay paused$' 5 || fail "the replay did not pause after the jump"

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
# Data layouts, in a home of their own (no autosave of the user's is touched).
mkdir -p "$work/home"
printf 'Local time,Ask,Bid,AskVolume,BidVolume\n04.09.2023 01:00:05.962 GMT+0300,4516.181,4515.664000000001,1,1\n04.09.2023 01:00:07.440 GMT+0300,4516.298,4515.847000000001,1,1\n04.09.2023 01:01:08.306 GMT+0300,4516.446,4515.932,1,1\n' \
    >"$work/USA500.IDXUSD_Ticks.csv"
printf 'status\nquit\n' | HOME=$work/home "$tester_bin" --headless --no-wait --id 4106 --panel-id 4107 \
    --data "$work/USA500.IDXUSD_Ticks.csv" >"$work/ticks.log" 2>&1 || fail "the tick file did not play"
grep -q '3 ticks, replayed tick by tick with their own bid and ask, in 2 one-minute bars of the bids; USA500.IDXUSD, 3 digits' \
    "$work/ticks.log" || fail "the tick file's start line is wrong"
# The first tick's own time, bid and ask (rounded to the file's digits).
grep -q '2023.09.03 22:00:05  bid 4515.664 ask 4516.181 ' "$work/ticks.log" || fail "the tick file's quotes are wrong"
if command -v python3 >/dev/null; then
    python3 -c '
import struct, sys
header = struct.pack("<i64s12siiii52s", 401, b"(C)opyright", b"GBPJPY.pro", 60, 3, 0, 0, bytes(52))
bars = b"".join(struct.pack("<qddddqiq", 1705309200 + 3600 * i, 190.1, 190.3, 190.0, 190.2, 5, 0, 0) for i in range(3))
open(sys.argv[1], "wb").write(header + bars)' "$work/history.hst"
    printf 'status\nquit\n' | HOME=$work/home "$tester_bin" --headless --no-wait --id 4108 --panel-id 4109 \
        --rate 0.0068 --data "$work/history.hst" >"$work/hst.log" 2>&1 || fail "the .hst file did not play"
    grep -q "^korvel-tester: GBPJPY.pro," "$work/hst.log" || fail "the symbol was not taken from the .hst header"
    grep -q "2024.01.15 09:00:00  bid 190.100 ask 190.110 " "$work/hst.log" || fail "the .hst digits were not taken"
fi
printf 'Symbol\tPrice\nEURUSD\t1.1\n' >"$work/prices.csv"
status=0
HOME=$work/home "$tester_bin" --headless --data "$work/prices.csv" </dev/null >/dev/null 2>"$work/layout.err" || status=$?
((status == 1)) || fail "a file of no known layout exited $status"
grep -q 'prices.csv: line 1: the header line "Symbol?Price" names no time column (expected Time' "$work/layout.err" \
    || fail "the unreadable line was not named"
grep -q "The layouts the tester reads" "$work/layout.err" || fail "the layouts were not listed"
echo "all good"
