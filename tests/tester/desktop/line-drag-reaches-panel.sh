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

work=$(mktemp -d)
pids=()
cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if ((status != 0)); then
        echo "--- tester output"; cat "$work/tester.log" 2>/dev/null || true
        echo "--- panel output"; cat "$work/panel.log" 2>/dev/null || true
        if [[ -n ${KORVEL_DESKTOP_SHOT-} ]]; then import -window root "$KORVEL_DESKTOP_SHOT" || true; fi
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $2 seconds for a line matching the pattern in the tester's output; prints it.
wait_for_tester() {
    local pattern=$1 seconds=$2
    for _ in $(seq 1 $((seconds * 20))); do
        if grep -E -- "$pattern" "$work/tester.log" | tail -n1 | grep .; then return 0; fi
        sleep 0.05
    done
    return 1
}

KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" >"$work/tester.log" 2>&1 &
pids+=($!)
wait_for_tester 'waiting for the panel' 10 >/dev/null || fail "the tester did not start"

"$panel_bin" >"$work/panel.log" 2>&1 &
pids+=($!)
wait_for_tester '^Replay started' 20 >/dev/null || fail "the panel did not connect"

panel=
for _ in $(seq 1 100); do
    panel=$(xdotool search --onlyvisible --name '^Korvel Remote$' 2>/dev/null | head -n1) && [[ -n $panel ]] && break
    sleep 0.1
done
[[ -n $panel ]] || fail "no panel window"
# Find the BUY button and the TP box where the panel draws them (the pointer out of the
# way, so no button shows its hover colour).
xdotool mousemove 0 0
sleep 0.3
controls=$(python3 "$here/panel_controls.py" "$panel") || fail "the panel's BUY button and TP box were not found"
read -r _ buy_x buy_y <<<"$(grep '^buy ' <<<"$controls")"
read -r _ tp_box_x tp_box_y <<<"$(grep '^tp ' <<<"$controls")"
echo "panel at $(xdotool getwindowgeometry "$panel" | grep Position); BUY at $buy_x,$buy_y, TP box at $tp_box_x,$tp_box_y"

xdotool mousemove "$tp_box_x" "$tp_box_y" click 1
wait_for_tester 'chart lines TP [0-9]+,[0-9]+' 10 >/dev/null || fail "the TP line did not appear on the chart"

# Pause the replay from the tester window (Space), so the chart's price scale holds still.
tester=$(xdotool search --onlyvisible --name '^Korvel Tester' | head -n1)
[[ -n $tester ]] || fail "no tester window"
xdotool windowactivate --sync "$tester" key space
wait_for_tester '^replay paused' 10 >/dev/null || fail "the tester did not pause"
# The line's place is final once the window has shown the paused state: wait until the
# reported place stays the same for half a second.
line= same=0
for _ in $(seq 1 100); do
    now=$(grep -E 'chart lines TP [0-9]+,[0-9]+' "$work/tester.log" | tail -n1)
    if [[ $now == "$line" ]]; then ((++same)); else same=0; line=$now; fi
    ((same >= 10)) && break
    sleep 0.05
done
((same >= 10)) || fail "the TP line did not come to rest"
tp=$(sed -E 's/.*TP ([0-9]+),([0-9]+).*/\1 \2/' <<<"$line")
read -r line_x line_y <<<"$tp"

# Drag it up with real button events, in steps as a hand would.
xdotool mousemove "$line_x" "$line_y"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove "$line_x" $((line_y - step * 10))
    sleep 0.05
done
xdotool mouseup 1
moved=$(wait_for_tester 'TP line moved to [0-9.]+' 10) || fail "the drag did not move the line"
price=$(sed -E 's/.*TP line moved to ([0-9.]+).*/\1/' <<<"$moved")
echo "TP line dragged to $price"

# The panel reads the line price with its next trade information (two fetch ticks apart);
# the BUY it sends then carries it. A BUY sent before the field caught up would carry the
# line's first price, so retry until one carries the dragged price or time runs out.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.5
    xdotool mousemove "$buy_x" "$buy_y" click 1
    if order=$(wait_for_tester "^.*order #$attempt Buy .* tp " 5); then
        if grep -q " tp $price " <<<"$order"; then
            echo "BUY sent: $order"
            exit 0
        fi
    else
        fail "BUY did not reach the tester"
    fi
done
fail "no BUY carried the dragged TP price $price"
