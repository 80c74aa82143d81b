#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop: after a tester was killed (kill -9), a plain start of the tester
# window offers to resume the unfinished session in a dialog; Enter (Resume) brings back
# its commands (the TP line is on the chart again). Standard error says where the old session is kept.
#
#   resume-offer.sh TESTER
#
# Runs inside with-desktop.sh.
set -euo pipefail
tester_bin=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$work/first.log" "$tester_log" "$work/second.err" "$work/autosave.journal")

# A headless session with one line move, killed the moment its journal line is there.
mkfifo "$work/input"
"$tester_bin" --headless --no-wait "${private_ids[@]}" <"$work/input" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
exec {input}>"$work/input"
for _ in $(seq 1 1200); do grep -q '^Replay started' "$work/first.log" && break; sleep 0.05; done
echo "tp 1.09500" >&$input
for _ in $(seq 1 1200); do grep -qE '^L [0-9]+ TP,1\.09500 [0-9a-f]{8}$' "$work/autosave.journal" 2>/dev/null && break; sleep 0.05; done
grep -qE '^L [0-9]+ TP,1\.09500 [0-9a-f]{8}$' "$work/autosave.journal" || fail "the line move's journal line did not appear"
kill -9 "$first"
wait "$first" 2>/dev/null || true
exec {input}>&-

# A plain start with a window: the offer, answered with Enter.
KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" >"$tester_log" 2>"$work/second.err" &
pids+=($!)
dialog=$(find_window '^Unfinished session$') || fail "no offer to resume"
grep -q 'kept as .*autosave-20.*\.json' "$work/second.err" || fail "standard error does not say where it is kept"
if [[ -n ${KORVEL_DESKTOP_SHOT-} ]]; then import -window root "$KORVEL_DESKTOP_SHOT"; fi
xdotool windowactivate --sync "$dialog" key Return
wait_for_tester '1 commands replayed' 60 >/dev/null || fail "Resume did not bring the session back"
wait_for_tester 'chart lines TP [0-9]+,[0-9]+' 60 >/dev/null || fail "the TP line did not come back on the chart"
echo "offered and resumed"
