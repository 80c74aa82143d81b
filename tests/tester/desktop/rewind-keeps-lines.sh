#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop with the real panel: the TP and SL boxes ticked with the mouse, the
# tester rewound to a bar before that (its standard input), and BUY clicked: the order
# carries the TP and SL the lines still stand at.
#
#   rewind-keeps-lines.sh TESTER PANEL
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

mkfifo "$work/input"
"$tester_bin" --headless <"$work/input" >"$tester_log" 2>&1 &
pids+=($!)
exec {input}>"$work/input"
wait_for_tester 'waiting for the panel' 60 >/dev/null || fail "the tester did not start"
"$panel_bin" >"$work/panel.log" 2>&1 &
panel_pid=$!
pids+=("$panel_pid")
wait_for_tester '^Replay started' 60 >/dev/null || fail "the panel did not connect"
printf 'pause\nbar\nbar\nbar\n' >&$input # three bars closed before the lines are ticked
wait_for_tester '  replay paused$' 60 >/dev/null || fail "the tester did not pause"

panel=$(find_window '^Korvel Remote$') || fail "no panel window"
xdotool mousemove 0 0
controls=$(panel_controls_at_rest "$panel") || fail "the panel's controls were not found"
read -r _ buy_x buy_y <<<"$(grep '^buy ' <<<"$controls")"
read -r _ tp_x tp_y <<<"$(grep '^tp ' <<<"$controls")"
read -r _ sl_x sl_y <<<"$(grep '^sl ' <<<"$controls")" || fail "no SL box"
xdotool mousemove "$tp_x" "$tp_y" click 1
tp=$(wait_for_tester 'TP line at [0-9.]+' 60) || fail "the TP line was not shown"
xdotool mousemove "$sl_x" "$sl_y" click 1
sl=$(wait_for_tester 'SL line at [0-9.]+' 60) || fail "the SL line was not shown"
tp=${tp##* } sl=${sl##* }
echo "lines at TP $tp, SL $sl"

# Back to the close of the 00:01 bar, before the boxes were ticked.
quote_digest() { python3 "$here/panel_controls.py" "$panel" quote "$buy_x" "$buy_y"; }
xdotool mousemove 0 0
# The replay may have played a bar or two before it heard "pause": the status line after
# the two bars is awaited, whatever time it names.
printf 'bar\nbar\nstatus\n' >&$input
wait_for_tester '^2024\.01\.15 [0-9:]+  bid .* open 0 ' 60 >/dev/null || fail "the bars were not played"
# The panel's quote has caught up once it stays the same for a second (the replay waits).
before= same=0
for _ in $(seq 1 600); do
    now=$(quote_digest)
    if [[ $now == "$before" ]]; then ((++same)); else same=0; before=$now; fi
    ((same >= 10)) && break
    sleep 0.1
done
((same >= 10)) || fail "the panel's quote did not come to rest"
printf 'rewind 2024.01.15 00:01\n' >&$input
wait_for_tester 'rewound to the close of the bar of 2024.01.15 00:01:00' 60 >/dev/null || fail "no rewind"
wait_for_tester 'the TP, SL lines kept at their prices' 60 >/dev/null || fail "the lines were not kept"
# The rewound quote on the panel comes with the trade information that also carries the
# line prices: once it shows, the fields are final.
changed=
for _ in $(seq 1 600); do
    if [[ $(quote_digest) != "$before" ]]; then changed=1; break; fi
    sleep 0.1
done
[[ -n $changed ]] || fail "the panel did not show the rewound quote"
if [[ -n ${KORVEL_DESKTOP_SHOT-} ]]; then import -window root "$KORVEL_DESKTOP_SHOT"; fi
xdotool mousemove "$buy_x" "$buy_y" click 1
order=$(wait_for_tester 'order #[0-9]+ Buy .* tp ' 60) || fail "BUY did not reach the tester"
echo "BUY sent: $order"
grep -q " tp $tp sl $sl$" <<<"$order" || fail "the BUY did not carry TP $tp and SL $sl"
still_running "$panel_pid" "the panel"
