#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Builds Qt for 64-bit Windows (x86_64-w64-mingw32) from Debian's own qt6-base
# source package, into a cache outside the checkout:
#
#   ${KORVEL_CACHE_DIR:-~/.cache/korvel}/qt-<version>-mingw64-<hash>
#
# <hash> covers everything that changes the result: the Debian source version,
# the configure options, the compilers and the patches under
# packaging/windows/qt-patches/. A finished build leaves a `.complete` stamp; with
# the stamp present this script does nothing, so only a fresh machine pays for
# the build (about 20 minutes on 2 cores).
#
# Prints the install prefix as its last line of output.
#
#   --print-prefix   print the prefix the current options map to and exit
#   --print-source   print the unpacked Qt source tree it was built from (if still there)
#   --check          exit 0 when that prefix is complete, 1 otherwise
#
# Environment: KORVEL_CACHE_DIR, KORVEL_QT_JOBS (default 2).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache_root=${KORVEL_CACHE_DIR:-$HOME/.cache/korvel}
jobs=${KORVEL_QT_JOBS:-2}
patch_dir="$repo/packaging/windows/qt-patches"

# The cross build needs host tools (moc, rcc, uic) of exactly the same version.
qt_deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [[ -z $qt_deb_version ]]; then
    echo "build-qt-windows: qt6-base-dev is not installed (the host Qt tools are needed)" >&2
    exit 2
fi
qt_version=${qt_deb_version%%+*}

cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
rc=x86_64-w64-mingw32-windres

qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    # Debian keeps the host Qt's CMake files under the multiarch folder.
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    # Only Core, Gui and Widgets with the windows platform plugin and the
    # vista style are shipped; the other modules only cost build time.
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_testlib=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_dbus=OFF
    # Debian's source drops src/3rdparty/wintab, which tablet events need.
    -DFEATURE_tabletevent=OFF
    # Nothing from the Linux host may leak into the Windows build.
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_freetype=OFF
    -DFEATURE_fontconfig=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_openssl=OFF
    -DFEATURE_vulkan=OFF
)

compiler_id() {
    command -v "$1" >/dev/null 2>&1 && "$1" --version | head -n1 || echo "missing:$1"
}

option_hash() {
    {
        echo "qt6-base $qt_deb_version"
        printf '%s\n' "${qt_options[@]}"
        compiler_id "$cc"
        compiler_id "$cxx"
        if compgen -G "$patch_dir/*.patch" >/dev/null; then
            cat "$patch_dir"/*.patch
        fi
    } | sha256sum | cut -c1-12
}

prefix="$cache_root/qt-$qt_version-mingw64-$(option_hash)"
work="$cache_root/work/qt-$qt_version-mingw64-$(option_hash)"

case ${1:-} in
    --print-prefix) echo "$prefix"; exit 0 ;;
    --check) [[ -f $prefix/.complete ]]; exit $? ;;
    --print-source)
        [[ -f $work/.source-ready ]] || exit 1
        find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1
        exit 0
        ;;
    "") ;;
    *) echo "usage: $0 [--print-prefix|--print-source|--check]" >&2; exit 2 ;;
esac

if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
fi

for tool in "$cc" "$cxx" "$rc" cmake ninja dpkg-source; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "build-qt-windows: $tool is missing (see scripts/deps.sh)" >&2
        exit 2
    fi
done

as_root() {
    if [[ $(id -u) == 0 ]]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs a deb-src line for the suite the installed Qt came from.
ensure_deb_src() {
    if apt-get source --print-uris "qt6-base=$qt_deb_version" >/dev/null 2>&1; then
        return
    fi
    local list=/etc/apt/sources.list.d/korvel-deb-src.sources
    echo "build-qt-windows: adding $list"
    local suites
    suites=$(awk '/^Suites:/ {for (i = 2; i <= NF; i++) print $i}' \
        /etc/apt/sources.list.d/debian.sources 2>/dev/null | grep -v security | sort -u | tr '\n' ' ')
    [[ -n $suites ]] || suites=$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")
    as_root tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suites
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    # apt-get update waits for other apt runs holding the lists lock.
    local attempt
    for attempt in $(seq 1 60); do
        if as_root apt-get -o DPkg::Lock::Timeout=900 update -q; then
            return
        fi
        echo "build-qt-windows: apt-get update failed (attempt $attempt), retrying in 15 s" >&2
        sleep 15
    done
    echo "build-qt-windows: apt-get update kept failing" >&2
    exit 1
}

mkdir -p "$work"

src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
if [[ -z $src || ! -f $work/.source-ready ]]; then
    ensure_deb_src
    rm -rf "$work"/qt6-base-* "$work"/qt6-base_*
    (cd "$work" && apt-get source -q "qt6-base=$qt_deb_version")
    src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    if compgen -G "$patch_dir/*.patch" >/dev/null; then
        for p in "$patch_dir"/*.patch; do
            echo "build-qt-windows: applying $(basename "$p")"
            patch -d "$src" -p1 --forward <"$p"
        done
    fi
    touch "$work/.source-ready"
fi

toolchain="$work/toolchain.cmake"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $rc)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

build="$work/build"
if [[ ! -f $build/build.ninja ]]; then
    rm -rf "$build"
    cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${qt_options[@]}"
fi
# Niceness 10, like the project's other builds, whatever the caller's niceness was.
nice -n $((10 - $(nice) > 0 ? 10 - $(nice) : 0)) cmake --build "$build" -j "$jobs"
rm -rf "$prefix"
cmake --install "$build"

# Qt's licence texts travel with the DLLs the release ships.
mkdir -p "$prefix/licenses"
cp "$src"/LICENSES/* "$prefix/licenses/" 2>/dev/null || true
for f in "$src"/LICENSE.*; do [[ -f $f ]] && cp "$f" "$prefix/licenses/"; done
cp "$src/debian/copyright" "$prefix/licenses/debian-copyright" 2>/dev/null || true
echo "qt6-base $qt_deb_version" >"$prefix/licenses/SOURCE"

touch "$prefix/.complete"
echo "$prefix"
