# SPDX-License-Identifier: MIT
# 64-bit Windows with the cross-built Qt for Windows (scripts/build-qt-windows.sh): the
# panel and the tester.
#   cmake -S . -B build-win64-programs -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64-qt.cmake \
#       -DCMAKE_PREFIX_PATH=<Qt for Windows>
include(${CMAKE_CURRENT_LIST_DIR}/mingw-x86_64.cmake)

# Packages too only from the mingw sysroot and the given prefixes, which count as roots,
# so the Qt given in CMAKE_PREFIX_PATH is found where it is.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built Qt runs the build machine's Qt tools (moc, rcc, uic) of the same version.
if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Host Qt for the Qt tools")
endif()
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Host Qt's CMake files")
endif()
