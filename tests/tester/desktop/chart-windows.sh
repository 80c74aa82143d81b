#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop, with real keys and mouse events: View > New chart > H4 opens a second
# chart window; its newest candle is still forming from the replay (F6 in it steps a bar);
# its own Indicators menu, by the keyboard, adds an SMA 50 to it alone; a drawing made in
# either chart shows in the other; the crosshair's time shows across; the window's
# timeframe, place and indicator are saved with the session and come back on resume;
# closing it (Alt+F4) leaves the tester running.
#
#   chart-windows.sh TESTER
#
# Runs inside with-desktop.sh. The tester uses endpoint IDs of its own and needs no panel.
set -euo pipefail
tester_bin=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$tester_log" "$work/resumed.log")
# Screenshots of its moments go to KORVEL_DESKTOP_SHOTS, if set.
shots=${KORVEL_DESKTOP_SHOTS-}
[[ -z $shots ]] || mkdir -p "$shots"

export KORVEL_TESTER_AUTOSAVE=$work/autosave.json KORVEL_TESTER_NO_DIALOGS=1

# A session of the built-in data, paused 300 bars in.
save_start_session "$tester_bin" "$work/base.json"
python3 - "$work/base.json" "$work/session.json" <<'PY'
import json, sys
session = json.load(open(sys.argv[1]))
session["tick"] = 1202
del session["checksum"]  # edited by hand: a file of the version before, without one
session["version"] = 1
json.dump(session, open(sys.argv[2], "w"))
PY

log=$tester_log
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/session.json" >"$log" 2>&1 &
pids+=($!)
tester=$(placed_tester_window "$log") || fail "no tester window, or it never reported where it is"
wait_newest "$log" 'resumed at' . 60 >/dev/null || fail "the session was not resumed"
wait_newest "$log" 'chart windows ' '^chart windows 0$' 60 >/dev/null || fail "a chart window was open at the start"

# View > New chart > H4 by the keyboard: the submenu's entries run M1, M5, M15, M30, H1, H4.
# The keys go to the menu once it is mapped: one more visible window of the tester's.
open_h4() {
    local before
    before=$(shown_windows)
    xdotool windowactivate --sync "$tester" key alt+v
    wait_more_windows "$before" || fail "Alt+V opened no menu"
    xdotool key Right Down Down Down Down Down Return
}
open_h4
chart=$(find_window '^EURUSD, H4') || fail "no H4 chart window opened"
wait_placed "$log" 'chart window 0 H4 at ' "$chart" || fail "the H4 window never reported where it is"
place=$(newest_at_rest "$log" 'chart window 0 H4 at ') || fail "the H4 window was never reported"
echo "opened: $place"
[[ -n $shots ]] && import -window root "$shots/chart-windows-opened.png"

# Its newest candle is forming: it began before the replay's time and closes at the bid.
tick_now() { wait_newest "$log" 'status bar ' 'Tick' 60 | sed -E 's/.*Tick ([0-9]+) of.*/\1/'; }
bid_now() { wait_newest "$log" 'status bar ' 'Bid' 60 | sed -E 's/.*Bid ([0-9.]+) .*/\1/'; }
newest_now() { wait_newest "$log" 'chart window 0 newest ' '[0-9]' 60 | sed -E 's/^chart window 0 newest //'; }
read -r time1 _ _ _ close1 <<<"$(newest_now)"
[[ $close1 == "$(bid_now)" ]] || fail "the H4 candle does not close at the bid: $close1, bid $(bid_now)"
# F6 in the chart window steps one bar: the same H4 candle, closing at the new bid.
tick_before=$(tick_now)
xdotool windowactivate --sync "$chart" key F6
wait_newest "$log" 'status bar ' "Tick [0-9]+ of" 60 >/dev/null
for _ in $(seq 1 1200); do [[ $(tick_now) != "$tick_before" ]] && break; sleep 0.05; done
[[ $(tick_now) != "$tick_before" ]] || fail "F6 in the chart window did not step a bar"
for _ in $(seq 1 600); do
    read -r time2 _ _ _ close2 <<<"$(newest_now)"
    [[ $close2 == "$(bid_now)" ]] && break
    sleep 0.05
done
[[ $time2 == "$time1" && $close2 == "$(bid_now)" ]] \
    || fail "after a bar the H4 candle is not the same one closing at the bid: $time1 $close1 -> $time2 $close2"
echo "forming: $time1 closes $close1, then $close2"

# Alt+I in the chart window opens its Indicators menu; Return picks its first entry, the
# moving average, whose dialog takes the period typed: the H4 chart draws an SMA 50, the
# main chart none.
xdotool windowactivate --sync "$chart"
before=$(shown_windows)
xdotool key alt+i
for _ in $(seq 1 100); do (($(shown_windows) > before)) && break; sleep 0.05; done
(($(shown_windows) > before)) || fail "Alt+I opened no menu in the chart window"
xdotool key Return
dialog=$(find_window '^Moving average \(SMA\)') || fail "the moving average's dialog did not open"
xdotool windowactivate --sync "$dialog" key ctrl+a type 50
xdotool key Return
wait_newest "$log" 'chart window 0 indicators ' '^chart window 0 indicators SMA 50$' 60 >/dev/null \
    || fail "the chart window does not draw the SMA 50: $(grep -E '^chart window 0 indicators ' "$log" | tail -n1)"
echo "indicator added by the keyboard in the chart window"

# H in the chart window picks the horizontal line; a click places it; the main chart shows it.
read -r cx cy cw ch <<<"$(sed -E 's/.* plot ([0-9]+),([0-9]+) ([0-9]+),([0-9]+)$/\1 \2 \3 \4/' <<<"$place")"
xdotool windowactivate --sync "$chart" key h
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 3)) click 1
wait_newest "$log" 'drawings ' '^drawings 1 ' 60 >/dev/null || fail "the line drawn on H4 is not on the main chart"
# T on the main chart and a drag draws a trend line; the H4 window shows both.
plot=$(newest_at_rest "$log" 'chart plot ') || fail "the chart's place was never reported"
read -r px py pw ph <<<"$(sed -E 's/chart plot ([0-9]+),([0-9]+) ([0-9]+),([0-9]+)/\1 \2 \3 \4/' <<<"$plot")"
xdotool windowactivate --sync "$tester" key t
drag $((px + pw / 2)) $((py + ph / 3)) $((px + pw * 3 / 4)) $((py + ph / 2))
wait_newest "$log" 'chart window 0 drawings ' '^chart window 0 drawings 2$' 60 >/dev/null \
    || fail "the trend line drawn on the main chart is not on H4"
echo "drawings shared both ways"

# The crosshair over the H4 chart's newest candle (it follows the newest with four and a
# half candles of 8 pixels to the right) shows its time on the main chart, and back.
xdotool windowactivate --sync "$chart" mousemove $((cx + cw - 36)) $((cy + ch / 2))
wait_newest "$log" 'chart crosshair ' "^chart crosshair $time1\$" 60 >/dev/null \
    || fail "the H4 crosshair's time is not on the main chart: $(grep -E '^chart crosshair ' "$log" | tail -n1)"
xdotool mousemove $((px + pw / 3)) $((py + ph / 2))
wait_newest "$log" 'chart window 0 crosshair ' '^chart window 0 crosshair [0-9]+$' 60 >/dev/null \
    || fail "no crosshair time on the H4 chart"
[[ -n $shots ]] && import -window root "$shots/chart-windows-shared.png"

# Moved, then saved with the session (Ctrl+S saves to the file it was resumed from, with
# the windows' places as they are).
opened_at=$(sed -E 's/ size .*//' <<<"$place")
xdotool windowmove --sync "$chart" 420 260
moved=
for _ in $(seq 1 600); do
    moved=$(grep -E '^chart window 0 H4 ' "$log" | tail -n1)
    [[ $(sed -E 's/ size .*//' <<<"$moved") != "$opened_at" ]] && break
    moved=
    sleep 0.05
done
[[ -n $moved ]] || fail "the H4 window did not move"
xdotool windowactivate --sync "$tester" key ctrl+s
wait_newest "$log" 'session saved to' . 60 >/dev/null || fail "the session was not saved"
python3 - "$work/session.json" "$moved" <<'PY' || fail "the saved session does not hold the H4 window where it is, with its SMA"
import json, re, sys
charts = json.load(open(sys.argv[1]))["charts"]
x, y, w, h = map(int, re.search(r" at (-?\d+),(-?\d+) size (\d+),(\d+)", sys.argv[2]).groups())
sma = {"kind": "sma", "period": 50, "deviations": 2}
assert charts == [{"timeframe": 14400, "x": x, "y": y, "width": w, "height": h, "indicators": [sma]}], (charts, sys.argv[2])
assert json.load(open(sys.argv[1]))["indicators"] == [], "the main chart has none"
PY
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
pids=()
# The X server takes the windows of a program that ended away in its own time: until then a
# search for the tester's window could find the old one.
window_gone '^Korvel Tester' || fail "the first tester's window stayed"

# Resumed: the H4 window comes back at its place, with both drawings and its SMA.
log=$work/resumed.log
tester_log=$log
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/session.json" >"$log" 2>&1 &
pids+=($!)
tester=$(placed_tester_window "$log") || fail "no tester window on resume, or it never reported where it is"
chart=$(find_window '^EURUSD, H4') || fail "the H4 chart window did not come back"
wanted=$(sed -E 's/ plot .*//' <<<"$moved")
wait_newest "$log" 'chart window 0 H4 ' "^$wanted " 60 >/dev/null \
    || fail "the H4 window came back elsewhere: $(grep -E '^chart window 0 H4 ' "$log" | tail -n1), wanted $wanted"
wait_newest "$log" 'chart window 0 drawings ' '^chart window 0 drawings 2$' 60 >/dev/null || fail "the drawings did not come back"
wait_newest "$log" 'chart window 0 indicators ' '^chart window 0 indicators SMA 50$' 60 >/dev/null \
    || fail "the chart window's SMA 50 did not come back"
echo "resumed: $wanted"
[[ -n $shots ]] && import -window root "$shots/chart-windows-resumed.png"

# Alt+F4 closes the chart window alone: the tester goes on, and the session forgets it.
xdotool windowactivate --sync "$chart" key alt+F4
wait_newest "$log" 'chart windows ' '^chart windows 0$' 60 >/dev/null || fail "the chart window did not close"
still_running "${pids[0]}" "the tester"
tick_before=$(tick_now)
xdotool windowactivate --sync "$tester" key F6
for _ in $(seq 1 1200); do [[ $(tick_now) != "$tick_before" ]] && break; sleep 0.05; done
[[ $(tick_now) != "$tick_before" ]] || fail "the replay did not go on after the chart window closed"
echo "closed the chart window; the tester went on"

# Closing the tester window with a chart window open ends the tester, chart window and all.
open_h4
find_window '^EURUSD, H4' >/dev/null || fail "no H4 chart window opened again"
xdotool windowactivate --sync "$tester" key alt+F4
for _ in $(seq 1 1200); do
    [[ $(ps -o stat= -p "${pids[0]}" 2>/dev/null) == Z* || -z $(ps -o stat= -p "${pids[0]}" 2>/dev/null) ]] && break
    sleep 0.05
done
state=$(ps -o stat= -p "${pids[0]}" 2>/dev/null) || true
[[ -z $state || $state == Z* ]] || fail "the tester still runs after its window was closed"
echo "closing the tester window ended it"
