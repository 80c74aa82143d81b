#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the headless process tests share, sourced after `set -euo pipefail`: a work folder
# removed at the end, the processes they start (`pids`) ended whatever happened, their logs
# (*.log, *.err, *.journal in the work folder) printed when the test failed, `fail`, and a
# bounded wait for a line in a file.
work=$(mktemp -d)
pids=()
cleanup() {
    local status=$?
    # A stopped process (SIGSTOP) is woken first, so that it can take its signal.
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill -9 "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if ((status != 0)); then
        shopt -s nullglob
        for log in "$work"/*.log "$work"/*.err "$work"/*.journal; do echo "--- $log"; cat "$log"; done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $3 seconds for a line matching the pattern in a file.
wait_for() {
    local file=$1 pattern=$2 seconds=$3
    for _ in $(seq 1 $((seconds * 50))); do
        grep -qE -- "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.02
    done
    return 1
}
