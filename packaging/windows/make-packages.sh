#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs a staged Windows release into a zip and an NSIS installer:
#
#   make-packages.sh STAGE_DIR OUT_DIR VERSION
#
# STAGE_DIR is the program folder as build-programs.sh leaves it, with the terminal files
# under MT4/MQL4/. Writes OUT_DIR/korvel-remote-VERSION-windows-x64.zip (the folder
# "Korvel Remote" inside) and OUT_DIR/korvel-remote-VERSION-setup.exe.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
stage=$(cd "${1:?usage: make-packages.sh STAGE_DIR OUT_DIR VERSION}" && pwd)
out=$(mkdir -p "${2:?}" && cd "$2" && pwd)
version=${3:?}

for tool in makensis zip python3; do
    command -v "$tool" >/dev/null || { echo "make-packages: $tool is missing (see scripts/deps.sh)" >&2; exit 2; }
done
for f in korvel-remote.exe korvel-tester.exe MT4/MQL4/Libraries/korvel_link.dll MT4/MQL4/Experts/KorvelAgent.mq4 \
    MT5/MQL5/Libraries/korvel_link.dll MT5/MQL5/Experts/KorvelAgent.mq5; do
    [[ -f $stage/$f ]] || { echo "make-packages: $stage/$f is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The installer's own lists of files: what it writes, and what its uninstaller removes,
# so that it never deletes anything it did not put there.
nsis_path() { local p=${1//\//\\}; echo "$p"; }
{
    echo "!macro KorvelInstallFiles"
    (cd "$stage" && find . -type d | sort) | while IFS= read -r dir; do
        rel=${dir#./}
        [[ $rel == . ]] && rel=
        files=$(cd "$stage/$dir" && find . -maxdepth 1 -type f | sort)
        [[ -z $files ]] && continue
        echo "    SetOutPath \"\$INSTDIR${rel:+\\$(nsis_path "$rel")}\""
        while IFS= read -r f; do
            echo "    File \"$stage/${rel:+$rel/}${f#./}\""
        done <<<"$files"
    done
    echo "    SetOutPath \"\$INSTDIR\""
    echo "!macroend"
    echo "!macro KorvelUninstallFiles"
    (cd "$stage" && find . -type f | sort) | while IFS= read -r f; do
        echo "    Delete \"\$INSTDIR\\$(nsis_path "${f#./}")\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while IFS= read -r d; do
        echo "    RMDir \"\$INSTDIR\\$(nsis_path "${d#./}")\""
    done
    echo "!macroend"
} >"$work/files.nsh"

# The licence page shows the project's licence; Windows edit controls want CRLF.
sed 's/\r\?$/\r/' "$repo/LICENSE" >"$work/LICENSE.txt"
python3 "$here/png-to-ico.py" "$work/korvel-remote.ico" \
    "$repo"/packaging/icons/{16,24,32,48,64,128,256}/korvel-remote.png

setup="$out/korvel-remote-$version-setup.exe"
makensis -V2 -NOCD \
    -DVERSION="$version" -DSTAGE="$stage" -DFILES_NSH="$work/files.nsh" \
    -DLICENSE_TXT="$work/LICENSE.txt" -DICON="$work/korvel-remote.ico" -DOUTFILE="$setup" \
    "$here/installer.nsi"

zipfile="$out/korvel-remote-$version-windows-x64.zip"
rm -f "$zipfile"
ln -s "$stage" "$work/Korvel Remote"
(cd "$work" && zip -qr -X "$zipfile" "Korvel Remote")
echo "make-packages: $setup"
echo "make-packages: $zipfile"
