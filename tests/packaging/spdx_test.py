#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every tracked source file names its licence in its first line (its second after a
shebang): "// SPDX-License-Identifier: MIT" in C, C++, MQL4 and MQL5 (public C headers and C
files may use "/* ... */", which every C compiler reads), "# ..." in Python, shell and
CMake.

    spdx_test.py SOURCE_DIR
"""
import os
import subprocess
import sys

SLASHES = "// SPDX-License-Identifier: MIT"
C_BLOCK = "/* SPDX-License-Identifier: MIT */"
HASH = "# SPDX-License-Identifier: MIT"


def expected_lines(name):
    if name.endswith((".h", ".c")):
        return (SLASHES, C_BLOCK)
    if name.endswith((".cpp", ".mq4", ".mq5", ".mqh")):
        return (SLASHES,)
    if name.endswith((".py", ".sh", ".cmake", ".cmake.in")) or name == "CMakeLists.txt":
        return (HASH,)
    return None


def source_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                                check=True, capture_output=True).stdout
        return [name for name in listed.decode().split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        # An unpacked source tarball: every file but build trees.
        found = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not (folder == root and d.startswith("build")) and d != ".git"]
            found += [os.path.relpath(os.path.join(folder, f), root) for f in files]
        return found


def first_lines(path):
    with open(path, "rb") as f:
        head = f.read(4096)
    text = head.decode("utf-8", errors="replace")
    if text.startswith("\ufeff"):
        text = text[1:]
    return [line.rstrip("\r") for line in text.split("\n")[:2]]


def main():
    root = sys.argv[1]
    checked, bad = 0, []
    for name in source_files(root):
        expected = expected_lines(os.path.basename(name))
        path = os.path.join(root, name)
        if expected is None or not os.path.isfile(path):  # deleted but not yet committed
            continue
        checked += 1
        lines = first_lines(path) + [""]
        line = lines[1] if lines[0].startswith("#!") else lines[0]
        if line not in expected:
            bad.append(name)
    if bad:
        print("%d of %d source files lack the line of their kind (//, /* */ or # SPDX-License-Identifier: MIT) at the top:"
              % (len(bad), checked))
        print("\n".join("  " + name for name in sorted(bad)))
        return 1
    if not checked:
        print("no source files found in " + root)
        return 1
    print("all %d source files carry the SPDX line" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
