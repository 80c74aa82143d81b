#!/usr/bin/env bash
# Runs a command in a private network namespace, so that abstract socket names (the
# link's default endpoint IDs and the single-instance name) never meet another run.
# Where namespaces are not allowed the command runs as it is, and says so.
set -euo pipefail
(($#)) || { echo "usage: isolated.sh CMD [ARGS...]" >&2; exit 2; }
if unshare -n true 2>/dev/null; then
    exec unshare -n "$@"
fi
echo "isolated.sh: no private network namespace here; running with the shared one" >&2
exec "$@"
