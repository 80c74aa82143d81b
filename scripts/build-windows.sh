#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows files into dist/windows/ (or $KORVEL_DIST), cross-compiled with the
# mingw-w64 -posix compilers:
#   MQL4/Libraries/korvel_link.dll, MQL4/Experts/KorvelAgent.mq4   the 32-bit terminal's files
#   64-bit-terminal/MQL4/...                                          the same for 64-bit terminals
# Each part lives in its own script under scripts/windows/, sourced here.
set -euo pipefail

KORVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KORVEL_ROOT
DIST=${KORVEL_DIST:-$KORVEL_ROOT/dist/windows}

for compiler in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix; do
    command -v "$compiler" >/dev/null || {
        echo "build-windows.sh: $compiler is missing (apt-get install g++-mingw-w64)" >&2
        exit 1
    }
done

# shellcheck source=windows/terminal.sh
source "$KORVEL_ROOT/scripts/windows/terminal.sh"

mkdir -p "$DIST"
install_terminal "$DIST"
