#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages the way the README says (cpack -G DEB in the build folder)
# and checks them as Debian would: what each package holds, how they depend on each
# other, the copyright files, and lintian. Then unpacks them into one tree and uses it:
# the programs run on the library package alone, a C program builds against the
# development package, and the Python module imports.
#
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build_dir=$2
version=$3
# Debian keeps libraries in the architecture's own folder (multiarch).
libdir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

echo "== cpack -G DEB"
if ! (cd "$build_dir" && cpack -G DEB -B "$work/deb") >"$work/cpack.out" 2>&1; then
    cat "$work/cpack.out"
    echo "FAIL: cpack"
    exit 1
fi
arch=$(dpkg --print-architecture)
declare -A deb=(
    [libkorvel-link1]=$work/deb/libkorvel-link1_${version}_$arch.deb
    [libkorvel-link-dev]=$work/deb/libkorvel-link-dev_${version}_$arch.deb
    [korvel-remote]=$work/deb/korvel-remote_${version}_$arch.deb
    [python3-korvel-link]=$work/deb/python3-korvel-link_${version}_all.deb
)
made=$(cd "$work/deb" && ls -- *.deb | sort | tr '\n' ' ')
expected=$(for p in "${!deb[@]}"; do basename "${deb[$p]}"; done | sort | tr '\n' ' ')
[[ $made == "$expected" ]] || fail "packages made: $made; expected: $expected"
for p in "${!deb[@]}"; do
    [[ -f ${deb[$p]} ]] || { echo "FAIL: no package $p"; exit 1; }
done

echo "== contents"
for p in "${!deb[@]}"; do
    dpkg-deb -c "${deb[$p]}" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/$p.files"
done
# Each package holds what Debian puts there and nothing of the others' (a pattern per
# line, all of a package's files must match one of its patterns and each pattern a file).
declare -A holds=(
    [libkorvel-link1]="$libdir/libkorvel-link\.so\.1
$libdir/libkorvel-link\.so\.$version"
    [libkorvel-link-dev]="$libdir/libkorvel-link\.so
/usr/include/korvel/korvel_link\.h
/usr/include/korvel/korvel_link_ext\.h
/usr/include/korvel/korvel_link(_[a-z]+)?\.h
$libdir/pkgconfig/korvel-link\.pc
$libdir/cmake/KorvelLink/KorvelLinkConfig\.cmake
$libdir/cmake/KorvelLink/KorvelLinkConfigVersion\.cmake"
    [korvel-remote]="/usr/bin/korvel-remote
/usr/bin/korvel-tester
/usr/bin/korvel-link
/usr/share/applications/korvel-remote\.desktop
/usr/share/applications/korvel-tester\.desktop
/usr/share/icons/hicolor/scalable/apps/korvel-remote\.svg
/usr/share/icons/hicolor/scalable/apps/korvel-tester\.svg
/usr/share/icons/hicolor/(16x16|24x24|32x32|48x48|64x64|128x128|256x256)/apps/korvel-(remote|tester)\.png
/usr/share/man/man1/korvel-remote\.1\.gz
/usr/share/man/man1/korvel-tester\.1\.gz
/usr/share/man/man1/korvel-link\.1\.gz
/usr/share/man/man7/korvel-link\.7\.gz
/usr/share/doc/korvel-remote/wire-protocol\.md"
    [python3-korvel-link]="/usr/lib/python3/dist-packages/korvel_link/__init__\.py
/usr/share/doc/python3-korvel-link/examples/terminal_agent\.py"
)
for p in "${!deb[@]}"; do
    patterns="${holds[$p]}
/usr/share/doc/$p/copyright
/usr/share/doc/$p/changelog\.gz"
    while IFS= read -r file; do
        grep -qxE -f <(echo "$patterns") <<<"$file" || fail "$p holds $file, which is not its to hold"
    done <"$work/$p.files"
    while IFS= read -r pattern; do
        grep -qxE -- "$pattern" "$work/$p.files" || fail "$p lacks $pattern"
    done <<<"$patterns"
done
[[ $(grep -c '/apps/korvel-.*\.png$' "$work/korvel-remote.files") == 14 ]] || fail "korvel-remote: not 14 PNG icons"

dpkg-deb --fsys-tarfile "${deb[libkorvel-link1]}" | tar -xO ".$libdir/libkorvel-link.so.$version" >"$work/library"
soname=$(readelf -d "$work/library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libkorvel-link.so.1 ]] || fail "SONAME is '$soname', not libkorvel-link.so.1 (the package's name)"

echo "== relations"
field() { dpkg-deb -f "${deb[$1]}" "$2"; }
control() { dpkg-deb --ctrl-tarfile "${deb[$1]}" | tar -xO "./$2" 2>/dev/null; }
check_field() { # check_field PACKAGE FIELD EXTENDED-REGEX
    local value
    value=$(field "$1" "$2")
    [[ $value =~ $3 ]] || fail "$1 $2: '$value' does not match '$3'"
}
v=${version//./\\.}
check_field libkorvel-link1 Section '^libs$'
check_field libkorvel-link1 Depends '(^|, )libc6 \(>= [0-9.]+\)(,|$)'
check_field libkorvel-link1 Depends '(^|, )libstdc\+\+6 \(>= [0-9.]+\)(,|$)'
[[ $(field libkorvel-link1 Depends) != *korvel* ]] || fail "libkorvel-link1 depends on itself"
check_field libkorvel-link-dev Section '^libdevel$'
check_field libkorvel-link-dev Depends "^libkorvel-link1 \(= $v\)$"
check_field korvel-remote Depends "(^|, )libkorvel-link1 \(>= $v\)(,|$)"
check_field korvel-remote Depends '(^|, )libqt6widgets6 \(>= 6[0-9.~a-z]*\)(,|$)'
check_field korvel-remote Depends '(^|, )libqt6core6 \(>= 6[0-9.~a-z]*\)(,|$)'
[[ $(field korvel-remote Depends) != *-dev* ]] || fail "korvel-remote depends on a development package"
check_field korvel-remote Suggests '^python3-korvel-link$'
check_field python3-korvel-link Architecture '^all$'
check_field python3-korvel-link Section '^python$'
check_field python3-korvel-link Depends "^python3:any, libkorvel-link1 \(>= $v\)$"
for p in "${!deb[@]}"; do
    check_field "$p" Source '^korvel-remote$'
    check_field "$p" Version "^$v$"
    [[ $(field "$p" Description | head -1) != "$(field korvel-remote Description | head -1)" || $p == korvel-remote ]] \
        || fail "$p has korvel-remote's synopsis"
done
[[ $(control libkorvel-link1 shlibs) == "libkorvel-link 1 libkorvel-link1 (>= $version)" ]] \
    || fail "libkorvel-link1 shlibs: '$(control libkorvel-link1 shlibs)'"
[[ $(control libkorvel-link1 triggers) == "activate-noawait ldconfig" ]] || fail "libkorvel-link1 has no ldconfig trigger"
for p in libkorvel-link1 libkorvel-link-dev korvel-remote; do
    for script in preinst postinst prerm postrm; do
        control "$p" "$script" >/dev/null && fail "$p has a $script script"
    done
done
control python3-korvel-link postinst | grep -q 'py3compile -p python3-korvel-link' || fail "python3-korvel-link is not byte-compiled"
control python3-korvel-link prerm | grep -q 'py3clean -p python3-korvel-link' || fail "python3-korvel-link leaves byte code"

echo "== copyright"
for p in "${!deb[@]}"; do
    dpkg-deb --fsys-tarfile "${deb[$p]}" | tar -xO "./usr/share/doc/$p/copyright" >"$work/$p.copyright"
done
for p in "${!deb[@]}"; do
    cmp -s "$work/$p.copyright" "$work/korvel-remote.copyright" || fail "$p: a copyright file of its own"
done
copyright=$work/korvel-remote.copyright
head -1 "$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright is not in the machine-readable format"
python3 - "$copyright" "$source_dir/LICENSE" <<'EOF' || fail "copyright paragraphs"
# Every Files paragraph names a licence that a stand-alone License paragraph (or the
# paragraph itself) spells out; the project's own licence is the LICENSE file's text.
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
paragraphs = [p for p in re.split(r"\n\s*\n", text.strip())]
fields = []
for p in paragraphs:
    f, key = {}, None
    for line in p.splitlines():
        if line.startswith((" ", "\t")):
            f[key] += "\n" + line.strip()
        else:
            key, _, value = line.partition(":")
            f[key] = value.strip()
    fields.append(f)
header, rest = fields[0], fields[1:]
assert "Upstream-Name" in header, "no Upstream-Name"
defined = {f["License"].split("\n")[0] for f in rest if "Files" not in f}
files = [f for f in rest if "Files" in f]
assert files and files[0]["Files"] == "*", "first Files paragraph is not Files: *"
for f in files:
    assert f.get("Copyright"), "Files: %s without Copyright" % f["Files"]
    name, _, body = f["License"].partition("\n")
    for part in re.split(r"\s+(?:or|and)\s+", name):
        assert body or part in defined, "licence %s of %s is not spelled out" % (part, f["Files"])
assert files[0]["License"].split("\n")[0] == "Expat", "the project's licence is not Expat (MIT)"
project = next(f for f in rest if "Files" not in f and f["License"].startswith("Expat"))
words = lambda s: re.sub(r"[\s.]+", " ", s).strip()
licence = open(sys.argv[2], encoding="utf-8").read()
body = licence[licence.index("Permission is hereby granted"):]
assert words(body) in words(project["License"]), "the Expat text differs from LICENSE"
EOF

echo "== lintian"
lintian --allow-root "${deb[@]}" >"$work/lintian.out" 2>&1 || true
cat "$work/lintian.out"
grep -qE '^[EW]: ' "$work/lintian.out" && fail "lintian errors or warnings"

echo "== the packages, unpacked into one tree"
root=$work/root
for p in libkorvel-link1 korvel-remote; do dpkg-deb -x "${deb[$p]}" "$root"; done
[[ $("$root/usr/bin/korvel-link" --version | head -1) == "korvel-link $version" ]] \
    || fail "korvel-link does not run on the library package"
found=$(LD_LIBRARY_PATH= ldd "$root/usr/bin/korvel-link" | sed -n 's/.*libkorvel-link\.so\.1 => \([^ ]*\) .*/\1/p')
[[ -n $found && $(realpath "$found") == $(realpath "$root$libdir/libkorvel-link.so.1") ]] \
    || fail "korvel-link finds '$found', not the packaged library"
dpkg-deb -x "${deb[libkorvel-link-dev]}" "$root"
cc -o "$work/agent-ping" "$source_dir/tests/install/consumer/agent_ping.c" \
    $(PKG_CONFIG_PATH="$root$libdir/pkgconfig" pkg-config --cflags --libs korvel-link) -Wl,-rpath,"$root$libdir" \
    || fail "a C program does not build against the development package"
dpkg-deb -x "${deb[python3-korvel-link]}" "$root"
env -u KORVEL_LINK_LIBRARY PYTHONPATH="$root/usr/lib/python3/dist-packages" python3 -c "
import korvel_link
korvel_link.load_library()
" || fail "the Python module does not load the packaged library"

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "all package checks passed"
