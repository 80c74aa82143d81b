#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop: the panel's TP box ticked shows the TP line on the tester's chart;
# dragging that line with the mouse changes the panel's TP field, and BUY sends that price.
#
#   line-drag-reaches-panel.sh TESTER PANEL
#
# Runs inside with-desktop.sh. Both programs use their default endpoint IDs, so the test
# runs in a network namespace of its own (abstract socket names live per namespace).
set -euo pipefail
tester_bin=$1
panel_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
logs+=("$tester_log" "$work/panel.log")

KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" >"$tester_log" 2>&1 &
pids+=($!)
wait_for_tester 'waiting for the panel' 60 >/dev/null || fail "the tester did not start"

"$panel_bin" >"$work/panel.log" 2>&1 &
panel_pid=$!
pids+=("$panel_pid")
wait_for_tester '^Replay started' 60 >/dev/null || fail "the panel did not connect"

panel=$(find_window '^Korvel Remote$') || fail "no panel window"
# Find the BUY button and the TP box where the panel draws them (the pointer out of the
# way, so no button shows its hover colour).
xdotool mousemove 0 0
controls=$(panel_controls_at_rest "$panel") || fail "the panel's BUY button and TP box were not found"
read -r _ buy_x buy_y <<<"$(grep '^buy ' <<<"$controls")"
read -r _ tp_box_x tp_box_y <<<"$(grep '^tp ' <<<"$controls")"
echo "panel at $(xdotool getwindowgeometry "$panel" | grep Position); BUY at $buy_x,$buy_y, TP box at $tp_box_x,$tp_box_y"

xdotool mousemove "$tp_box_x" "$tp_box_y" click 1
wait_for_tester 'chart lines TP [0-9]+,[0-9]+' 60 >/dev/null || fail "the TP line did not appear on the chart"

# Pause the replay from the tester window (Space), so the chart's price scale holds still.
tester=$(placed_tester_window "$tester_log") || fail "no tester window, or it never reported where it is"
xdotool windowactivate --sync "$tester" key space
wait_for_tester '  replay paused$' 60 >/dev/null || fail "the tester did not pause"
# The line's place is final once the window has shown the paused state: wait until the
# reported place stays the same for half a second.
line= same=0
for _ in $(seq 1 600); do
    now=$(grep -E 'chart lines TP [0-9]+,[0-9]+' "$tester_log" | tail -n1)
    if [[ $now == "$line" ]]; then ((++same)); else same=0; line=$now; fi
    ((same >= 10)) && break
    sleep 0.05
done
((same >= 10)) || fail "the TP line did not come to rest"
tp=$(sed -E 's/.*TP ([0-9]+),([0-9]+).*/\1 \2/' <<<"$line")
read -r line_x line_y <<<"$tp"

# The TP field shows the line's price once the panel has applied a trade information
# message sent after the tick (it asks for one every two fetch ticks). The replay is
# paused and the line at rest, so the field changes no more once it shows that price.
field_digest() { python3 "$here/panel_controls.py" "$panel" field "$tp_box_x" "$tp_box_y"; }
before= same=0
for _ in $(seq 1 600); do
    now=$(field_digest) || fail "the panel's TP field could not be read"
    if [[ $now == "$before" ]]; then ((++same)); else same=0; before=$now; fi
    ((same >= 15)) && break
    sleep 0.1
done
((same >= 15)) || fail "the panel's TP field did not come to rest"

# Drag it up with real button events, in steps as a hand would.
xdotool mousemove "$line_x" "$line_y"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove "$line_x" $((line_y - step * 10))
    sleep 0.05
done
xdotool mouseup 1
moved=$(wait_for_tester 'TP line moved to [0-9.]+' 60) || fail "the drag did not move the line"
price=$(sed -E 's/.*TP line moved to ([0-9.]+).*/\1/' <<<"$moved")
echo "TP line dragged to $price"

# The panel reads the line's new price with its next trade information, up to two fetch
# ticks after the drag; a BUY clicked before then carries the old price. So BUY is clicked
# once the TP field shows a new price, and only once.
changed=
for _ in $(seq 1 600); do
    if [[ $(field_digest) != "$before" ]]; then changed=1; break; fi
    sleep 0.1
done
[[ -n $changed ]] || fail "the panel's TP field did not follow the dragged line"
xdotool mousemove "$buy_x" "$buy_y" click 1
order=$(wait_for_tester '^.*order #[0-9]+ Buy .* tp ' 60) || fail "BUY did not reach the tester"
echo "BUY sent: $order"
grep -q " tp $price " <<<"$order" || fail "the BUY carried another TP than the dragged price $price"
still_running "$panel_pid" "the panel"
