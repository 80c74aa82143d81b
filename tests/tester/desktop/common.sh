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
pids=()
logs=()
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

# Waits up to 10 seconds for a visible window whose name matches $1; prints its id.
find_window() {
    local id
    for _ in $(seq 1 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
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
    printf 'save %s\nquit\n' "$2" | "$1" --headless --no-wait "${private_ids[@]}" >/dev/null
}
