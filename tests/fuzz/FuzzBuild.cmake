# SPDX-License-Identifier: MIT
# Initial cache for a fuzzing build tree: cmake -S . -B build-fuzz -C tests/fuzz/FuzzBuild.cmake
# Everything is compiled with clang, coverage for libFuzzer and the address and
# undefined-behaviour sanitizers; only the targets of fuzz-targets need building.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(_fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS "${_fuzz_flags}" CACHE STRING "")
set(CMAKE_CXX_FLAGS "${_fuzz_flags}" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-fsanitize=address,undefined" CACHE STRING "")
set(CMAKE_SHARED_LINKER_FLAGS "-fsanitize=address,undefined" CACHE STRING "")
set(KORVEL_FUZZ ON CACHE BOOL "")
set(KORVEL_BUILD_TESTS ON CACHE BOOL "")
set(KORVEL_BUILD_BENCH OFF CACHE BOOL "")
