#!/usr/bin/env bash
# Runs a command in a network namespace of its own when the system allows it, so programs
# on their default endpoint IDs never meet those of a parallel test.
set -euo pipefail
if unshare -n true 2>/dev/null; then
    exec unshare -n "$@"
fi
exec "$@"
