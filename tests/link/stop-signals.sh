#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGTERM, SIGINT and SIGHUP end the panel, the tester (window and headless) and
# "korvel-link listen" through their normal stop: each exits by itself, and its socket
# file and rendezvous file are gone, so nothing is left that a peer could take for it.
#
#   stop-signals.sh PANEL TESTER KORVEL_LINK
#
# Runs inside isolated.sh (a runtime folder and network of its own) and with-desktop.sh
# (the panel and the tester window need a display).
set -euo pipefail
panel_bin=$1
tester_bin=$2
link_bin=$3

work=$(mktemp -d)
# The tester's autosave and journal stay in the work folder, never in the user's own.
export XDG_DATA_HOME=$work/data
export KORVEL_TESTER_AUTOSAVE=$work/autosave.json
# And the tester's settings (its trading keys).
export XDG_CONFIG_HOME=$work/config
folder=$XDG_RUNTIME_DIR/korvel-link
program=
cleanup() {
    local status=$?
    [[ -n $program ]] && kill -9 "$program" 2>/dev/null || true
    wait 2>/dev/null || true
    if ((status != 0)); then
        echo "--- program output"
        cat "$work/out.log" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $2 seconds for every file named after $1 (a path without suffix) to exist.
wait_for_files() {
    local base=$1 seconds=$2
    for _ in $(seq 1 $((seconds * 20))); do
        [[ -S $base.sock && -f $base ]] && return 0
        sleep 0.05
    done
    return 1
}

# Waits up to $1 seconds for the program to end; its exit status goes to $status.
status=
wait_for_exit() {
    local seconds=$1
    for _ in $(seq 1 $((seconds * 20))); do
        if ! kill -0 "$program" 2>/dev/null; then
            status=0
            wait "$program" || status=$?
            program=
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# check SIGNAL NAME ID COMMAND...: starts the program (its endpoint is ID), sends it the
# signal and checks that it ends by itself and leaves no link file.
check() {
    local signal=$1 name=$2 id=$3
    shift 3
    "$@" </dev/null >"$work/out.log" 2>&1 &
    program=$!
    wait_for_files "$folder/$id" 20 || fail "$name: its link files did not appear"
    "$link_bin" ping "$id" || fail "$name: not running before SIG$signal"
    kill -s "$signal" "$program"
    wait_for_exit 20 || fail "$name did not end within 20 s of SIG$signal"
    # A program ended by the signal itself would show 128 + its number.
    ((status < 128)) || fail "$name was killed by SIG$signal (status $status), not stopped"
    [[ ! -e $folder/$id.sock ]] || fail "$name left its socket file after SIG$signal"
    [[ ! -e $folder/$id ]] || fail "$name left its rendezvous file after SIG$signal"
    echo "$name: SIG$signal ends it (status $status) and removes its files"
}

for signal in TERM INT HUP; do
    check "$signal" "korvel-link listen" 4301 "$link_bin" listen 4301
    check "$signal" "the headless tester" 4302 "$tester_bin" --headless --no-wait --id 4302 --panel-id 4309
    check "$signal" "the tester window" 4303 "$tester_bin" --no-wait --id 4303 --panel-id 4309
    check "$signal" "the panel" 200 "$panel_bin"
done
