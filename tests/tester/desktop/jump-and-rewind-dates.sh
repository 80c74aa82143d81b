#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop, with real keys and clicks: the Jump dialog (Ctrl+J) starts at the
# replay's time, so OK at once does nothing; a date typed and OK stops the replay just before
# that bar; a year typed past the data's end is refused with the data's range, the dialog
# stays open and nothing is played. The rewind field follows the replay's time, so Go at
# once does nothing; a date past the data typed there is refused with the range.
#
#   jump-and-rewind-dates.sh TESTER
#
# Runs inside with-desktop.sh. The tester uses endpoint IDs of its own and needs no panel.
set -euo pipefail
tester_bin=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$tester_log")

export KORVEL_TESTER_AUTOSAVE=$work/autosave.json

# The built-in data (2024.01.15 00:00 to 2024.01.19 23:59, one-minute bars), paused at its start.
save_start_session "$tester_bin" "$work/base.json"
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/base.json" >"$tester_log" 2>&1 &
pids+=($!)
wait_for_tester '^resumed at 2024.01.15 00:00:00' 20 >/dev/null || fail "the session was not resumed"
tester=$(find_window '^Korvel Tester') || fail "no tester window"

# Types "yyyy.mm.dd hh:mm" into a date field whose year is selected, as its digits: the field
# moves on to the next part by itself once one is complete.
type_date() {
    xdotool type --delay 20 "${1//[.: ]/}"
}

# Opens the Jump dialog, types a date and time over the one it shows (none: keeps it), OK.
# The dialog opens with its year selected.
jump() {
    xdotool windowactivate --sync "$tester" key ctrl+j
    find_window '^Jump to$' >/dev/null || fail "Ctrl+J opened no Jump dialog"
    if (($#)); then type_date "$1"; fi
    xdotool key Return
}

jump
wait_for_tester '^jump: the replay is at 2024.01.15 00:00:00 already' 10 \
    || fail "OK on the dialog's first time did something: it did not start at the replay's time"

jump "2024.01.15 12:00"
wait_for_tester '^jumped to the open of the bar of 2024.01.15 12:00 \(720 bars played, the last tick at 2024.01.15 11:59:59\)' 20 \
    || fail "the jump did not stop just before the 12:00 bar"

jump "2031.01.15 12:00"
wait_for_tester '^Jump refused: 2031.01.15 12:00 is outside the data: the data runs from 2024.01.15 00:00 to 2024.01.19 23:59$' 10 \
    || fail "a year past the data's end was not refused with the data's range"
box=$(find_window '^Jump refused$') || fail "the refusal was not shown in a message box"
xdotool windowactivate --sync "$box" key Return
dialog=$(find_window '^Jump to$') || fail "the dialog closed on a refused date"

xdotool windowactivate --sync "$dialog" key Escape

# The next jump plays exactly the 60 bars from 12:00 to 13:00: the refused OK played none.
jump "2024.01.15 13:00"
wait_for_tester '^jumped to the open of the bar of 2024.01.15 13:00 \(60 bars played' 20 \
    || fail "the jump after the refusal did not play exactly 60 bars"

# The rewind field shows the replay's time: Go at once does nothing and is no refusal.
geometry=$(wait_newest "$tester_log" 'rewind field ' . 10) || fail "the rewind field's place was never reported"
read -r field_x field_y go_x go_y <<<"$(sed -E 's/rewind field ([0-9]+),([0-9]+) go ([0-9]+),([0-9]+)/\1 \2 \3 \4/' <<<"$geometry")"
xdotool mousemove "$go_x" "$go_y" click 1
wait_for_tester '^rewind: the replay is at 2024.01.15 12:59:59 already' 10 \
    || fail "Go on the field's first time did something: it did not follow the replay's time"
! grep -q '^rewind refused' "$tester_log" || fail "Go on the current time was refused"

xdotool mousemove "$field_x" "$field_y" click 1
xdotool key Home shift+Right shift+Right shift+Right shift+Right # the year
type_date "2031.01.15 12:00"
xdotool mousemove "$go_x" "$go_y" click 1
wait_for_tester '^rewind refused: 2031.01.15 12:00 is outside the data: the data runs from 2024.01.15 00:00 to 2024.01.19 23:59$' 10 \
    || fail "a date past the data in the rewind field was not refused with the data's range"
echo "jumps and rewinds by date behave"
