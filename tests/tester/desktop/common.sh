# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tester's desktop scripts: a private work folder, the programs a script
# starts (stopped when it ends), what to show when it fails, and bounded waits for the
# tester's log lines and for windows.
#
# A script adds the pids it starts to `pids` and the logs to show on failure to `logs`.

work=$(mktemp -d)
# The tester's autosave and journal stay in the work folder, never in the user's own.
export KORVEL_TESTER_AUTOSAVE=$work/autosave.json
# Its settings (the trading keys) too: korvel/korvel-tester.ini under this folder.
export XDG_CONFIG_HOME=$work/config
pids=()
# What the headless runs that save sessions print: shown on failure with the rest.
headless_log=$work/headless.log
logs=("$headless_log")
tester_log=$work/tester.log

cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if ((status != 0)); then
        for log in "${logs[@]}"; do
            echo "--- $(basename "$log")"
            tail -n 100 "$log" 2>/dev/null || true
        done
        if [[ -n ${KORVEL_DESKTOP_SHOT-} ]]; then import -window root "$KORVEL_DESKTOP_SHOT" || true; fi
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Fails unless the program of pid $1 (called $2) still runs: one that ended during the test
# (a crash) fails it, with the logs. A child that has ended is a zombie until it is waited for.
still_running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || fail "$2 ended during the test"
    [[ $state != Z* ]] || fail "$2 ended during the test"
}

# Waits up to $2 seconds for a line matching the pattern $1 in the tester's log; prints the
# newest such line.
wait_for_tester() {
    local pattern=$1 seconds=$2
    for _ in $(seq 1 $((seconds * 20))); do
        if grep -E -- "$pattern" "$tester_log" | tail -n1 | grep .; then return 0; fi
        sleep 0.05
    done
    return 1
}

# Waits up to $4 seconds until the newest line of the log $1 that starts with the prefix $2
# matches the pattern $3; prints it. The tester reprints its chart report on every change,
# so only the newest line tells how things stand.
wait_newest() {
    local log=$1 prefix=$2 pattern=$3 seconds=$4 line
    for _ in $(seq 1 $((seconds * 20))); do
        line=$(grep -E -- "^$prefix" "$log" | tail -n1) || true
        if [[ -n $line ]] && grep -Eq -- "$pattern" <<<"$line"; then
            echo "$line"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# Waits up to 60 seconds for a visible window whose name matches $1; prints its id. On a
# slow machine a window can take many seconds to map; only the window ends the wait early.
find_window() {
    local id
    for _ in $(seq 1 600); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Prints where the X server has the window $1 on the screen: "X,Y", the top left of its inside.
window_place() {
    xwininfo -id "$1" 2>/dev/null \
        | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
               END { if (x != "" && y != "") print x "," y }'
}

# Waits up to 60 seconds until the newest line of the log $1 that starts with the prefix $2
# goes on with the place "X,Y" where the X server has the window $3 (then a space, or the
# line's end). The tester reports screen places from where it believes its windows are: the
# reports printed before the window manager placed a window, or before the program heard
# where, name places where the window is not, and a click sent there misses. The window's
# own place is the last line of each report, so once it is right every place above it is.
wait_placed() {
    local log=$1 prefix=$2 window=$3 place line
    for _ in $(seq 1 1200); do
        place=$(window_place "$window")
        line=$(grep -E -- "^$prefix" "$log" | tail -n1) || true
        if [[ -n $place && ($line == "$prefix$place" || $line == "$prefix$place "*) ]]; then return 0; fi
        sleep 0.05
    done
    return 1
}

# Waits for the tester window that writes the log $1 (its name matching $2, by default any
# tester window's) to be shown and its reports to name where it is; prints its id.
placed_tester_window() {
    local id
    id=$(find_window "${2:-^Korvel Tester}") || return 1
    wait_placed "$1" 'tester window at ' "$id" || return 1
    echo "$id"
}

# Drags with the left button held, in six steps, from $1,$2 to $3,$4.
drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    for step in 1 2 3 4 5 6; do
        xdotool mousemove $(($1 + ($3 - $1) * step / 6)) $(($2 + ($4 - $2) * step / 6))
        sleep 0.03
    done
    xdotool mouseup 1
}

# Endpoint IDs of this run's own, for a tester that needs no panel.
private_ids=(--id $((40000 + RANDOM % 10000)) --panel-id $((50000 + RANDOM % 10000)))

# Saves a session of the built-in data, at its start, to $2 with the tester $1.
save_start_session() {
    printf 'save %s\nquit\n' "$2" | "$1" --headless --no-wait "${private_ids[@]}" >>"$headless_log" 2>&1 \
        || fail "the headless tester did not save a session to $2"
}

# Starts the tester $1 on a session of the built-in data with one buy and its TP and SL,
# 76 bars in (a file edited by hand: of the version before, which carries no checksum), and
# sets $tester to its window.
resume_one_buy() {
    save_start_session "$1" "$work/base.json"
    python3 - "$work/base.json" "$work/session.json" <<'PY'
import json, sys
session = json.load(open(sys.argv[1]))
session["tick"] = 304
session["commands"] = [{"tick": 300, "panel": "OP_Buy,0.50,1.08750,1.08500"}]
del session["checksum"]
session["version"] = 1
json.dump(session, open(sys.argv[2], "w"))
PY
    KORVEL_TESTER_REPORT_LINES=1 "$1" --no-wait "${private_ids[@]}" --resume "$work/session.json" >"$tester_log" 2>&1 &
    pids+=($!)
    wait_for_tester '^resumed at' 60 >/dev/null || fail "the session was not resumed"
    tester=$(placed_tester_window "$tester_log") || fail "no tester window, or it never reported where it is"
}

# Prints the newest place report of the order's lines that matches the pattern $1, once it
# stays the same for half a second. The price scale follows the candles: when the lines are
# not in sight, the price axis is dragged down to show more prices until they are.
order_lines_in_sight() {
    local pattern=$1 line now same=0
    line=$(wait_for_tester "$pattern" 3) || {
        eval "$(xdotool getwindowgeometry --shell "$tester")"
        local axis_x=$((X + WIDTH - 30)) axis_y=$((Y + HEIGHT / 3))
        xdotool mousemove "$axis_x" "$axis_y" mousedown 1
        for step in 1 2 3 4 5 6 7 8 9 10 11 12; do xdotool mousemove "$axis_x" $((axis_y + step * 25)); sleep 0.05; done
        xdotool mouseup 1
        line=$(wait_for_tester "$pattern" 60) || fail "the order's lines never came into sight"
    }
    for _ in $(seq 1 600); do
        now=$(grep -E "$pattern" "$tester_log" | tail -n1)
        if [[ $now == "$line" ]]; then ((++same)); else same=0; line=$now; fi
        ((same >= 10)) && break
        sleep 0.05
    done
    echo "$line"
}

# Prints the panel's controls as panel_controls.py finds them in a picture of the window $1,
# once two pictures in a row agree: a picture taken while the panel still repaints (its
# first paint, a hover colour going away) can show the buttons elsewhere or not at all.
panel_controls_at_rest() {
    local here now last=
    here=$(dirname "${BASH_SOURCE[0]}")
    for _ in $(seq 1 300); do
        now=$(python3 "$here/panel_controls.py" "$1" 2>/dev/null) || now=
        if [[ -n $now && $now == "$last" ]]; then
            echo "$now"
            return 0
        fi
        last=$now
        sleep 0.1
    done
    python3 "$here/panel_controls.py" "$1"
}

# How many windows of the tester's are shown; a menu that opens is one more.
shown_windows() { xdotool search --onlyvisible --class korvel-tester 2>/dev/null | wc -l; }

# Waits up to 60 seconds until more than $1 windows of the tester's are shown: keys sent to a
# menu before it is mapped go to the window beneath it.
wait_more_windows() {
    for _ in $(seq 1 600); do
        (($(shown_windows) > $1)) && return 0
        sleep 0.1
    done
    return 1
}

# Prints the newest line of the log $1 that starts with the prefix $2 once it has stayed the
# same for half a second (up to 60 seconds). A window's place is reported again whenever the
# window manager places or resizes it after it was mapped; input sent to an earlier place
# misses.
newest_at_rest() {
    local log=$1 prefix=$2 line='' now same=0
    for _ in $(seq 1 1200); do
        now=$(grep -E -- "^$prefix" "$log" | tail -n1) || true
        if [[ -n $now && $now == "$line" ]]; then ((++same)); else same=0; line=$now; fi
        if ((same >= 10)); then
            echo "$line"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# Waits up to 60 seconds until no visible window's name matches $1. A dialog that has just
# been closed can stay mapped for a moment: a search for the next one of that name would
# find it, and the keys meant for the new one would go to it.
window_gone() {
    for _ in $(seq 1 600); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
