#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop, with real keys: a blind session's window shows no date. Resumed, it is
# still blind at its start; the title says blind, the status bar shows the day count,
# weekday and time; Jump to… (Ctrl+J) asks for a day and a time and plays to that bar; a day
# past the data is refused with the range in day counts; the journal never shows a date.
# View > Reveal dates…, confirmed, shows the real dates in the status bar. With
# KORVEL_DESKTOP_SHOTS set, pictures of the window, the Jump dialog and the Results tab are
# left there to look at.
#
#   blind-dates.sh TESTER LINK_TOOL
#
# Runs inside with-desktop.sh. The tester uses endpoint IDs of its own and needs no panel.
set -euo pipefail
tester_bin=$1
link_bin=$2
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$tester_log")

shot() {
    if [[ -n ${KORVEL_DESKTOP_SHOTS-} ]]; then
        mkdir -p "$KORVEL_DESKTOP_SHOTS"
        import -window root "$KORVEL_DESKTOP_SHOTS/blind-$1.png"
    fi
}

# Hourly bars from Monday 2024.01.01, 70 days.
python3 - "$work/EURUSD_H1.csv" <<'PY'
import datetime, sys
start = datetime.datetime(2024, 1, 1)
with open(sys.argv[1], "w") as out:
    out.write("Time\tOpen\tHigh\tLow\tClose\tVolume\n")
    for hour in range(70 * 24):
        t = start + datetime.timedelta(hours=hour)
        price = 1.08 + (hour % 50) * 0.0001
        out.write(f"{t:%Y-%m-%d %H:%M:%S}\t{price:.5f}\t{price + 0.0005:.5f}\t{price - 0.0005:.5f}\t{price + 0.0002:.5f}\t100\n")
PY

# A blind session saved headless, resumed in the window: paused, still blind, at the same start.
printf 'save %s\nquit\n' "$work/base.json" \
    | "$tester_bin" --headless --no-wait "${private_ids[@]}" --data "$work/EURUSD_H1.csv" --blind-seed 7 >>"$headless_log" 2>&1
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/base.json" >"$tester_log" 2>&1 &
pids+=($!)
wait_for_tester '^resumed at Day 1 [A-Z][a-z]{2} [0-9:]{8}: ' 60 >/dev/null || fail "the blind session was not resumed hidden"
tester=$(placed_tester_window "$tester_log" '^Korvel Tester – EURUSD \(blind\)$') \
    || fail "no tester window titled blind, or it never reported where it is"

# A trade for the Results tab: opened, a bar on, closed.
"$link_bin" send "${private_ids[1]}" 0 OP_Buy,0.10,0,0 || fail "the tester took no order"
wait_for_tester 'order #1 Buy' 60 >/dev/null || fail "the buy was not taken"
xdotool windowactivate --sync "$tester" key F6
"$link_bin" send "${private_ids[1]}" 0 Close_Order,1 || fail "the tester took no close"
wait_for_tester '#1 .*closed' 60 >/dev/null || fail "the buy was not closed"
wait_newest "$tester_log" 'status bar ' '^status bar Day [0-9]+ (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [0-9]{2}:[0-9]{2}:[0-9]{2} \|' 60 \
    >/dev/null || fail "the status bar does not show the day count, weekday and time"
plot=$(wait_newest "$tester_log" 'chart plot ' . 60) || fail "the chart's place was never reported"
read -r plot_x plot_y plot_right plot_bottom <<<"$(sed -E 's/chart plot ([0-9]+),([0-9]+) ([0-9]+),([0-9]+)/\1 \2 \3 \4/' <<<"$plot")"
xdotool mousemove $(((plot_x + plot_right) / 2)) $(((plot_y + plot_bottom) / 2)) # the crosshair's time
sleep 0.3 # only for the picture: nothing is judged by it
shot window

# Jump to day 20 at 10:00: the day field first, then the time of day.
window_gone '^Jump to$' || fail "the Jump dialog before stayed open"
xdotool windowactivate --sync "$tester" key ctrl+j
dialog=$(find_window '^Jump to$') || fail "Ctrl+J opened no Jump dialog"
shot jump
xdotool windowactivate --sync "$dialog" key ctrl+a
xdotool type --delay 20 20
xdotool key Tab
xdotool type --delay 20 1000
xdotool key Return
wait_for_tester '^jumped to the open of the bar of Day 20 (Mon|Tue|Wed|Thu|Fri|Sat|Sun) 10:00' 60 >/dev/null \
    || fail "the jump did not stop before day 20's 10:00 bar"

# A day past the data's end is refused with the range in day counts: the day field goes up
# to one day past the data (Page Up steps ten days).
window_gone '^Jump to$' || fail "the Jump dialog before stayed open"
xdotool windowactivate --sync "$tester" key ctrl+j
dialog=$(find_window '^Jump to$') || fail "Ctrl+J opened no Jump dialog"
xdotool windowactivate --sync "$dialog" key Page_Up Page_Up Page_Up Page_Up Page_Up Page_Up Page_Up Page_Up Return
wait_for_tester '^Jump refused: Day [0-9]+ [A-Z][a-z]{2} [0-9:]{5} is outside the data: the data runs from Day -[0-9]+ [A-Z][a-z]{2} [0-9:]{5} to Day [0-9]+ ' 60 \
    >/dev/null || fail "a day past the data was not refused with the range in day counts"
box=$(find_window '^Jump refused$') || fail "the refusal was not shown in a message box"
xdotool windowactivate --sync "$box" key Return
dialog=$(find_window '^Jump to$') || fail "the dialog closed on a refused day"
xdotool windowactivate --sync "$dialog" key Escape

results=$(wait_newest "$tester_log" 'results tab ' . 60) || fail "the Results tab's place was never reported"
read -r tab_x tab_y <<<"$(sed -E 's/results tab ([0-9]+),([0-9]+).*/\1 \2/' <<<"$results")"
xdotool mousemove "$tab_x" "$tab_y" click 1
sleep 0.3 # only for the picture
shot results

# Nothing the window wrote showed a date.
if grep -E '20[0-9]{2}\.[0-9]{2}\.[0-9]{2}' "$tester_log"; then fail "a date showed while blind"; fi

# View > Reveal dates…, confirmed: the real dates come back.
xdotool windowactivate --sync "$tester" key alt+v
xdotool key r
confirm=$(find_window '^Reveal dates$') || fail "Reveal dates asked nothing"
xdotool windowactivate --sync "$confirm" key Return
wait_for_tester '^dates revealed: the session started at 2024\.' 60 >/dev/null || fail "the dates were not revealed"
wait_newest "$tester_log" 'status bar ' '^status bar 2024\.[0-9]{2}\.[0-9]{2} [0-9:]{8} \|' 60 >/dev/null \
    || fail "the status bar does not show the real date after the reveal"
shot revealed
echo "a blind session's window shows no date until revealed"
