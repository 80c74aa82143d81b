# SPDX-License-Identifier: MIT
# The terminal part of the Windows build, sourced by scripts/build-windows.sh:
# korvel_link.dll for 32-bit terminals (i686) and for 64-bit ones (x86_64), and the Expert
# Advisor, laid out as they are copied into a terminal's data folder.
#
#   build_terminal_dll ARCH BUILD_DIR   builds korvel_link.dll (and its test programs)
#   install_terminal DIST               builds both and copies them under DIST

# Configures and builds the terminal DLL for one architecture (i686 or x86_64) with the
# mingw-w64 toolchain file of cmake/.
build_terminal_dll() {
    local arch=$1 dir=$2
    cmake -S "$KORVEL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKORVEL_LINK_ONLY=ON -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$KORVEL_ROOT/cmake/mingw-$arch.cmake" \
        ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
    cmake --build "$dir" -j"${KORVEL_JOBS:-2}" --target korvel-terminal-dll terminal-dll-test panel-agent
}

# DIST/MQL4/Libraries/korvel_link.dll and DIST/MQL4/Experts/KorvelAgent.mq4 for the 32-bit
# terminal; the same for 64-bit terminals under DIST/64-bit-terminal/; and for MT5 (64-bit
# only) DIST/MQL5/Libraries/korvel_link.dll and DIST/MQL5/Experts/KorvelAgent.mq5.
install_terminal() {
    local dist=$1
    local build32=${KORVEL_WIN32_BUILD:-$KORVEL_ROOT/build-win32}
    local build64=${KORVEL_WIN64_BUILD:-$KORVEL_ROOT/build-win64}
    build_terminal_dll i686 "$build32"
    build_terminal_dll x86_64 "$build64"
    local target
    for target in "$dist" "$dist/64-bit-terminal"; do
        rm -rf "$target/MQL4"
        mkdir -p "$target/MQL4/Libraries" "$target/MQL4/Experts"
        cp "$KORVEL_ROOT/agent/mql4/KorvelAgent.mq4" "$target/MQL4/Experts/"
    done
    cp "$build32/agent/korvel_link.dll" "$dist/MQL4/Libraries/"
    cp "$build64/agent/korvel_link.dll" "$dist/64-bit-terminal/MQL4/Libraries/"
    rm -rf "$dist/MQL5"
    mkdir -p "$dist/MQL5/Libraries" "$dist/MQL5/Experts"
    cp "$KORVEL_ROOT/agent/mql5/KorvelAgent.mq5" "$dist/MQL5/Experts/"
    cp "$build64/agent/korvel_link.dll" "$dist/MQL5/Libraries/"
    echo "terminal files in $dist/MQL4 (32-bit), $dist/64-bit-terminal/MQL4 (64-bit) and $dist/MQL5 (MT5)"
}
