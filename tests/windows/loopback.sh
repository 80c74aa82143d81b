#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Brings the loopback interface up (a new network namespace has it down; the link's TCP
# transport needs it), then runs the command.
set -euo pipefail
if command -v ip >/dev/null && ! ip link show lo 2>/dev/null | grep -q 'state UNKNOWN\|UP'; then
    ip link set lo up 2>/dev/null || true
fi
exec "$@"
