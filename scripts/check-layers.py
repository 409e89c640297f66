#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the folder layering of src/.

Every #include "..." of a file under src/ that names a file of src/ is an edge
from the including file's folder to the included file's folder. The check
fails when a folder includes one that LAYERS does not allow, when a folder is
missing from LAYERS, or when the folder graph (or LAYERS itself) has a cycle.

  check-layers.py [SRC_DIR]           check (run by ctest as layering_check)
  check-layers.py --graph [SRC_DIR]   print the folder graph as it is
"""
import os
import re
import sys

# Which folder may include which: the one place the layering is written down.
# Lowest layers first. A folder may always include its own files; a folder not
# listed here fails the check, so a new folder gets its line when it is made.
LAYERS = {
    # The floor: interfaces to the outside, and facts of the PC keyboard.
    "platform": [],
    "keyboard": [],
    # Qt adapters implementing the platform interfaces.
    "platform/qt": ["platform"],
    # The program's one JACK client, which the JACK output and MIDI input share.
    "platform/jack": [],
    # The heartbeat: the tick thread, the 1 ms timer, the system time.
    "timer": ["platform"],
    # The model: the performance, then the setup and its file format.
    "recorder": ["platform"],
    "setup": ["recorder", "keyboard", "platform"],
    # The sound device: the software mixer, the WAV reader, the outputs.
    "audio/mixer": ["platform"],
    "audio/wav": ["audio/mixer", "platform"],
    "audio/output": ["audio/mixer", "platform"],
    "audio/output/rtaudio": ["audio/output", "audio/mixer", "platform"],
    "audio/output/jack": ["audio/output", "audio/mixer", "platform/jack"],
    "audio/output/pipewire": ["audio/output", "audio/mixer", "platform"],
    # The table of every output back end this build has.
    "audio/output/backends": ["audio/output/jack", "audio/output/rtaudio", "audio/output/pipewire", "audio/output",
                              "audio/mixer", "platform"],
    # The instrument: play modes, voices, fades, above the sound device.
    "engine": ["audio/mixer", "audio/wav", "setup", "recorder", "keyboard", "platform"],
    # The document commands (open, save, the sound folder): setup and engine together.
    "document": ["engine", "audio/mixer", "setup", "recorder", "keyboard", "platform"],
    # Drawing: colours and the drawn widgets.
    "colors": ["platform"],
    "widgets": ["keyboard", "platform"],
    # The window's parts.
    "panel": ["document", "widgets", "colors", "engine", "audio/mixer", "setup", "recorder", "timer", "keyboard", "platform"],
    "about": ["widgets", "platform"],
    "midi": ["setup", "keyboard", "platform"],
    # The MIDI library adapters: with platform/jack and audio/output/jack the
    # only code that includes RtMidi or libjack.
    "midi/rtmidi": ["midi", "platform"],
    "midi/jack": ["midi", "platform/jack"],
    # The window core: input routing, the menus, the window's state.
    "app": ["panel", "about", "midi", "document", "widgets", "colors", "engine", "audio/mixer", "audio/wav", "audio/output",
            "setup", "recorder", "timer", "keyboard", "platform"],
    # The command-line modes.
    "cli": ["document", "engine", "audio/mixer", "audio/wav", "audio/output", "setup", "recorder", "timer", "keyboard",
            "platform"],
    # The top: the Qt application, its window and main(), assembling it all.
    "shell": ["cli", "app", "panel", "about", "midi", "midi/rtmidi", "midi/jack", "document", "widgets", "colors", "engine", "audio/mixer", "audio/wav",
              "audio/output", "audio/output/rtaudio", "audio/output/backends", "setup", "recorder", "timer", "keyboard",
              "platform", "platform/qt", "platform/jack"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_graph(src):
    """{folder: {included folder: [(file, line), ...]}} for includes of src/ files."""
    graph = {}
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        folder = os.path.relpath(dirpath, src).replace(os.sep, "/")
        for name in sorted(filenames):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if not os.path.isfile(os.path.join(src, target)):
                        continue  # a system or generated header, or one beside the file
                    to = os.path.dirname(target)
                    edges = graph.setdefault(folder, {})
                    if to != folder:
                        edges.setdefault(to, []).append((f"{folder}/{name}", number))
    return graph


def find_cycle(edges):
    """One cycle of the graph {node: iterable of nodes} as a list, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for to in sorted(edges.get(node, ())):
            if state.get(to) == "open":
                return stack[stack.index(to):] + [to]
            if to not in state:
                cycle = visit(to)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    graph = folder_graph(src)
    if "--graph" in argv:
        for folder in sorted(graph):
            if folder != "." and graph[folder]:
                print(f"{folder} -> {' '.join(sorted(graph[folder]))}")
        return 0

    problems = []
    cycle = find_cycle({k: v for k, v in LAYERS.items()})
    if cycle:
        problems.append("the allowed table has a cycle: " + " -> ".join(cycle))
    for folder in sorted(graph):
        if folder == ".":
            continue
        if folder not in LAYERS:
            problems.append(f"src/{folder} is not in the layer table of scripts/check-layers.py")
            continue
        for to, where in sorted(graph[folder].items()):
            if to not in LAYERS[folder]:
                file, line = where[0]
                problems.append(f"src/{folder} may not include src/{to} (src/{file}:{line})")
    cycle = find_cycle({k: v.keys() for k, v in graph.items()})
    if cycle:
        problems.append("the folder graph has a cycle: " + " -> ".join(cycle))
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"layering holds: {len(graph)} folders, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
