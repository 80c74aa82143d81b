#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Gathers what the Windows release ships about the software of others: the notices in
# packaging/windows/notices/, Qt's licence texts, attributions and Debian patches from
# the Qt source tree the release was built from, the release's own Qt patches, and the
# compilers' copyright records.
#
#   collect-notices.sh QT_SOURCE_DIR OUTPUT_DIR
#
# QT_SOURCE_DIR is the unpacked Debian source package (dpkg-source -x) of qt6-base.
# OUTPUT_DIR is made if missing; files of the same name in it are replaced.
set -euo pipefail

if (($# != 2)); then
    echo "usage: collect-notices.sh QT_SOURCE_DIR OUTPUT_DIR" >&2
    exit 2
fi
qt=$1
out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
notices=$here/notices

die() {
    echo "collect-notices: $*" >&2
    exit 1
}
[[ -f $qt/debian/changelog && -d $qt/LICENSES && -d $qt/src/3rdparty ]] \
    || die "$qt is not an unpacked qt6-base source package"

# The notice names the source package's version: the tree must be that version.
qt_version=$(sed -n '1s/^qt6-base (\([^)]*\)).*/\1/p' "$qt/debian/changelog")
grep -qF "qt6-base $qt_version (" "$notices/Qt-NOTICE.txt" \
    || die "the Qt source is qt6-base $qt_version, but Qt-NOTICE.txt names another version: update the notice"

mkdir -p "$out"/{licenses,mingw-w64,qt/LICENSES,qt/patches/debian,qt/patches/korvel}
cp "$notices"/THIRD-PARTY-NOTICES.txt "$notices"/Qt-NOTICE.txt "$notices"/mingw-w64-runtime.txt \
    "$notices"/gcc-runtime-library-exception.txt "$out/"
cp "$repo/LICENSE" "$out/LICENSE.txt"

# Qt's licence texts, Debian's copyright record of the source, Debian's patches.
cp "$qt"/LICENSES/*.txt "$out/qt/LICENSES/"
[[ -f $out/qt/LICENSES/LGPL-3.0-only.txt && -f $out/qt/LICENSES/GPL-3.0-only.txt ]] \
    || die "$qt/LICENSES lacks the LGPL-3.0 or the GPL-3.0 text"
cp "$out/qt/LICENSES/GPL-3.0-only.txt" "$out/licenses/GPL-3.0.txt"
cp "$qt/debian/copyright" "$out/qt/debian-copyright.txt"
if [[ -d $qt/debian/patches ]]; then
    find "$qt/debian/patches" -maxdepth 1 -type f -exec cp {} "$out/qt/patches/debian/" \;
fi
if compgen -G "$repo/packaging/windows/qt-patches/*.patch" >/dev/null; then
    cp "$repo"/packaging/windows/qt-patches/*.patch "$out/qt/patches/korvel/"
fi

# The compilers' runtime: Debian's complete copyright records, where the build runs.
for package in gcc-mingw-w64-base mingw-w64-common; do
    if [[ -f /usr/share/doc/$package/copyright ]]; then
        cp "/usr/share/doc/$package/copyright" "$out/mingw-w64/$package.copyright.txt"
    fi
done

# Qt's attribution files, one entry per third-party part with its licence text. Parts
# that only other platforms, or Qt modules the release does not ship (Network, D-Bus,
# Test), use are left out; a module added to the release must come off this list.
python3 - "$qt" "$out/qt/third-party.txt" <<'EOF'
import glob, json, os, sys

qt, target = sys.argv[1], sys.argv[2]
not_shipped = (
    "src/3rdparty/android/", "src/3rdparty/gradle/", "src/3rdparty/wasm/", "src/3rdparty/xcb/",
    "src/3rdparty/forkfd/", "src/3rdparty/pixman/", "src/3rdparty/libpsl/", "src/corelib/kernel/",
    "src/plugins/platforms/cocoa/", "src/network/", "src/dbus/", "src/testlib/",
)
entries = []
for path in sorted(glob.glob(os.path.join(qt, "src", "**", "qt_attribution.json"), recursive=True)):
    folder = os.path.relpath(os.path.dirname(path), qt) + "/"
    if folder.startswith(not_shipped):
        continue
    with open(path, encoding="utf-8") as f:
        data = json.loads(f.read(), strict=False)
    for entry in data if isinstance(data, list) else [data]:
        files = entry.get("LicenseFile") or entry.get("LicenseFiles") or []
        files = [files] if isinstance(files, str) else files
        entries.append((folder, entry, [os.path.join(os.path.dirname(path), name) for name in files]))
if not entries:
    sys.exit("collect-notices: no attribution files in " + qt)

with open(target, "w", encoding="utf-8") as out:
    out.write("Third-party code in the Qt libraries and plugins of this release\n")
    out.write("=" * 64 + "\n\n")
    out.write("From the attribution files (qt_attribution.json) of the Qt source.\n")
    for folder, entry, licence_files in entries:
        out.write("\n" + "-" * 72 + "\n")
        name = entry.get("Name", entry.get("Id", folder))
        version = entry.get("Version")
        out.write("%s%s\n" % (name, " " + version if version else ""))
        for key in ("QtUsage", "Homepage", "License", "Copyright"):
            if entry.get(key):
                value = entry[key]
                value = "\n".join(value) if isinstance(value, list) else value
                out.write("%s: %s\n" % (key, value.strip().replace("\n", "\n    ")))
        out.write("Source: %s\n" % folder)
        for licence in licence_files:
            if not os.path.isfile(licence):
                sys.exit("collect-notices: %s names a missing licence file %s" % (folder, licence))
            with open(licence, encoding="utf-8", errors="replace") as f:
                out.write("\n" + f.read().rstrip() + "\n")
EOF

echo "collect-notices: notices for qt6-base $qt_version in $out"
