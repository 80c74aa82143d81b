# SPDX-License-Identifier: MIT
# Cross-builds for 32-bit Windows (what a trading terminal is) with the mingw-w64 compilers
# of the posix thread model: Debian's default win32 model has no std::thread or std::mutex.
#   cmake -S . -B build-win32 -G Ninja -DKORVEL_LINK_ONLY=ON -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Programs built here run under wine in the tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
