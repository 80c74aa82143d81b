#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages the build and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # SHA-256 with the CPU's SHA instructions for the tester's data files.
    libssl-dev
    # ZeroMQ, only for the link benchmark's comparison row (skipped when absent).
    libzmq3-dev
    xvfb xauth util-linux
    python3 desktop-file-utils lintian
    openbox xdotool x11-utils imagemagick
    clang libclang-rt-14-dev clang-format
    ccache iproute2
    # The sources of the German locale a test builds with localedef (a decimal comma).
    locales
    # The HTML report's rendering test: headless Chromium takes a picture of the page.
    chromium
    # The Windows release: the mingw-w64 cross compilers (the -posix ones, for std::thread),
    # Debian's Qt source for Qt on Windows, NSIS for the installer, wine to test it all.
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64
    dpkg-dev nsis zip unzip wine wine64 wine32:i386
)

# wine32 is an i386 package: the architecture must be known to dpkg before it is installed.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture (for wine32)"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
