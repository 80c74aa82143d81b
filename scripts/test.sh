#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test headless: once in a normal
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

echo "== formatting"
bash scripts/check-format.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== build"
bash scripts/build.sh build
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 -LE 'windows|wine'

echo "== build (address and undefined-behaviour sanitizers)"
bash scripts/build.sh build-asan -DKORVEL_SANITIZE=ON -DKORVEL_BUILD_BENCH=OFF
echo "== tests (sanitizers)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -LE 'windows|wine'

if command -v clang++ >/dev/null; then
    echo "== fuzz targets (clang, libFuzzer with the sanitizers; a short run of each)"
    cmake -S . -B build-fuzz -C tests/fuzz/FuzzBuild.cmake >/dev/null
    cmake --build build-fuzz --target fuzz-targets -j"$jobs"
    ctest --test-dir build-fuzz -L fuzz --output-on-failure -j"$jobs"
fi

echo "== terminal files for Windows (cross-built with mingw-w64; tested under wine)"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
bash scripts/build-windows.sh --terminal-only
ctest --test-dir build -L wine --output-on-failure --timeout 1500

# The Windows programs need Qt for Windows, built once per machine from Debian's Qt source
# into ~/.cache/korvel (bash scripts/build-qt-windows.sh, about 20 minutes on 2 cores).
if bash scripts/build-qt-windows.sh --check; then
    echo "== Windows release (panel, tester, zip and installer; tested under wine)"
    bash scripts/build-windows.sh
    ctest --test-dir build -L windows --output-on-failure --timeout 1500
else
    echo "== Windows release left out: Qt for Windows is not built on this machine yet"
    echo "   (bash scripts/build-qt-windows.sh builds it once into ~/.cache/korvel)"
fi

echo "== all tests passed"
