#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and uses it as a user and another program
# would, with an empty LD_LIBRARY_PATH. (The Debian packages have a test of their own.)
#
#   install_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build_dir=$2
version=$3

work=$(mktemp -d)
listener=
cleanup() {
    [[ -n $listener ]] && kill "$listener" 2>/dev/null && wait "$listener" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@" >"$work/out" 2>&1; then
        echo "ok: $what"
    else
        fail "$what"
        sed 's/^/    /' "$work/out"
    fi
}

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
# On Debian the library goes to the architecture's own folder (multiarch).
multiarch=$(gcc -print-multiarch 2>/dev/null || true)
lib=lib${multiarch:+/$multiarch}
export LD_LIBRARY_PATH=
# Endpoint IDs of this run only.
id=$((20000 + $$ % 20000))

echo "== installed tree"
for program in korvel-remote korvel-tester korvel-link; do
    check "$program --version names the version and the licence" bash -c "'$prefix/bin/$program' --version >'$work/version' \
        && [[ \$(head -1 '$work/version') == '$program $version' ]] && grep -qx 'License: MIT <https://opensource.org/license/mit>' '$work/version'"
    check "$program --help" "$prefix/bin/$program" --help
    check "$program: RUNPATH relative to the program" \
        bash -c "readelf -d '$prefix/bin/$program' | grep -F 'Library runpath: [\$ORIGIN/../$lib]'"
    check "$program: no library path into the build tree" \
        bash -c "! readelf -d '$prefix/bin/$program' | grep -F '$build_dir'"
    # Every long option of the help is in the manual page.
    man_page=$prefix/share/man/man1/$program.1.gz
    # The page is read once: a grep -q that stops early would break the pipe under pipefail.
    man_text=$(zcat "$man_page" | sed 's/\\-/-/g')
    for option in $("$prefix/bin/$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
        grep -qF -- "$option" <<<"$man_text" || fail "$program.1 lacks $option"
    done
done
check "library SONAME is versioned" bash -c "readelf -d '$prefix/$lib/libkorvel-link.so.$version' | grep -F '[libkorvel-link.so.1]'"
check "library links" bash -c "[[ \$(readlink '$prefix/$lib/libkorvel-link.so') == libkorvel-link.so.1 \
    && \$(readlink '$prefix/$lib/libkorvel-link.so.1') == libkorvel-link.so.$version ]]"

"$prefix/bin/korvel-link" listen "$id" >"$work/listen.out" &
listener=$!
for _ in $(seq 100); do
    grep -q "^listening $id" "$work/listen.out" && break
    sleep 0.1
done
check "installed korvel-link ping" "$prefix/bin/korvel-link" ping "$id"
kill "$listener"
wait "$listener" || true
listener=
check "installed korvel-link ping of a stopped endpoint fails" bash -c "! '$prefix/bin/korvel-link' ping $id"

echo "== other programs against the library"
consumer=$source_dir/tests/install/consumer
check "C program built with pkg-config" bash -c "PKG_CONFIG_PATH='$prefix/$lib/pkgconfig' \
    cc -Wall -Wextra -Werror -o '$work/pc-ping' '$consumer/agent_ping.c' \
    \$(PKG_CONFIG_PATH='$prefix/$lib/pkgconfig' pkg-config --cflags --libs korvel-link) -Wl,-rpath,'$prefix/$lib'"
check "C program built with pkg-config runs" "$work/pc-ping" $((id + 1))
check "C program built with the CMake package" bash -c "cmake -S '$consumer' -B '$work/consumer' \
    -DCMAKE_PREFIX_PATH='$prefix' >/dev/null && cmake --build '$work/consumer' >/dev/null"
check "C program built with the CMake package runs" "$work/consumer/agent-ping" $((id + 2))
check "Python module over the installed library" env -u KORVEL_LINK_LIBRARY \
    PYTHONPATH="$prefix/lib/python3/dist-packages" python3 -c "
import korvel_link
with korvel_link.Link() as link:
    assert link.listen($id + 3)
    link.aim($id + 3)
    assert link.running() and link.send(1, 'Fetch_MT4_Data,TradeInfo')
    assert link.receive(timeout=5) == (1, 'Fetch_MT4_Data,TradeInfo')
"

echo "== desktop entries and icons"
for entry in korvel-remote korvel-tester; do
    check "$entry.desktop is valid" desktop-file-validate "$prefix/share/applications/$entry.desktop"
    check "$entry icons" bash -c "cd '$prefix/share/icons/hicolor' && ls scalable/apps/$entry.svg \
        16x16/apps/$entry.png 32x32/apps/$entry.png 48x48/apps/$entry.png 256x256/apps/$entry.png"
done

echo "== documentation"
for doc in copyright changelog.gz wire-protocol.md; do
    check "share/doc/korvel-remote/$doc" test -s "$prefix/share/doc/korvel-remote/$doc"
done
check "no package-only copies of the copyright file" bash -c "! ls '$prefix/share/doc' | grep -v -e '^korvel-remote\$' -e '^python3-korvel-link\$'"

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "all install checks passed"
