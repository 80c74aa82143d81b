#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source file names its licence in its first line (its second after a
# shebang): "// SPDX-License-Identifier: MIT" in C, C++ and MQL4, "# ..." in Python,
# shell and CMake.
#
#   spdx_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list_files() { git ls-files -z --cached --others --exclude-standard; }
else
    # An unpacked source tarball: every file but build trees.
    list_files() { find . -path './build*' -prune -o -type f -printf '%P\0'; }
fi

checked=0
bad=()
while IFS= read -r -d '' file; do
    [[ -f $file ]] || continue # deleted but not yet committed
    case ${file##*/} in
    *.cpp | *.h | *.c | *.mq4 | *.mqh) expected='// SPDX-License-Identifier: MIT' ;;
    *.py | *.sh | *.cmake | *.cmake.in | CMakeLists.txt) expected='# SPDX-License-Identifier: MIT' ;;
    *) continue ;;
    esac
    checked=$((checked + 1))
    # The first two lines, without a UTF-8 byte order mark or a carriage return.
    mapfile -t head < <(head -n 2 "$file" | sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//')
    line=${head[0]-}
    [[ $line == '#!'* ]] && line=${head[1]-}
    [[ $line == "$expected" ]] || bad+=("$file")
done < <(list_files)

if ((${#bad[@]})); then
    echo "${#bad[@]} of $checked source files lack the line of their kind (// or # SPDX-License-Identifier: MIT) at the top:"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
((checked > 0)) || { echo "no source files found in $PWD"; exit 1; }
echo "all $checked source files carry the SPDX line"
