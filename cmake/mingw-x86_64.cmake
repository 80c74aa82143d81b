# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows (64-bit terminals and the panel) with the mingw-w64 compilers.
#   cmake -S . -B build-win64 -G Ninja -DKORVEL_LINK_ONLY=ON -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
set(KORVEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
