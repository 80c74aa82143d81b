#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CPU the tester's window uses while nothing happens, in percent of one core, from the
# process's user and system time over a span. Run it on a private desktop:
#
#   tests/desktop/isolated.sh tests/desktop/with-desktop.sh bench/tester/idle-cpu.sh TESTER [waiting|paused] [SECONDS]
#
# "waiting": the window waits for a panel that never comes. "paused": the replay plays
# without a panel, then Space pauses it. A figure, not a test.
set -euo pipefail
tester=$1
mode=${2:-waiting}
seconds=${3:-60}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
# The autosave and the settings stay in the work folder, never in the user's own.
export KORVEL_TESTER_AUTOSAVE=$work/autosave.json XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
args=()
[[ $mode == paused ]] && args+=(--no-wait)
"$tester" "${args[@]}" >"$work/log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Korvel Tester' 2>/dev/null | head -n1) || true
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "no tester window" >&2; cat "$work/log" >&2; exit 1; }
if [[ $mode == paused ]]; then
    xdotool windowactivate --sync "$window" key space
    for _ in $(seq 1 100); do
        grep -q '^replay paused' "$work/log" && break
        sleep 0.1
    done
    grep -q "^replay paused" "$work/log" || { echo "the replay did not pause" >&2; cat "$work/log" >&2; exit 1; }
fi
sleep 2 # the first paint and the settling of the layout are not idle time
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v m="$mode" \
    'BEGIN { printf "%s: %.2f %% of a core (%d ticks of 1/%d s in %d s)\n", m, t / hz / s * 100, t, hz, s }'
