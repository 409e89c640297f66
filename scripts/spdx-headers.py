#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every source file of the project names its licence.

  spdx-headers.py [ROOT]         list the files without the SPDX line; fail if any
  spdx-headers.py --add [ROOT]   give them the line (after a #! line, if any)
"""
import os
import sys

LICENSE = "GPL-3.0-or-later"
TAG = "SPDX-License-Identifier: " + LICENSE
FOLDERS = ["src", "tests", "bench", "tools", "scripts", "cmake", "packaging", "resources", ".ci"]
SKIP = {"corpus", "fixtures"}


def comment_for(name):
    if name.endswith((".h", ".cpp")):
        return "// "
    if name.endswith((".sh", ".py", ".cmake")) or name in ("CMakeLists.txt", "run"):
        return "# "
    return None


def sources(root):
    yield os.path.join(root, "CMakeLists.txt")
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d not in SKIP)
            for name in sorted(files):
                if comment_for(name):
                    yield os.path.join(base, name)


def has_tag(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        head = [f.readline() for _ in range(3)]
    return any(TAG in line for line in head)


def add_tag(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    line = comment_for(os.path.basename(path)) + TAG + "\n"
    if text.startswith("#!"):
        first, _, rest = text.partition("\n")
        text = first + "\n" + line + rest
    else:
        text = line + text
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)


def main(argv):
    add = "--add" in argv
    args = [a for a in argv if a != "--add"]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    missing = [p for p in sources(root) if os.path.isfile(p) and not has_tag(p)]
    if add:
        for path in missing:
            add_tag(path)
        return 0
    for path in missing:
        print("no licence line (" + TAG + "): " + os.path.relpath(path, root))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
