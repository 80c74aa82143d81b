#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command apart from every other run: in a private network namespace, so that
# abstract socket names (the link's default endpoint IDs) never meet, and with a runtime
# folder of its own, so that the single-instance lock of one run never stops another.
# Where namespaces are not allowed the command runs in the shared one, and says so.
set -euo pipefail
(($#)) || { echo "usage: isolated.sh CMD [ARGS...]" >&2; exit 2; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime

status=0
if unshare -n true 2>/dev/null; then
    # The loopback of a new namespace starts down; the link also listens on it (TCP).
    unshare -n sh -c 'ip link set lo up 2>/dev/null; exec "$@"' isolated "$@" || status=$?
else
    echo "isolated.sh: no private network namespace here; running with the shared one" >&2
    "$@" || status=$?
fi
exit "$status"
