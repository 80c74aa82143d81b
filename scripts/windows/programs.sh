# SPDX-License-Identifier: MIT
# The programs part of the Windows build, sourced by scripts/build-windows.sh after the
# terminal part:
#
#   install_programs DIST   builds korvel-remote.exe and korvel-tester.exe against the
#                           cached Qt for Windows, lays them out in "DIST/Korvel Remote"
#                           with Qt, the notices and the terminal files (MT4/, MT5/), and packs
#                           that folder into a zip and an NSIS installer in DIST.
install_programs() {
    local dist=$1
    local stage="$dist/Korvel Remote"
    local version
    version=$(sed -n 's/^project(KorvelRemote VERSION \([0-9.]*\).*/\1/p' "$KORVEL_ROOT/CMakeLists.txt")

    bash "$KORVEL_ROOT/packaging/windows/build-programs.sh" "$stage"

    # The notices of the release (Qt's LGPL, the runtime's licences) with the licence texts
    # of the Qt source the DLLs were built from.
    local qt_source
    qt_source=$(bash "$KORVEL_ROOT/scripts/build-qt-windows.sh" --print-source || true)
    if [[ -f $KORVEL_ROOT/packaging/windows/collect-notices.sh && -n $qt_source ]]; then
        bash "$KORVEL_ROOT/packaging/windows/collect-notices.sh" "$qt_source" "$stage/licenses"
    elif compgen -G "$KORVEL_ROOT/packaging/windows/notices/*" >/dev/null; then
        cp -r "$KORVEL_ROOT/packaging/windows/notices/." "$stage/licenses/"
    fi
    cp "$KORVEL_ROOT/LICENSE" "$stage/licenses/LICENSE.txt"

    # The terminal files as the terminal part laid them out.
    mkdir -p "$stage/MT4"
    cp -r "$dist/MQL4" "$stage/MT4/"
    if [[ -d $dist/64-bit-terminal ]]; then
        cp -r "$dist/64-bit-terminal" "$stage/MT4/"
    fi
    rm -rf "$stage/MT5"
    mkdir -p "$stage/MT5"
    cp -r "$dist/MQL5" "$stage/MT5/"

    bash "$KORVEL_ROOT/packaging/windows/make-packages.sh" "$stage" "$dist" "$version"
}
