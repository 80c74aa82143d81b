#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows release's notices: collect-notices.sh run on a small stand-in for the Qt
# source tree. Every file the notices send the reader to is there, the third-party
# list has the shipped parts with their licence texts and not the others, and a Qt
# source of another version than the notice names, or an attribution whose licence
# file is missing, stops the script.
#
#   collect_notices_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
script=$source_dir/packaging/windows/collect-notices.sh
notices=$source_dir/packaging/windows/notices

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The Qt source, as far as the script reads it.
version=$(sed -n 's/^ *qt6-base \([^ ]*\) (Debian.*/\1/p' "$notices/Qt-NOTICE.txt")
[[ -n $version ]] || { echo "FAIL: Qt-NOTICE.txt names no qt6-base version"; exit 1; }
qt=$work/qt6-base
mkdir -p "$qt"/{LICENSES,debian/patches,src/3rdparty/zlib,src/3rdparty/xcb,src/gui/text}
printf 'qt6-base (%s) unstable; urgency=medium\n' "$version" >"$qt/debian/changelog"
echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" >"$qt/debian/copyright"
echo "cve-fix.diff" >"$qt/debian/patches/series"
echo "--- a/x" >"$qt/debian/patches/cve-fix.diff"
for licence in LGPL-3.0-only GPL-3.0-only BSD-3-Clause; do echo "$licence text" >"$qt/LICENSES/$licence.txt"; done
# Qt's attribution files hold raw line breaks inside strings, and lists as well as objects.
printf '{\n "Id": "zlib", "Name": "Data Compression Library (zlib)", "Version": "1.2.13",\n "License": "zlib License", "LicenseFile": "LICENSE",\n "Copyright": "(C) 1995-2022 Jean-loup Gailly\n and Mark Adler"\n}\n' \
    >"$qt/src/3rdparty/zlib/qt_attribution.json"
echo "zlib licence words" >"$qt/src/3rdparty/zlib/LICENSE"
printf '[{"Id": "aglfn", "Name": "Adobe Glyph List", "License": "BSD", "LicenseFile": "AGLFN_LICENSE.txt", "Copyright": "Adobe"}]\n' \
    >"$qt/src/gui/text/qt_attribution.json"
echo "aglfn licence words" >"$qt/src/gui/text/AGLFN_LICENSE.txt"
printf '{"Id": "xcb-xinput", "Name": "XCB-XInput", "License": "MIT", "LicenseFile": "LICENSE", "Copyright": "X"}\n' \
    >"$qt/src/3rdparty/xcb/qt_attribution.json"
echo "xcb licence words" >"$qt/src/3rdparty/xcb/LICENSE"

out=$work/out
if ! bash "$script" "$qt" "$out" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAIL: collect-notices.sh on a Qt source of the notice's version"
    exit 1
fi

# Every file and folder the notices name (words like qt/LICENSES/LGPL-3.0-only.txt,
# licenses/GPL-3.0.txt, mingw-w64-runtime.txt) is in the output.
named=$(cat "$notices"/THIRD-PARTY-NOTICES.txt "$notices"/Qt-NOTICE.txt "$notices"/README.txt \
    | grep -oE '\b((qt|licenses|mingw-w64)/[A-Za-z0-9./_-]*|[A-Za-z0-9_.-]+\.txt)\b' | sort -u)
[[ $named == *qt/LICENSES/LGPL-3.0-only.txt* ]] || fail "the notices do not name the LGPL's text"
for path in $named; do
    [[ -e $out/${path%/} ]] || fail "the notices name $path, which the script does not write"
done
[[ -s $out/mingw-w64-runtime.txt && -s $out/gcc-runtime-library-exception.txt ]] || fail "runtime notices missing"
cmp -s "$out/LICENSE.txt" "$source_dir/LICENSE" || fail "LICENSE.txt is not the project's licence"
[[ -f $out/qt/patches/debian/cve-fix.diff && -f $out/qt/patches/debian/series ]] || fail "Debian's patches not copied"

list=$out/qt/third-party.txt
for shipped in "Data Compression Library (zlib) 1.2.13" "zlib licence words" "and Mark Adler" \
    "Adobe Glyph List" "aglfn licence words"; do
    grep -qF "$shipped" "$list" || fail "third-party.txt lacks '$shipped'"
done
grep -qF "XCB" "$list" && fail "third-party.txt lists the X11-only XCB part"

# Refusals: each leaves an error that says why.
refuse() { # refuse WHAT EXPECTED-MESSAGE [QT_SOURCE_DIR]
    if bash "$script" "${3:-$qt}" "$work/refused" >"$work/log" 2>&1; then
        fail "$1: the script succeeded"
    elif ! grep -qF "$2" "$work/log"; then
        fail "$1: no message '$2'"
        cat "$work/log"
    fi
}
sed -i "1s/($version)/(6.5.0+dfsg-1)/" "$qt/debian/changelog"
refuse "a Qt source of another version" "update the notice"
sed -i "1s/(6.5.0+dfsg-1)/($version)/" "$qt/debian/changelog"
rm "$qt/src/3rdparty/zlib/LICENSE"
refuse "an attribution without its licence file" "missing licence file"
refuse "no Qt source at all" "is not an unpacked qt6-base source package" "$work/nowhere"

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "all notice checks passed"
