#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds korvel-remote.exe and korvel-tester.exe (64-bit) against the cached Qt for
# Windows and lays them out with the Qt DLLs and plugins they need, as windeployqt would:
#
#   build-programs.sh STAGE_DIR
#
# STAGE_DIR receives the programs, Qt6Core/Gui/Widgets, the C++ runtime DLLs,
# platforms/qwindows.dll, styles/qwindowsvistastyle.dll, imageformats/ and licenses/.
# Builds Qt first when the cache does not hold it yet (scripts/build-qt-windows.sh).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
stage=${1:?usage: build-programs.sh STAGE_DIR}
build=${KORVEL_WIN64_PROGRAMS_BUILD:-$repo/build-win64-programs}
triple=x86_64-w64-mingw32

qt=$(bash "$repo/scripts/build-qt-windows.sh" | tail -n1)
[[ -f $qt/.complete ]] || { echo "build-programs: no Qt for Windows in $qt" >&2; exit 1; }

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$repo" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-x86_64-qt.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" \
    -DCMAKE_BUILD_TYPE=Release \
    -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF \
    "${launcher[@]}" >/dev/null
nice cmake --build "$build" -j"${KORVEL_JOBS:-2}" --target korvel-remote korvel-tester

rm -rf "$stage"
mkdir -p "$stage"
cp "$build/app/korvel-remote.exe" "$build/tester/korvel-tester.exe" "$stage/"
"$triple-strip" "$stage"/*.exe

# Plugins as windeployqt places them: the windows platform, the vista style and the
# image formats, each in its folder beside the programs.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qgif.dll \
    imageformats/qico.dll imageformats/qjpeg.dll; do
    if [[ -f $qt/plugins/$plugin ]]; then
        mkdir -p "$stage/$(dirname "$plugin")"
        cp "$qt/plugins/$plugin" "$stage/$plugin"
    fi
done
[[ -f $stage/platforms/qwindows.dll ]] || { echo "build-programs: qwindows.dll is missing" >&2; exit 1; }

# Every DLL the programs and plugins import, found among Qt's, the C++ runtime's and our
# own; what is found nowhere is the system's.
gcc_dir=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
search=("$qt/bin" "$gcc_dir" "/usr/$triple/lib" "$build/link/lib" "$build")
imports() { "$triple-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
find_dll() {
    local dir
    for dir in "${search[@]}"; do
        [[ -f $dir/$1 ]] && { echo "$dir/$1"; return; }
    done
}
queue=("$stage"/*.exe "$stage"/*/*.dll)
declare -A seen=()
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while IFS= read -r dll; do
        key=${dll,,}
        [[ -n ${seen[$key]-} ]] && continue
        seen[$key]=1
        if path=$(find_dll "$dll") && [[ -n $path ]]; then
            cp "$path" "$stage/$dll"
            queue+=("$stage/$dll")
        fi
    done < <(imports "$file")
done
"$triple-strip" --strip-unneeded "$stage"/*.dll "$stage"/*/*.dll 2>/dev/null || true

# Qt's licence texts travel with its DLLs.
mkdir -p "$stage/licenses/qt"
cp -r "$qt/licenses/." "$stage/licenses/qt/"
echo "build-programs: $(find "$stage" -type f | wc -l) files in $stage"
