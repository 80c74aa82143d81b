#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds korvel_link.dll for ARCH (i686 or x86_64) into BUILD_DIR, checks with objdump that
# it imports only system DLLs and exports plain names, then runs its test program under wine
# in a fresh wine prefix. Exits 77 (skipped) when mingw-w64 or wine is missing, or when this
# machine cannot run wine for ARCH (a kernel without 32-bit support cannot run wine32).
#   run-under-wine.sh ARCH BUILD_DIR
set -euo pipefail

arch=$1
build=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }

command -v "$arch-w64-mingw32-g++-posix" >/dev/null || skip "$arch-w64-mingw32-g++-posix is not installed"
objdump=$arch-w64-mingw32-objdump
command -v "$objdump" >/dev/null || skip "$objdump is not installed"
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

dll=$build/agent/korvel_link.dll
fail() { echo "FAILED: $*"; exit 1; }

# Only system DLLs: the terminal loads nothing from beside the DLL but the DLL itself.
imports=$("$objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p')
echo "imports: $(echo "$imports" | tr '\n' ' ')"
while read -r name; do
    case "${name,,}" in
        kernel32.dll | ws2_32.dll | msvcrt.dll | bcrypt.dll | advapi32.dll | user32.dll | ntdll.dll | api-ms-win-*) ;;
        *) fail "korvel_link.dll imports $name, which a terminal does not have" ;;
    esac
done <<<"$imports"

# Plain export names (no _name@N decoration), the 13 link functions among them.
exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*[0-9]*\] //p')
[ -n "$exports" ] || fail "no exports found"
if grep -q '@' <<<"$exports"; then fail "decorated export names: $(grep '@' <<<"$exports" | tr '\n' ' ')"; fi
for name in ServerCreate SetServerID SetServerActive GetServerParamSizeString GetServerParamString \
    ResetServerParamString ServerDestroy CreateClient SetClientID CheckTargetServerRunning \
    CheckTargetServerRunning_ID ClientSendMessageString DestroyClient AgentOpen AgentPoll AgentNextRequest \
    AgentSetAccountMode AgentSetSymbolTerms AgentFillingMode AgentAddDeal AgentAddPosition AgentAddPendingOrder \
    AgentTradeDone; do
    grep -qx "$name" <<<"$exports" || fail "export $name is missing"
done
echo "exports: $(wc -l <<<"$exports") plain names"

# A fresh prefix: one made before wine32 was installed does not work.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/korvel-wine.XXXXXX")
cleanup() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$prefix"; }
trap cleanup EXIT
set +e
output=$(cd "$build/agent" && WINEPREFIX=$prefix WINEDEBUG=-all timeout 600 "$loader" ./terminal-dll-test.exe 2>&1)
status=$?
set -e
echo "$output" | grep -v '^wine: ' || true
if grep -qi 'exec format error' <<<"$output"; then skip "this kernel cannot run wine for $arch"; fi
[ "$status" -eq 0 ] || fail "terminal-dll-test.exe exited with $status"
