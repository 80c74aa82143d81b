#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows files into dist/windows/ (or $KORVEL_DIST), cross-compiled with the
# mingw-w64 -posix compilers:
#   MQL4/Libraries/korvel_link.dll, MQL4/Experts/KorvelAgent.mq4   the 32-bit terminal's files
#   64-bit-terminal/MQL4/...                                          the same for 64-bit terminals
#   MQL5/Libraries/korvel_link.dll, MQL5/Experts/KorvelAgent.mq5   MT5's files (64-bit)
#   Korvel Remote/                    korvel-remote.exe and korvel-tester.exe (64-bit) with the
#                                     Qt DLLs and plugins, the notices, and the terminal files
#                                     under MT4/ and MT5/
#   korvel-remote-VERSION-windows-x64.zip   that folder, zipped
#   korvel-remote-VERSION-setup.exe         the per-user installer (NSIS)
# Qt for Windows comes from a cache outside the checkout (scripts/build-qt-windows.sh); only
# the first run on a machine builds it.
# Each part lives in its own script under scripts/windows/, sourced here.
#
#   --terminal-only   build only the terminal's files (no Qt needed)
set -euo pipefail

terminal_only=0
[[ ${1-} == --terminal-only ]] && terminal_only=1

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

if ((terminal_only)); then
    echo "build-windows.sh: the terminal files are in $DIST"
    exit 0
fi

# The panel and the tester with Qt, the notices, the zip and the installer.
# shellcheck source=windows/programs.sh
source "$KORVEL_ROOT/scripts/windows/programs.sh"
install_programs "$DIST"
echo "build-windows.sh: the release is in $DIST"
