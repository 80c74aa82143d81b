#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The headless tester's trade journal: note, tag and untag on the trades of a resumed
# session, the trader's texts kept as typed (never run or read as a path) and refused
# when they cannot be taken, autosaved at once, kept through a rewind (the dropped trade's
# note apart), and the HTML report written to a name with blanks.
#
#   journal-headless.sh TESTER
set -euo pipefail
tester=$1
# shellcheck source=process-common.sh
source "$(dirname "$0")/process-common.sh"
export KORVEL_TESTER_AUTOSAVE=$work/autosave.json XDG_DATA_HOME=$work
ids=(--id $((40000 + RANDOM % 10000)) --panel-id $((50000 + RANDOM % 10000)))

printf 'save %s\nquit\n' "$work/base.json" | "$tester" --headless --no-wait "${ids[@]}" >/dev/null
# A buy with a stop loss, closed; a sell still open. The built-in data has a bar a minute.
python3 - "$work/base.json" "$work/session.json" <<'PY'
import json, sys
session = json.load(open(sys.argv[1]))
session["tick"] = 800
session["commands"] = [{"tick": 300, "panel": "OP_Buy,0.50,0,1.08300"}, {"tick": 500, "panel": "Close_Order,1"},
                       {"tick": 600, "panel": "OP_Sell,0.20,0,0"}]
del session["checksum"]
session["version"] = 1
json.dump(session, open(sys.argv[2], "w"))
PY

fifo=$work/input
mkfifo "$fifo"
"$tester" --headless --no-wait "${ids[@]}" --resume "$work/session.json" <"$fifo" >"$work/tester.log" 2>&1 &
pids+=($!)
exec 3>"$fifo"
say() { printf '%s\n' "$1" >&3; }
wait_for "$work/tester.log" '^resumed at' 20 || fail "the session was not resumed"

note='late entry; "quoted" $(touch '"$work"'/ran) <b>'
say "note 1   $note"
say "tag #1 breakout"
say "tag 1 two words"
say "note 9 nobody"
say "note 2 "$'\e'"[31mred"
say "note 2 the open sell"
wait_for "$work/tester.log" 'order #2: note added' 10 || fail "the note on #2 was not taken"
grep -qF 'order #1: note added' "$work/tester.log" || fail "the note on #1 was not taken"
grep -qF 'order #1: tags breakout' "$work/tester.log" || fail "the tag was not taken"
grep -qF 'tag refused: a tag is one word' "$work/tester.log" || fail "a tag of two words was taken"
grep -qF 'note refused: there is no order #9' "$work/tester.log" || fail "a note on no trade was taken"
grep -qF 'note refused: the note holds a control character' "$work/tester.log" || fail "an escape was taken"
# Autosaved at once, not half a minute later.
wait_for "$work/autosave.json" 'the open sell' 5 || fail "the notes were not autosaved at once"

report="$work/the report.html"
say "report $report"
wait_for "$work/tester.log" "report written to $report" 10 || fail "no HTML report"
grep -qF '&lt;b&gt;' "$report" || fail "the note is not escaped in the report"
grep -qF '<span class="tag">breakout</span>' "$report" || fail "the report lacks the tag"

# Back to before the sell: #1 keeps its note, #2's is kept apart with the dropped trade.
say "rewind 2024.01.15 02:20"
wait_for "$work/tester.log" '^rewound to' 10 || fail "no rewind"
say "save $work/saved.json"
wait_for "$work/tester.log" 'session saved to' 10 || fail "not saved"
python3 - "$work/saved.json" "$note" <<'PY' || fail "the saved session's notes are wrong"
import json, sys
trades = json.load(open(sys.argv[1]))["trades"]
assert trades["notes"] == [{"ticket": 1, "note": sys.argv[2], "tags": ["breakout"]}], trades["notes"]
assert [(d["ticket"], d["note"], d["open"]) for d in trades["dropped"]] == [(2, "the open sell", True)], trades["dropped"]
PY
say "report $report"
wait_for "$report" 'Trades a rewind dropped' 10 || fail "the report lacks the dropped trade"
say "quit"
exec 3>&-
wait "${pids[0]}" || fail "the tester did not quit cleanly"
[[ ! -e $work/ran ]] || fail "a note was run as a command"
echo "PASS"
