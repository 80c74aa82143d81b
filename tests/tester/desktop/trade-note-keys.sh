#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop: the context menu of an open order's line on the chart (a real right
# click) opens the editor of its note and tags, which is filled in and confirmed with the
# keyboard alone (Tab between the fields, Ctrl+Enter); the tester's journal says so and
# the saved session holds the note and the tags. Then the trade's row in the Results tab,
# selected with a click, opens the editor again with Enter, holding what was typed.
#
#   trade-note-keys.sh TESTER
#
# Runs inside with-desktop.sh. The tester uses endpoint IDs of its own and needs no panel.
set -euo pipefail
tester_bin=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$tester_log")

export KORVEL_TESTER_AUTOSAVE=$work/autosave.json KORVEL_TESTER_NO_DIALOGS=1

resume_one_buy "$tester_bin"
line=$(order_lines_in_sight '^order 1 TP [0-9]+,[0-9]+ SL [0-9]+,[0-9]+')
read -r sl_x sl_y <<<"$(sed -E 's/.* SL ([0-9]+),([0-9]+).*/\1 \2/' <<<"$line")"
echo "order 1 SL line at $sl_x,$sl_y"

xdotool mousemove "$sl_x" "$sl_y"
sleep 0.2
before=$(shown_windows)
xdotool click 3
wait_more_windows "$before" || fail "a right click on the SL line opened no menu"
# The menu's one entry: Down picks it, Return takes it.
xdotool key Down Return
editor=$(find_window '^Note and tags on #1') || fail "the menu did not open the note editor"
xdotool windowactivate --sync "$editor" || true
xdotool type --delay 20 "breakout A+"
xdotool key Tab
xdotool type --delay 20 "waited for the retest <ok>"
xdotool key ctrl+Return
wait_for_tester 'order #1: note added, tags breakout A\+' 60 >/dev/null || fail "the note was not taken"
echo "the note and tags were taken"

xdotool windowactivate --sync "$tester" key ctrl+shift+s
save=$(find_window 'Save session') || fail "no save dialog"
xdotool windowactivate --sync "$save" || fail "the save dialog did not take the focus"
xdotool key ctrl+a type --delay 20 "$work/saved.json"
xdotool key Return
wait_for_tester 'session saved to' 60 >/dev/null || fail "the session was not saved"
python3 - "$work/saved.json" <<'PY' || fail "the saved session lacks the note"
import json, sys
notes = json.load(open(sys.argv[1]))["trades"]["notes"]
assert notes == [{"ticket": 1, "note": "waited for the retest <ok>", "tags": ["breakout", "A+"]}], notes
PY
echo "the saved session holds the note and tags"

read -r tab_x tab_y <<<"$(wait_for_tester '^results tab [0-9]+,[0-9]+' 60 | sed -E 's/^results tab ([0-9]+),([0-9]+).*/\1 \2/')"
[[ -n $tab_x ]] || fail "the Results tab's place was not reported"
xdotool mousemove "$tab_x" "$tab_y" click 1
row=$(wait_newest "$tester_log" 'results tab' 'trade [0-9]+,[0-9]+' 60) || fail "the Results trades never showed"
read -r row_x row_y <<<"$(sed -E 's/.* trade ([0-9]+),([0-9]+).*/\1 \2/' <<<"$row")"
xdotool mousemove "$row_x" "$row_y" click 1
sleep 0.2
xdotool key Return
editor=$(find_window '^Note and tags on #1') || fail "Enter on the trade's row did not open the editor"
xdotool windowactivate --sync "$editor" || fail "the note editor did not take the focus"
xdotool key Tab ctrl+a
xdotool type --delay 20 "second look"
xdotool key ctrl+Return
wait_for_tester 'order #1: note changed' 60 >/dev/null || fail "the changed note was not taken"
echo "the Results row opened the editor with Enter; the note was changed"
