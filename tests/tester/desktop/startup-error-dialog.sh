#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop: a tester started with data it cannot read shows why in a dialog, and
# exits non-zero once the dialog is closed; the message is on standard error as well.
#
#   startup-error-dialog.sh TESTER
#
# Runs inside with-desktop.sh.
set -euo pipefail
tester_bin=$1
work=$(mktemp -d)
pid=
cleanup() {
    local status=$?
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if ((status != 0)); then
        echo "--- tester standard error"; cat "$work/tester.err" 2>/dev/null || true
        if [[ -n ${KORVEL_DESKTOP_SHOT-} ]]; then import -window root "$KORVEL_DESKTOP_SHOT" || true; fi
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tester_bin" --data "$work" --id 4201 --panel-id 4202 >/dev/null 2>"$work/tester.err" &
pid=$!
dialog=
for _ in $(seq 1 200); do
    dialog=$(xdotool search --onlyvisible --name '^Korvel Tester cannot start$' 2>/dev/null | head -n1) && [[ -n $dialog ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the tester ended without a dialog"
    sleep 0.05
done
[[ -n $dialog ]] || fail "no dialog appeared"
grep -q 'this is a folder, not a data file' "$work/tester.err" || fail "standard error does not say why"
kill -0 "$pid" 2>/dev/null || fail "the tester did not wait for the dialog"
xdotool windowactivate --sync "$dialog" key Return
status=0
wait "$pid" || status=$?
pid=
((status == 1)) || fail "the tester exited $status after the dialog"
echo "dialog shown, exit status $status"
