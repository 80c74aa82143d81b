#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a private X desktop: Xvfb on a free display with the openbox window
# manager, so windows get real focus, decorations, moves and input events.
#
#   with-desktop.sh [--size WxH] CMD [ARGS...]
#
# DISPLAY is set for CMD and QT_QPA_PLATFORM=xcb; the exit status is CMD's. The server
# and the window manager are stopped afterwards whatever CMD did.
set -euo pipefail

size=1280x800
if [[ ${1-} == --size ]]; then
    size=$2
    shift 2
fi
(($#)) || { echo "usage: with-desktop.sh [--size WxH] CMD [ARGS...]" >&2; exit 2; }

for tool in Xvfb openbox xdpyinfo xprop; do
    command -v "$tool" >/dev/null || { echo "with-desktop.sh: $tool is not installed" >&2; exit 2; }
done

workdir=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the given descriptor once it
# accepts connections, so parallel runs never race for a number. Servers that start at the
# same moment share one compiled keymap file, and one of them can fail to read it: a server
# that ends before it is ready is started again, after a pause of random length so that
# servers that failed together do not start together again; ten times at most. A busy
# machine may take many seconds to bring a server up: only readiness ends the wait early.
start_xvfb() {
    : >"$workdir/display"
    exec {display_fd}>"$workdir/display"
    Xvfb -displayfd "$display_fd" -screen 0 "${size}x24" -nolisten tcp -noreset \
        >"$workdir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec {display_fd}>&-
    for _ in $(seq 1 1200); do
        [[ -s $workdir/display ]] && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || { wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=; return 1; }
        sleep 0.05
    done
    return 0
}
for attempt in $(seq 1 10); do
    start_xvfb && break
    ((attempt < 10)) || { cat "$workdir/xvfb.log" >&2; exit 2; }
    echo "with-desktop.sh: Xvfb ended before it was ready (attempt $attempt), starting it again:" >&2
    tail -n 3 "$workdir/xvfb.log" >&2
    sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
done
[[ -s $workdir/display ]] || { echo "with-desktop.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$workdir/display")"

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 1 1200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || { cat "$workdir/openbox.log" >&2; exit 2; }
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || { echo "with-desktop.sh: openbox did not start" >&2; exit 2; }

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
