#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop, with real keys and clicks: the Jump dialog (Ctrl+J) starts at the
# replay's time, so OK at once does nothing; a date typed and OK stops the replay just before
# that bar; a year typed past the data's end is refused with the data's range, the dialog
# stays open and nothing is played. The rewind field follows the replay's time, so Go at
# once does nothing; a date past the data typed there is refused with the range. On a tick
# file, one click on "Tick ▸" plays one real tick.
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
wait_for_tester '^resumed at 2024.01.15 00:00:00' 60 >/dev/null || fail "the session was not resumed"
tester=$(placed_tester_window "$tester_log") || fail "no tester window, or it never reported where it is"

# Types "yyyy.mm.dd hh:mm" into a date field whose year is selected, as its digits: the field
# moves on to the next part by itself once one is complete.
type_date() {
    xdotool type --delay 20 "${1//[.: ]/}"
}

# Opens the Jump dialog, types a date and time over the one it shows (none: keeps it), OK.
# The dialog opens with its year selected.
jump() {
    window_gone '^Jump to$' || fail "the Jump dialog before stayed open"
    local dialog
    xdotool windowactivate --sync "$tester" key ctrl+j
    dialog=$(find_window '^Jump to$') || fail "Ctrl+J opened no Jump dialog"
    # Mapped is not yet focused: keys sent before the window manager gives the dialog the
    # focus go to the tester window beneath it.
    xdotool windowactivate --sync "$dialog" || fail "the Jump dialog did not take the focus"
    if (($#)); then type_date "$1"; fi
    xdotool key Return
}

jump
wait_for_tester '^jump: the replay is at 2024.01.15 00:00:00 already' 60 \
    || fail "OK on the dialog's first time did something: it did not start at the replay's time"

jump "2024.01.15 12:00"
wait_for_tester '^jumped to the open of the bar of 2024.01.15 12:00 \(720 bars played, the last tick at 2024.01.15 11:59:59\)' 60 \
    || fail "the jump did not stop just before the 12:00 bar"

jump "2031.01.15 12:00"
wait_for_tester '^Jump refused: 2031.01.15 12:00 is outside the data: the data runs from 2024.01.15 00:00 to 2024.01.19 23:59$' 60 \
    || fail "a year past the data's end was not refused with the data's range"
box=$(find_window '^Jump refused$') || fail "the refusal was not shown in a message box"
xdotool windowactivate --sync "$box" key Return
dialog=$(find_window '^Jump to$') || fail "the dialog closed on a refused date"

xdotool windowactivate --sync "$dialog" key Escape

# The next jump plays exactly the 60 bars from 12:00 to 13:00: the refused OK played none.
jump "2024.01.15 13:00"
wait_for_tester '^jumped to the open of the bar of 2024.01.15 13:00 \(60 bars played' 60 \
    || fail "the jump after the refusal did not play exactly 60 bars"

# The rewind field shows the replay's time: Go at once does nothing and is no refusal. The
# jump's line comes from the replay; the window shows its time (and the field follows it) a
# moment later, in the pass that reports the status bar.
wait_newest "$tester_log" 'status bar ' '^status bar 2024\.01\.15 12:59:59 ' 60 >/dev/null \
    || fail "the window did not show the jump's time"
# The window takes the focus back from the closed dialog in its own time: until then the
# click and the keys below meet a window that is not yet active, and the keys can miss the
# field's year.
window_gone '^Jump to$' || fail "the Jump dialog stayed open"
xdotool windowactivate --sync "$tester" || fail "the tester window did not take the focus back"
geometry=$(wait_newest "$tester_log" 'rewind field ' . 60) || fail "the rewind field's place was never reported"
read -r field_x field_y go_x go_y <<<"$(sed -E 's/rewind field ([0-9]+),([0-9]+) go ([0-9]+),([0-9]+)/\1 \2 \3 \4/' <<<"$geometry")"
xdotool mousemove "$go_x" "$go_y" click 1
wait_for_tester '^rewind: the replay is at 2024.01.15 12:59:59 already' 60 \
    || fail "Go on the field's first time did something: it did not follow the replay's time"
! grep -q '^rewind refused' "$tester_log" || fail "Go on the current time was refused"

xdotool mousemove "$field_x" "$field_y" click 1
xdotool key Home shift+Right shift+Right shift+Right shift+Right # the year
type_date "2031.01.15 12:00"
xdotool mousemove "$go_x" "$go_y" click 1
wait_for_tester '^rewind refused: 2031.01.15 12:00 is outside the data: the data runs from 2024.01.15 00:00 to 2024.01.19 23:59$' 60 \
    || fail "a date past the data in the rewind field was not refused with the data's range"
echo "jumps and rewinds by date behave"

# On a tick file, one click on "Tick ▸" plays exactly one real tick: the status bar goes from
# the first tick to the second, with the second's own bid and ask and spread, and "Bar ▸"
# next (the marker) ends the minute at its third tick: no tick was played in between.
kill "${pids[@]}"
wait 2>/dev/null || true
pids=()
# The X server takes the windows of a program that ended away in its own time: until then a
# search for the tester's window could find the old one.
window_gone '^Korvel Tester' || fail "the first tester's window stayed"
printf '%s\n' 'Local time,Ask,Bid,AskVolume,BidVolume' \
    '15.01.2024 09:00:01.000 GMT+0000,1.10002,1.10000,1,1' \
    '15.01.2024 09:00:20.000 GMT+0000,1.10013,1.10010,1,1' \
    '15.01.2024 09:00:40.000 GMT+0000,1.09991,1.09990,1,1' \
    '15.01.2024 09:01:05.000 GMT+0000,1.10030,1.10020,1,1' \
    '15.01.2024 09:01:30.000 GMT+0000,1.10006,1.10005,1,1' >"$work/EURUSD_Ticks.csv"
printf 'save %s\nquit\n' "$work/ticks.json" \
    | "$tester_bin" --headless --no-wait "${private_ids[@]}" --data "$work/EURUSD_Ticks.csv" >>"$headless_log" 2>&1
tick_log=$work/tick-tester.log
logs+=("$tick_log")
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/ticks.json" >"$tick_log" 2>&1 &
pids+=($!)
wait_newest "$tick_log" 'status bar ' '\| Bid 1\.10000  Ask 1\.10002 \| Spread 2 .* \| Tick 1 of 5$' 60 >/dev/null \
    || fail "the tick file's session did not stand at its first tick"
placed_tester_window "$tick_log" >/dev/null || fail "no tester window on the tick file, or it never reported where it is"
buttons=$(wait_newest "$tick_log" 'step buttons ' . 60) || fail "the step buttons' places were never reported"
read -r bar_x bar_y tick_x tick_y <<<"$(sed -E 's/step buttons bar ([0-9]+),([0-9]+) tick ([0-9]+),([0-9]+)/\1 \2 \3 \4/' <<<"$buttons")"
xdotool mousemove "$tick_x" "$tick_y" click 1
wait_newest "$tick_log" 'status bar ' '^status bar 2024\.01\.15 09:00:20 \| Bid 1\.10010  Ask 1\.10013 \| Spread 3 · average 2\.5 · widest 3 \| Tick 2 of 5$' 60 >/dev/null \
    || fail "one click on Tick did not play the second tick with its own quotes"
xdotool mousemove "$bar_x" "$bar_y" click 1
wait_newest "$tick_log" 'status bar ' '\| Bid 1\.09990  Ask 1\.09991 \| .* \| Tick 3 of 5$' 60 >/dev/null \
    || fail "Bar did not end the minute at its third tick"
played=$(grep -E '^status bar ' "$tick_log" | sed -E 's/.*Tick ([0-9]+) of 5$/\1/' | uniq | tr '\n' ' ')
[[ $played == "1 2 3 " ]] || fail "the ticks shown were $played, not 1, then 2 after the click, then 3"
echo "one click on Tick plays one real tick"
