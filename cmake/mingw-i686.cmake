# SPDX-License-Identifier: MIT
# Cross-builds for 32-bit Windows (what a trading terminal is) with the mingw-w64 compilers.
#   cmake -S . -B build-win32 -G Ninja -DKORVEL_LINK_ONLY=ON -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(KORVEL_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
