#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails on a name that ends in an underscore in the project's C++ code.

Fields take the plain lower-camel-case names of the program's vocabulary
(docs/DEVELOPING.md, "Names"); a trailing underscore is the other habit, so
one in code (comments and string literals aside) is reported with its file
and line.

  check-names.py ROOT   check ROOT's src/, tests/, bench/ and tools/ (run by ctest as naming_check)
"""
import os
import re
import sys

FOLDERS = ("src", "tests", "bench", "tools")
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
TRAILING = re.compile(r"\b([A-Za-z][A-Za-z0-9_]*_)(?![A-Za-z0-9_])")
# Comments, then raw, string and character literals; what they hold is not code.
NOT_CODE = re.compile(
    r"//[^\n]*|/\*.*?\*/|R\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'",
    re.DOTALL,
)


def blank(match):
    # Keeps the line breaks so the line numbers stay right.
    return re.sub(r"[^\n]", " ", match.group(0))


def check_file(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        code = NOT_CODE.sub(blank, f.read())
    for number, line in enumerate(code.split("\n"), 1):
        for m in TRAILING.finditer(line):
            yield number, m.group(1)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    found = 0
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.join(dirpath, name)
                for number, word in check_file(path):
                    print(f"{os.path.relpath(path, root)}:{number}: {word} ends in an underscore; "
                          f"name it {word[:-1]} (or another word if that is taken)")
                    found += 1
    if found:
        print(f"{found} names end in an underscore", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
