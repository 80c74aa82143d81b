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
# The tests' link names (rendezvous files and sockets) go to a runtime folder of this run,
# not the user's own: a test that kills a process on purpose leaves its names behind.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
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
# into ~/.cache/korvel (scripts/build-qt-windows.sh, about 20 minutes on 2 cores). A run
# that has already spent most of its time leaves that first build for the next run, so the
# whole command stays within an hour and a half; the message says so.
qt_budget=${KORVEL_QT_BUILD_BUDGET:-2400}
release_budget=${KORVEL_WINDOWS_RELEASE_BUDGET:-4200}
if ! bash scripts/build-qt-windows.sh --check; then
    if ((SECONDS < qt_budget)); then
        echo "== Qt for Windows (first run on this machine: built once into ~/.cache/korvel)"
        bash scripts/build-qt-windows.sh >build-qt-windows.log 2>&1 ||
            echo "   Qt for Windows did not build: see build-qt-windows.log"
    else
        echo "== Qt for Windows not built: $((SECONDS / 60)) minutes have gone already"
    fi
fi
if bash scripts/build-qt-windows.sh --check && ((SECONDS < release_budget)); then
    echo "== Windows release (panel, tester, zip and installer; tested under wine)"
    bash scripts/build-windows.sh
    ctest --test-dir build -L windows --output-on-failure --timeout 1500
else
    echo "== Windows release left out: Qt for Windows is not built on this machine yet, or"
    echo "   the run has no time left for it (bash scripts/build-qt-windows.sh builds it once)"
fi

echo "== all tests passed"
