#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the panel together with the tester
# (korvel-tester), which opens its window (chart, lines, orders, replay controls, journal
# and results), replays its generated trading week of EURUSD prices and plays the terminal
# agent on the default endpoint IDs. Options are passed to the tester
# (bash scripts/run.sh --data history.csv; see build/tester/korvel-tester --help).
#
# The journal is also printed in this terminal. Without a display (or with --headless) the
# tester reads this terminal instead: type "status", "tp 1.08600", "sl 1.08300",
# "pd 1.08550", "pause", "resume", "bar", "tick", "report" or "quit" and press Enter.
# Closing the panel stops the tester.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
# Same configuration as the test command, so the two share one build tree; only the
# two programs are built here.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target korvel-remote korvel-tester

# A script runs background commands with /dev/null as their input; hand the tester the
# terminal explicitly so its console commands work in headless mode.
exec 3<&0
./build/tester/korvel-tester "$@" <&3 &
tester=$!
exec 3<&-
trap 'kill "$tester" 2>/dev/null || true; wait "$tester" 2>/dev/null || true' EXIT

./build/app/korvel-remote
