#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the module graph of src/ against src/layers.txt, where it is written once.

Every #include "..." of a file under src/ that names a file of src/ is an edge
from the including file's folder to the included file's folder; every
#include <...> of an outside library (Qt, RtAudio, JACK, ...) is a use of that
library. The check fails when
  - a folder includes a folder or an outside library its line does not allow,
  - a line allows a folder or library that no include of the folder uses,
  - a folder with sources has no line, or a line names a folder that is not there,
  - a line names a folder that comes after it (so the table, and the graph, have no cycle),
  - the layer diagram of docs/DEVELOPING.md leaves out a folder of the table.
The build links the folders' libraries from the same file (src/CMakeLists.txt).

  check-layers.py [SRC_DIR]           check (run by ctest as layering_check)
  check-layers.py --graph [SRC_DIR]   print the folder graph as it is
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
LAYER_LINE = re.compile(r'^([a-z0-9/_]+)\s*(?:\[([a-z0-9 ]*)\])?\s*:(.*)$')

# The outside libraries a layer line may name, by the headers that show a use.
OUTSIDE_LIBRARIES = {
    "qt": re.compile(r"^Q[A-Za-z]+(/|$)|^Qt[A-Za-z]+/"),
    "x11": re.compile(r"^(xcb|X11)/"),
    "rtaudio": re.compile(r"^(rtaudio/)?RtAudio\.h$"),
    "rtmidi": re.compile(r"^(rtmidi/)?RtMidi\.h$"),
    "alsa": re.compile(r"^alsa/"),
    "jack": re.compile(r"^jack/"),
    "pipewire": re.compile(r"^(pipewire|spa)/"),
    "pulse": re.compile(r"^pulse/"),
    "lo": re.compile(r"^lo/"),
}


def read_layers(path):
    """[(folder, {outside libraries}, [folders], line number)] in the file's order."""
    layers = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            m = LAYER_LINE.match(line)
            if not m:
                raise SystemExit(f"{path}:{number}: not a layer line: {line}")
            layers.append((m.group(1), set((m.group(2) or "").split()), m.group(3).split(), number))
    return layers


def scan(src):
    """({folder: {included folder: [(file, line)]}}, {folder: {library: [(file, line)]}}, folders with sources)."""
    graph, outside, folders = {}, {}, set()
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        folder = os.path.relpath(dirpath, src).replace(os.sep, "/")
        for name in sorted(filenames):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            folders.add(folder)
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    where = (f"{folder}/{name}", number)
                    m = INCLUDE.match(line)
                    if m:
                        target = m.group(1)
                        if not os.path.isfile(os.path.join(src, target)):
                            continue  # a system or generated header, or one beside the file
                        to = os.path.dirname(target)
                        if to != folder:
                            graph.setdefault(folder, {}).setdefault(to, []).append(where)
                        continue
                    m = SYSTEM_INCLUDE.match(line)
                    if m:
                        for lib, pattern in OUTSIDE_LIBRARIES.items():
                            if pattern.search(m.group(1)):
                                outside.setdefault(folder, {}).setdefault(lib, []).append(where)
    return graph, outside, folders


def diagram_folders(developing):
    """The text of the first code block under '## Layers' in DEVELOPING.md."""
    with open(developing, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^## Layers\n(.*?)^```\n(.*?)^```", text, re.S | re.M)
    return m.group(2) if m else ""


def check(src, developing):
    layers = read_layers(os.path.join(src, "layers.txt"))
    graph, outside, folders = scan(src)
    problems = []
    seen = set()
    for folder, libs, deps, number in layers:
        where = f"src/layers.txt:{number}"
        if folder in seen:
            problems.append(f"{where}: {folder} has a second line")
        for dep in deps:
            if dep not in seen:
                problems.append(f"{where}: {folder} names {dep}, which has no line above it")
        seen.add(folder)
        if not os.path.isfile(os.path.join(src, folder, "CMakeLists.txt")):
            problems.append(f"{where}: src/{folder} has no CMakeLists.txt")
        used = graph.get(folder, {})
        for to, places in sorted(used.items()):
            if to not in deps:
                file, line = places[0]
                problems.append(f"src/{folder} may not include src/{to} (src/{file}:{line})")
        for dep in deps:
            if dep not in used:
                problems.append(f"{where}: {folder} is allowed {dep}, which no include of it uses")
        used_libs = outside.get(folder, {})
        for lib, places in sorted(used_libs.items()):
            if lib not in libs:
                file, line = places[0]
                problems.append(f"src/{folder} may not include {lib} headers (src/{file}:{line})")
        for lib in sorted(libs):
            if lib not in OUTSIDE_LIBRARIES:
                problems.append(f"{where}: {lib} is not an outside library this check knows")
            elif lib not in used_libs:
                problems.append(f"{where}: {folder} is allowed {lib}, which no include of it uses")
    for folder in sorted(folders - seen - {"."}):
        problems.append(f"src/{folder} has no line in src/layers.txt")
    if "." in folders:
        problems.append("src/ itself holds sources: each belongs in a folder with a line in src/layers.txt")
    if developing:
        diagram = diagram_folders(developing)
        for folder in sorted(seen):
            if not re.search(r"(^|[\s(])" + re.escape(folder) + r"/", diagram, re.M):
                problems.append(f"the layer diagram of docs/DEVELOPING.md leaves out {folder}/")
    return problems, len(seen)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if "--graph" in argv:
        graph, outside, _ = scan(src)
        for folder in sorted(set(graph) | set(outside)):
            libs = sorted(outside.get(folder, {}))
            tail = f"  [{' '.join(libs)}]" if libs else ""
            print(f"{folder} -> {' '.join(sorted(graph.get(folder, {})))}{tail}")
        return 0
    developing = os.path.join(src, "..", "docs", "DEVELOPING.md")
    problems, count = check(src, developing if os.path.isfile(developing) else None)
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"layering holds: {count} folders, every allowance used, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
