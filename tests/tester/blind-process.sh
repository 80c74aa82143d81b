#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A blind session of the headless tester with a stand-in panel on the link: the start lies
# at least 30 days into the data; the journal, the status and the refusals show day counts,
# never a date; the panel is told made-up dates of the week of 1971.01.04 in messages of the
# usual format; the session keeps the seed and resumes at the same start, still hidden; the
# HTML report shows the real dates; "reveal yes" shows them everywhere, the panel's too.
# Data shorter than 30 days is refused with its length.
#
#   blind-process.sh TESTER LINK_TOOL
set -euo pipefail
tester=$1
link=$2
# shellcheck source=process-common.sh
source "$(dirname "$0")/process-common.sh"
export KORVEL_TESTER_AUTOSAVE=$work/autosave.json XDG_DATA_HOME=$work
tester_id=$((40000 + RANDOM % 10000))
panel_id=$((50000 + RANDOM % 10000))
ids=(--id "$tester_id" --panel-id "$panel_id")

# Hourly bars from Monday 2024.01.01: 70 days, and 20 for the refusal.
bars() {
    python3 - "$1" "$2" <<'PY'
import datetime, sys
start = datetime.datetime(2024, 1, 1)
with open(sys.argv[1], "w") as out:
    out.write("Time\tOpen\tHigh\tLow\tClose\tVolume\n")
    for hour in range(int(sys.argv[2]) * 24):
        t = start + datetime.timedelta(hours=hour)
        price = 1.08 + (hour % 50) * 0.0001
        out.write(f"{t:%Y-%m-%d %H:%M:%S}\t{price:.5f}\t{price + 0.0005:.5f}\t{price - 0.0005:.5f}\t{price + 0.0002:.5f}\t100\n")
PY
}
bars "$work/EURUSD_H1.csv" 70
bars "$work/short.csv" 20

if "$tester" --headless --no-wait "${ids[@]}" --data "$work/short.csv" --blind </dev/null >"$work/short.log" 2>&1; then
    fail "a blind start on 20 days of data was not refused"
fi
grep -qF 'a blind start needs a bar at least 30 days into the data, and the data spans only 19 days' "$work/short.log" \
    || fail "the refusal does not say why"

"$link" listen "$panel_id" >"$work/panel.log" 2>"$work/panel.err" &
pids+=($!)
wait_for "$work/panel.log" '^listening' 10 || fail "the stand-in panel did not listen"

fifo=$work/input
mkfifo "$fifo"
"$tester" --headless "${ids[@]}" --data "$work/EURUSD_H1.csv" --blind-seed 7 <"$fifo" >"$work/tester.log" 2>&1 &
pids+=($!)
exec 3>"$fifo"
say() { printf '%s\n' "$1" >&3; }
wait_for "$work/tester.log" '^Replay started' 20 || fail "the replay did not start"
send() { "$link" send "$tester_id" "$1" "$2" 2>>"$work/panel.err" || fail "the tester did not take $2"; }
say pause
wait_for "$work/tester.log" '  replay paused$' 10 || fail "not paused"
send 0 OP_Buy,0.10,0,0
wait_for "$work/tester.log" 'order #1 Buy' 10 || fail "the buy was not taken"
say bar
say bar
send 0 Close_Order,1
send 0 OP_Sell,0.20,0,0
wait_for "$work/tester.log" 'order #2 Sell' 10 || fail "the sell was not taken"
send 1 Fetch_MT4_Data,OrderList
send 1 Fetch_MT4_Data,TradeInfo
wait_for "$work/panel.log" '^1	.*---' 10 || fail "the panel got no order list"
wait_for "$work/panel.log" '^0	' 10 || fail "the panel got no trade information"
say status
say "jump day 1 00:00"
wait_for "$work/tester.log" '^jump refused' 10 || fail "a jump behind the replay was not refused"
say "save $work/saved.json"
wait_for "$work/tester.log" 'session saved to' 10 || fail "not saved"
say "report $work/report.html"
wait_for "$work/tester.log" 'report written to' 10 || fail "no HTML report"

# Until now: no date anywhere, neither in the journal nor on the link.
grep -E '20[0-9]{2}\.[0-9]{2}\.[0-9]{2}' "$work/tester.log" && fail "the journal showed a date"
grep -E '20[0-9]{2}\.[0-9]{2}\.[0-9]{2}' "$work/panel.log" && fail "the panel was told a date"
grep -qE '^Day [0-9]+ (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [0-9]{2}:[0-9]{2}:[0-9]{2}  order #1 Buy' "$work/tester.log" \
    || fail "the journal's lines do not start with the day count"
grep -qE '^Day [0-9]+ [A-Z][a-z]{2} [0-9:]{8}  bid ' "$work/tester.log" || fail "the status shows no day count"
# Every time the panel is told lies in the made-up weeks from Monday 1971.01.04.
python3 - "$work/panel.log" <<'PY' || fail "the panel was told times outside the made-up weeks"
import datetime, re, sys
lines = [l.rstrip("\n") for l in open(sys.argv[1])]
listing = [l.split("\t", 1)[1] for l in lines if l.startswith("1\t")][-1]
info = [l.split("\t", 1)[1] for l in lines if l.startswith("0\t")][-1].split(",")
assert len(info) == 16, info
times = re.findall(r"\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d", listing) + [info[15]]
assert len(times) == 4, (listing, info)  # the sell's open, the buy's open and close, the time now
for told in times:
    t = datetime.datetime.strptime(told, "%Y.%m.%d %H:%M:%S")
    assert datetime.datetime(1971, 1, 4) <= t < datetime.datetime(1971, 2, 1), told
PY

# The session keeps the seed and where it started: at least 30 days in.
python3 - "$work/saved.json" <<'PY' || fail "the saved session lacks the blind start"
import json, sys, datetime
s = json.load(open(sys.argv[1]))
assert s["blind"] == {"seed": "7", "revealed": False}, s.get("blind")
start = datetime.datetime.utcfromtimestamp(s["options"]["from"])
assert start >= datetime.datetime(2024, 1, 31), start
PY
# The report has the real dates.
grep -qE '2024\.0[1-3]\.[0-9]{2} [0-9]{2}:[0-9]{2}' "$work/report.html" || fail "the report lacks the real dates"
! grep -q '1971\.' "$work/report.html" || fail "the report shows the panel's made-up dates"

say reveal
wait_for "$work/tester.log" 'send "reveal yes"' 10 || fail "reveal did not ask first"
say "reveal yes"
wait_for "$work/tester.log" '^dates revealed: the session started at 2024\.' 10 || fail "the dates were not revealed"
say status
wait_for "$work/tester.log" '^2024\.[0-9.]{5} [0-9:]{8}  bid ' 10 || fail "the status still hides the date"
send 1 Fetch_MT4_Data,OrderList
wait_for "$work/panel.log" '^1	.*2024\.' 10 || fail "the panel is still told made-up dates"
# The list told while blind is the real one with every time moved by one whole number of weeks.
python3 - "$work/panel.log" <<'PY' || fail "the panel's made-up list is not the real one moved by whole weeks"
import datetime, re, sys
lines = [l.rstrip("\n").split("\t", 1)[1] for l in open(sys.argv[1]) if l.startswith("1\t")]
blind = next(l for l in lines if "1971." in l)
real = lines[-1]
stamp = r"\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d"
told, shown = re.findall(stamp, blind), re.findall(stamp, real)
assert len(told) == len(shown) == 3, (blind, real)
parse = lambda t: datetime.datetime.strptime(t, "%Y.%m.%d %H:%M:%S")
shifts = {parse(r) - parse(b) for b, r in zip(told, shown)}
assert len(shifts) == 1, shifts
shift = shifts.pop()
assert shift.seconds == 0 and shift.days % 7 == 0, shift
assert re.sub(stamp, "T", blind) == re.sub(stamp, "T", real), (blind, real)
PY
say quit
wait "${pids[-1]}" || fail "the tester did not end well"

# Resumed from the session saved before the reveal: the same start, still hidden.
printf 'status\nquit\n' | "$tester" --headless --no-wait "${ids[@]}" --resume "$work/saved.json" >"$work/resumed.log" 2>&1 \
    || fail "the blind session did not resume"
grep -qE '^resumed at Day [0-9]+ ' "$work/resumed.log" || fail "the resume shows a date"
grep -E '^Day [0-9]+ [A-Z][a-z]{2} [0-9:]{8}  bid ' "$work/resumed.log" >/dev/null || fail "the resumed status shows a date"
# Its autosave starts at the same bar with the same seed.
python3 - "$work/saved.json" "$work/autosave.json" <<'PY' || fail "the resumed session starts elsewhere"
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
assert a["options"]["from"] == b["options"]["from"] and b["blind"]["seed"] == "7", (a["options"], b.get("blind"))
PY
echo "blind sessions hide their dates, tell the panel made-up ones and keep the real ones in the report"
