#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command apart from every other run: in a private network namespace, so that
# abstract socket names (the link's default endpoint IDs) never meet; in a private mount
# namespace with a /run/user of its own, so that the single-instance lock of one run (kept
# in the user's runtime folder) never stops another; and with a runtime folder of its own.
# Where namespaces are not allowed the command runs in the shared ones, and says so.
set -euo pipefail
(($#)) || { echo "usage: isolated.sh CMD [ARGS...]" >&2; exit 2; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime

# Inside the namespaces: a fresh /run/user holding only this user's private folder.
# The loopback of a new network namespace starts down; the link also listens on it (TCP).
private_run_user='ip link set lo up 2>/dev/null; mkdir -p /run/user && mount -t tmpfs -o mode=755 tmpfs /run/user &&
    mkdir -m 700 "/run/user/$(id -u)" && exec "$@"'

status=0
if unshare -n -m true 2>/dev/null; then
    unshare -n -m bash -c "$private_run_user" isolated.sh "$@" || status=$?
elif unshare -n true 2>/dev/null; then
    echo "isolated.sh: no private mount namespace here; the runs share one single-instance lock" >&2
    unshare -n sh -c 'ip link set lo up 2>/dev/null; exec "$@"' isolated "$@" || status=$?
else
    echo "isolated.sh: no private network namespace here; running with the shared one" >&2
    "$@" || status=$?
fi
exit "$status"
