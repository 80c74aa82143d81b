#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows release into dist/windows/:
#
#   MQL4/Libraries/korvel_link.dll    the 32-bit terminal DLL, MQL4/Experts/KorvelAgent.mq4
#   Korvel Remote/                    korvel-remote.exe and korvel-tester.exe (64-bit) with
#                                     the Qt DLLs and plugins, licences, and the terminal
#                                     files under MT4/
#   korvel-remote-VERSION-windows-x64.zip   that folder, zipped
#   korvel-remote-VERSION-setup.exe         the per-user installer (NSIS)
#
# Qt for Windows comes from a cache outside the checkout (scripts/build-qt-windows.sh);
# the first run on a machine builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
dist=$repo/dist/windows
version=$(sed -n 's/^project(KorvelRemote VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

mkdir -p "$dist"

# --- The terminal files ------------------------------------------------------------
terminal_files() {
    local missing=0
    for f in MQL4/Libraries/korvel_link.dll MQL4/Experts/KorvelAgent.mq4; do
        [[ -f $dist/$f ]] || { echo "build-windows: $dist/$f is missing" >&2; missing=1; }
    done
    return "$missing"
}

# --- The programs, the zip and the installer --------------------------------------------
programs_and_packages() {
    local stage="$dist/Korvel Remote"
    bash packaging/windows/build-programs.sh "$stage"
    # The notices of the release (Qt's LGPL, the runtime's licences) with the licence texts
    # from the Qt source the DLLs were built from.
    local qt_source
    qt_source=$(bash scripts/build-qt-windows.sh --print-source || true)
    if [[ -f packaging/windows/collect-notices.sh && -n $qt_source ]]; then
        bash packaging/windows/collect-notices.sh "$qt_source" "$stage/licenses"
    elif compgen -G "packaging/windows/notices/*" >/dev/null; then
        cp -r packaging/windows/notices/. "$stage/licenses/"
    fi
    cp LICENSE "$stage/licenses/LICENSE.txt"
    mkdir -p "$stage/MT4"
    cp -r "$dist/MQL4" "$stage/MT4/"
    bash packaging/windows/make-packages.sh "$stage" "$dist" "$version"
}

terminal_files
programs_and_packages
echo "build-windows: the release is in $dist"
