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
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$work/tester.err")

"$tester_bin" --data "$work" "${private_ids[@]}" >/dev/null 2>"$work/tester.err" &
pid=$!
pids+=("$pid")
dialog=
for _ in $(seq 1 1200); do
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
pids=()
((status == 1)) || fail "the tester exited $status after the dialog"
echo "dialog shown, exit status $status"
