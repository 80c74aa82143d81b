#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Commission and swap in the headless tester, on the built-in week: a 1.00-lot buy held
# from Monday 10:00 to Thursday 10:00 with --commission 3.50 --swap-long -2 pays one side
# of commission at each end and two nights of 2.00 and the triple night of 6.00; the
# journal names each charge and the close, and `report` gives both totals.
#
#   costs-process.sh TESTER KORVEL_LINK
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

mkfifo "$work/input"
"$tester_bin" --headless --no-wait --id 4201 --panel-id 4202 --commission 3.50 --swap-long -2 \
    <"$work/input" >"$work/tester.log" 2>&1 &
pids+=("$!")
exec {input}>"$work/input"
wait_for "$work/tester.log" '^Replay started' 10 || fail "the tester did not start"

echo "jump 2024.01.15 10:00" >&$input
wait_for "$work/tester.log" '^jumped to the open of the bar of 2024.01.15 10:00 ' 30 || fail "the first jump"
"$link_bin" send 4201 0 "OP_Buy,1.00,0.00000,0.00000" || fail "the order was not taken"
wait_for "$work/tester.log" 'order #1 Buy 1.00' 10 || fail "the order was not executed"

echo "jump 2024.01.18 10:00" >&$input
wait_for "$work/tester.log" '^jumped to the open of the bar of 2024.01.18 10:00 ' 30 || fail "the second jump"
"$link_bin" send 4201 0 "Close_Order,1" || fail "the close was not taken"
wait_for "$work/tester.log" 'order #1 closed \(by the panel\) at [0-9.]+, profit -?[0-9.]+, swap -10\.00, commission -7\.00$' 10 \
    || fail "the close does not name its swap and commission"
for night in '2024.01.16 00:00:00  swap -2.00 at the rollover on 1 position (1 night)' \
    '2024.01.17 00:00:00  swap -2.00 at the rollover on 1 position (1 night)' \
    '2024.01.18 00:00:00  swap -6.00 at the rollover on 1 position (3 nights)'; do
    grep -qF -- "$night" "$work/tester.log" || fail "no journal line \"$night\""
done
[[ $(grep -c 'at the rollover' "$work/tester.log") == 3 ]] || fail "a rollover was charged more than once"

echo "report" >&$input
wait_for "$work/tester.log" '^  swap: +-10\.00$' 10 || fail "the report has no swap total"
grep -qE '^  commission: +-7\.00$' "$work/tester.log" || fail "the report has no commission total"
echo "quit" >&$input
wait "${pids[0]}" || fail "the tester did not quit cleanly"
echo "costs-process: commission and swap charged, journalled and reported"
