#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop: an open order's TP line dragged up on the tester's chart with real
# mouse events modifies the order through the engine (its journal line), and the saved
# session then holds that modify in its command log.
#
#   order-line-drag.sh TESTER
#
# Runs inside with-desktop.sh. The tester uses endpoint IDs of its own and needs no panel.
set -euo pipefail
tester_bin=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$tester_log")

export KORVEL_TESTER_AUTOSAVE=$work/autosave.json KORVEL_TESTER_NO_DIALOGS=1

resume_one_buy "$tester_bin"
line=$(order_lines_in_sight '^order 1 TP [0-9]+,[0-9]+')
read -r line_x line_y <<<"$(sed -E 's/^order 1 TP ([0-9]+),([0-9]+).*/\1 \2/' <<<"$line")"
echo "order 1 TP line at $line_x,$line_y"

xdotool mousemove "$line_x" "$line_y"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove "$line_x" $((line_y - step * 8))
    sleep 0.05
done
xdotool mouseup 1
modified=$(wait_for_tester 'modified order #1 to tp [0-9.]+' 60) || fail "the drag did not modify the order"
echo "modified: $modified"
tp=$(sed -E 's/.*modified order #1 to tp ([0-9.]+).*/\1/' <<<"$modified")
awk -v tp="$tp" 'BEGIN { exit !(tp > 1.08750) }' || fail "the TP went to $tp, not above 1.08750"

# Saved with the session: the modify is in the command log.
xdotool windowactivate --sync "$tester" key ctrl+shift+s
save=$(find_window 'Save session') || fail "no save dialog"
xdotool windowactivate --sync "$save" || fail "the save dialog did not take the focus"
xdotool key ctrl+a type --delay 20 "$work/saved.json"
xdotool key Return
wait_for_tester 'session saved to' 60 >/dev/null || fail "the session was not saved"
grep -q "Modify_TP,1,$tp" "$work/saved.json" || fail "the saved log lacks Modify_TP,1,$tp"
echo "saved session holds Modify_TP,1,$tp"
