#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows programs for ARCH into BUILD_DIR and runs the panel against
# korvel_link.dll under wine on a private desktop. Exits 77 (skipped) when mingw-w64 or wine
# for ARCH is missing or cannot run here.
#   run-panel-test.sh ARCH BUILD_DIR PANEL_PROGRAM
set -euo pipefail
arch=$1
build=$2
panel=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }

command -v "$arch-w64-mingw32-g++-posix" >/dev/null || skip "$arch-w64-mingw32-g++-posix is not installed"
if [ "$arch" = i686 ]; then
    loader=$(command -v wine || true)
else
    loader=$(command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null || true)
fi
[ -n "$loader" ] || skip "wine for $arch is not installed"

export KORVEL_ROOT=$root
# shellcheck source=../../../scripts/windows/terminal.sh
source "$root/scripts/windows/terminal.sh"
build_terminal_dll "$arch" "$build" >/dev/null

# A runtime folder of its own: the panel's single-instance lock and the link's socket and
# rendezvous files live there, so this run meets no other.
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
"$root/tests/desktop/with-desktop.sh" python3 "$here/panel_with_terminal_dll_test.py" "$loader" "$build" "$panel"
