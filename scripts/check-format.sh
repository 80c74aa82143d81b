#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks every tracked C++ source and header against the checked-in .clang-format.
# Prints the files that differ and exits 1 when there is any; fix them with
# clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "check-format.sh: clang-format is not installed" >&2; exit 2; }
differ=0
while IFS= read -r -d '' file; do
    if ! clang-format --style=file "$file" | cmp -s - "$file"; then
        echo "$file"
        differ=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')
if ((differ)); then
    echo "These files differ from .clang-format (clang-format -i FILE)." >&2
    exit 1
fi
