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

# A session of the built-in data with one buy and its TP and SL, 76 bars in.
save_start_session "$tester_bin" "$work/base.json"
python3 - "$work/base.json" "$work/session.json" <<'PY'
import json, sys
session = json.load(open(sys.argv[1]))
session["tick"] = 304
session["commands"] = [{"tick": 300, "panel": "OP_Buy,0.50,1.08750,1.08500"}]
# Edited by hand: a file of the version before, which carries no checksum.
del session["checksum"]
session["version"] = 1
json.dump(session, open(sys.argv[2], "w"))
PY

KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/session.json" >"$tester_log" 2>&1 &
pids+=($!)
wait_for_tester '^resumed at' 20 >/dev/null || fail "the session was not resumed"
tester=$(find_window '^Korvel Tester') || fail "no tester window"

# Bring the TP into sight: the price scale follows the candles, so drag the price axis
# down to show more prices until both of the order's lines are on the chart.
line=$(wait_for_tester '^order 1 TP [0-9]+,[0-9]+' 3) || {
    eval "$(xdotool getwindowgeometry --shell "$tester")"
    axis_x=$((X + WIDTH - 30)) axis_y=$((Y + HEIGHT / 3))
    xdotool mousemove "$axis_x" "$axis_y" mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10 11 12; do xdotool mousemove "$axis_x" $((axis_y + step * 25)); sleep 0.05; done
    xdotool mouseup 1
    line=$(wait_for_tester '^order 1 TP [0-9]+,[0-9]+' 10) || fail "the order's TP line never came into sight"
}
# The place is final once it stays the same for half a second.
same=0
for _ in $(seq 1 100); do
    now=$(grep -E '^order 1 TP [0-9]+,[0-9]+' "$tester_log" | tail -n1)
    if [[ $now == "$line" ]]; then ((++same)); else same=0; line=$now; fi
    ((same >= 10)) && break
    sleep 0.05
done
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
modified=$(wait_for_tester 'order #1 modified: tp [0-9.]+' 10) || fail "the drag did not modify the order"
echo "modified: $modified"
tp=$(sed -E 's/.*modified: tp ([0-9.]+).*/\1/' <<<"$modified")
awk -v tp="$tp" 'BEGIN { exit !(tp > 1.08750) }' || fail "the TP went to $tp, not above 1.08750"

# Saved with the session: the modify is in the command log.
xdotool windowactivate --sync "$tester" key ctrl+shift+s
find_window 'Save session' >/dev/null || fail "no save dialog"
xdotool key ctrl+a type --delay 20 "$work/saved.json"
xdotool key Return
wait_for_tester 'session saved to' 10 >/dev/null || fail "the session was not saved"
grep -q "Modify_TP,1,$tp" "$work/saved.json" || fail "the saved log lacks Modify_TP,1,$tp"
echo "saved session holds Modify_TP,1,$tp"
