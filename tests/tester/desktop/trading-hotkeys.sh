#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a real desktop, with real keys: Space trades nothing by default, Shift+B buys and
# Shift+C closes all; the Keys dialog (Trade > Keys…, by the keyboard alone) gives the buy
# the key F9 and asks for a confirmation of each order, which the settings keep; F9 then
# asks first, and No sends nothing: the old key and the No come before a buy answered Yes,
# which must be the next order.
#
#   trading-hotkeys.sh TESTER
#
# Runs inside with-desktop.sh. The tester uses endpoint IDs of its own and needs no panel;
# its settings are in the work folder. With KORVEL_HOTKEYS_SHOTS=DIR, pictures of the Keys
# dialog and of the confirmation are left there.
set -euo pipefail
tester_bin=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
logs+=("$tester_log")
export KORVEL_TESTER_NO_DIALOGS=1

shot() {
    if [[ -n ${KORVEL_HOTKEYS_SHOTS-} ]]; then import -window root "$KORVEL_HOTKEYS_SHOTS/$1.png"; fi
}

# The lines the tester printed since line $1 of its log, matching the pattern $2.
since() {
    tail -n +"$(($1 + 1))" "$tester_log" | grep -E -- "$2" || true
}
lines_now() {
    wc -l <"$tester_log"
}

KORVEL_TESTER_REPORT_LINES=1 "$tester_bin" --no-wait "${private_ids[@]}" >"$tester_log" 2>&1 &
pid=$!
pids+=("$pid")
tester=$(placed_tester_window "$tester_log") || fail "no tester window, or it never reported where it is"
wait_for_tester '^Replay started' 60 >/dev/null || fail "the replay did not start"
xdotool windowactivate --sync "$tester" || true
# A click on the chart puts the keyboard there, as a trader's would.
read -r plot_x plot_y plot_w plot_h <<<"$(wait_for_tester '^chart plot ' 60 | sed -E 's/^chart plot ([0-9]+),([0-9]+) ([0-9]+),([0-9]+)$/\1 \2 \3 \4/')"
[[ -n $plot_h ]] || fail "the chart's place was not reported"
xdotool mousemove $((plot_x + plot_w / 2)) $((plot_y + plot_h / 2)) click 1

# Space pauses the replay, and trades nothing: the buy's key that follows is the first trade.
start=$(lines_now)
xdotool key space
xdotool key shift+b
wait_for_tester ' order #1 Buy 0\.01 ' 60 >/dev/null || fail "Shift+B did not buy"
mapfile -t went < <(since "$start" '^hotkey | order #')
[[ ${went[0]} == 'hotkey buy: sent OP_Buy,0.01,0.00000,0.00000' && ${went[1]} == *'  order #1 Buy 0.01 '* ]] \
    || fail "something went out before the buy: $(printf '%s | ' "${went[@]}")"
[[ -n $(since "$start" '  replay paused$') ]] || fail "Space did not pause the replay"
echo "Space traded nothing; Shift+B bought"

# Once the window shows the order (its lines are reported), Shift+C closes it.
wait_for_tester '^order 1 TP' 60 >/dev/null || fail "the window never showed the buy"
xdotool key shift+c
wait_for_tester ' group close: 1 orders to close' 60 >/dev/null || fail "Shift+C did not close all"
wait_for_tester ' order #1 closed' 60 >/dev/null || fail "the buy was not closed"
echo "Shift+C closed all"

# Trade > Keys…: the buy's row is the first; Alt+K goes to the key field, F9 is recorded,
# Esc leaves the field, Alt+O ticks the confirmation, Enter is OK.
before=$(shown_windows)
xdotool key alt+t
wait_more_windows "$before" || fail "Alt+T opened no Trade menu"
xdotool key k
keys=$(find_window '^Keys$') || fail "Trade > Keys… did not open the Keys dialog"
xdotool windowactivate --sync "$keys" || true
xdotool key alt+k
sleep 0.2
xdotool key F9
sleep 0.2
xdotool key Escape alt+o
sleep 0.3
shot keys
xdotool key Return
for _ in $(seq 1 300); do
    xdotool search --onlyvisible --name '^Keys$' >/dev/null 2>&1 || break
    sleep 0.1
done
settings=$XDG_CONFIG_HOME/korvel/korvel-tester.ini
for _ in $(seq 1 300); do [[ -s $settings ]] && break; sleep 0.1; done
grep -qx 'buy=F9' "$settings" || fail "the settings lack the buy's new key: $(cat "$settings" 2>/dev/null)"
grep -qx 'confirmOrders=true' "$settings" || fail "the settings lack the confirmation: $(cat "$settings")"
echo "the Keys dialog set F9 and the confirmation; the settings keep them"

# The old key does nothing now; F9 asks, and No sends nothing.
xdotool windowactivate --sync "$tester" || true
start=$(lines_now)
xdotool key shift+b
xdotool key F9
confirm=$(find_window '^Confirm order') || fail "F9 showed no confirmation"
shot confirm
xdotool windowactivate --sync "$confirm" || true
xdotool key n
wait_for_tester '^hotkey buy: not sent' 60 >/dev/null || fail "the No was not taken"
# The marker: F9 again, answered Yes, is the next order, #2.
xdotool windowactivate --sync "$tester" || true
xdotool key F9
confirm=$(find_window '^Confirm order') || fail "the second F9 showed no confirmation"
xdotool windowactivate --sync "$confirm" || true
xdotool key y
wait_for_tester ' order #2 Buy 0\.01 ' 60 >/dev/null || fail "F9 answered Yes did not buy"
mapfile -t went < <(since "$start" '^hotkey | order #')
[[ ${#went[@]} == 3 && ${went[0]} == 'hotkey buy: not sent' && ${went[1]} == 'hotkey buy: sent OP_Buy,0.01,0.00000,0.00000' \
    && ${went[2]} == *'  order #2 Buy 0.01 '* ]] || fail "more went out than the buy answered Yes: $(printf '%s | ' "${went[@]}")"
still_running "$pid" "the tester"
echo "F9 asked first; No sent nothing, Yes bought"
