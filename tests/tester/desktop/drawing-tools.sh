#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop: with real keys and mouse events, the trend line tool (T) draws a line
# by a drag on the tester's chart; a click on it selects it, a drag on it moves it, the
# saved session holds it where it was moved and brings it back, and Delete deletes it.
#
#   drawing-tools.sh TESTER
#
# Runs inside with-desktop.sh. The tester uses endpoint IDs of its own and needs no panel.
set -euo pipefail
tester_bin=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$tester_log" "$work/resumed.log")

export KORVEL_TESTER_AUTOSAVE=$work/autosave.json KORVEL_TESTER_NO_DIALOGS=1

# A session of the built-in data, paused 300 bars in.
save_start_session "$tester_bin" "$work/base.json"
python3 - "$work/base.json" "$work/session.json" <<'PY'
import json, sys
session = json.load(open(sys.argv[1]))
session["tick"] = 1200
# Edited by hand: a file of the version before, which carries no checksum.
del session["checksum"]
session["version"] = 1
json.dump(session, open(sys.argv[2], "w"))
PY

log=$tester_log
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/session.json" >"$log" 2>&1 &
pids+=($!)
tester=$(placed_tester_window "$log") || fail "no tester window, or it never reported where it is"
wait_newest "$log" 'resumed at' . 60 >/dev/null || fail "the session was not resumed"
plot=$(newest_at_rest "$log" 'chart plot ') || fail "the chart's place was never reported"
read -r px py pw ph <<<"$(sed -E 's/chart plot ([0-9]+),([0-9]+) ([0-9]+),([0-9]+)/\1 \2 \3 \4/' <<<"$plot")"

# T picks the trend line tool; a drag on the chart draws the line and puts the tool down.
xdotool windowactivate --sync "$tester" key t
wait_newest "$log" 'drawing tool ' 'trend$' 60 >/dev/null || fail "T did not pick the trend line tool"
drag $((px + pw / 4)) $((py + ph / 3)) $((px + pw / 2)) $((py + ph / 2))
wait_newest "$log" 'drawing tool ' '-$' 60 >/dev/null || fail "the tool stayed picked"
line=$(wait_newest "$log" 'drawing 0 ' '^drawing 0 trend [0-9]+,[0-9]+ [0-9]+,[0-9]+$' 60) \
    || fail "no trend line was drawn"
read -r x1 y1 x2 y2 <<<"$(sed -E 's/.* ([0-9]+),([0-9]+) ([0-9]+),([0-9]+)$/\1 \2 \3 \4/' <<<"$line")"
echo "drawn: $line"

# Escape lets go of the new line; a click on its middle selects it again.
xdotool key Escape
wait_newest "$log" 'drawings ' '^drawings 1 selected -$' 60 >/dev/null || fail "Escape did not let go of the line"
mx=$(((x1 + x2) / 2)) my=$(((y1 + y2) / 2))
xdotool mousemove "$mx" "$my" click 1
wait_newest "$log" 'drawings ' '^drawings 1 selected 0$' 60 >/dev/null || fail "a click on the line did not select it"

# Dragged by its body five candles (of 8 pixels) right and 30 pixels down: both ends move.
drag "$mx" "$my" $((mx + 40)) $((my + 30))
moved=$(wait_newest "$log" 'drawing 0 ' "^drawing 0 trend $((x1 + 40)),$((y1 + 30)) $((x2 + 40)),$((y2 + 30))$" 60) \
    || fail "the line did not move with the drag (now: $(grep -E '^drawing 0 ' "$log" | tail -n1))"
echo "moved: $moved"

# Saved with the session (Ctrl+S saves to the file it was resumed from).
xdotool windowactivate --sync "$tester" key ctrl+s
wait_newest "$log" 'session saved to' . 60 >/dev/null || fail "the session was not saved"
cp "$work/session.json" "$work/with-line.json"
python3 - "$work/with-line.json" <<'PY' || fail "the saved session does not hold the moved line"
import json, sys
drawings = json.load(open(sys.argv[1]))["drawings"]
assert len(drawings) == 1 and drawings[0]["kind"] == "trend", drawings
PY

# Delete deletes the selected line.
xdotool key Delete
wait_newest "$log" 'drawings ' '^drawings 0 selected -$' 60 >/dev/null || fail "Delete did not delete the line"
echo "deleted with the Delete key"
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
pids=()

# The saved session brings the line back where it was moved to.
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" --resume "$work/with-line.json" >"$work/resumed.log" 2>&1 &
pids+=($!)
# Measured from the plot's corner, the line lies where it was saved once the replay has
# come back to the saved tick.
relative() {
    local px py
    read -r px py <<<"$(sed -E 's/chart plot ([0-9]+),([0-9]+) .*/\1 \2/' <<<"$1")"
    sed -E 's/.* ([0-9]+),(-?[0-9]+) (-?[0-9]+),(-?[0-9]+)$/\1 \2 \3 \4/' <<<"$2" \
        | awk -v x="$px" -v y="$py" '{ print $1 - x, $2 - y, $3 - x, $4 - y }'
}
wanted=$(relative "$plot" "$moved")
resumed=
for _ in $(seq 1 1200); do
    plot2=$(grep -E '^chart plot ' "$work/resumed.log" | tail -n1) || true
    resumed=$(grep -E '^drawing 0 trend ' "$work/resumed.log" | tail -n1) || true
    [[ -n $plot2 && -n $resumed && $(relative "$plot2" "$resumed") == "$wanted" ]] && break
    resumed=
    sleep 0.05
done
[[ -n $resumed ]] || fail "the resumed session does not show the line where it was saved: $(tail -n 5 "$work/resumed.log")"
echo "resumed: $resumed"
