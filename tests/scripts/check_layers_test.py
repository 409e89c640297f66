#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The layering check fails on each kind of drift between src/layers.txt, the includes and the map."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")

GOOD = {
    "src/layers.txt": "low :\nmid [jack] : low\ntop : mid low\n",
    "src/low/CMakeLists.txt": "",
    "src/low/Low.h": "int Low();\n",
    "src/mid/CMakeLists.txt": "",
    "src/mid/Mid.cpp": '#include "low/Low.h"\n#include <jack/jack.h>\n',
    "src/top/CMakeLists.txt": "",
    "src/top/Top.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n#include <vector>\n',
    "src/mid/Mid.h": "",
    "docs/DEVELOPING.md": "# x\n\n## Layers\n\n```\n top/\n mid/  low/\n```\n",
}


def run(changes):
    with tempfile.TemporaryDirectory() as root:
        files = dict(GOOD)
        files.update(changes)
        for name, text in files.items():
            if text is None:
                continue
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, os.path.join(root, "src")], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayersTest(unittest.TestCase):
    def test_a_consistent_tree_passes(self):
        code, out = run({})
        self.assertEqual(code, 0, out)

    def test_each_drift_fails_with_its_reason(self):
        cases = [
            ("include not allowed", {"src/low/Low.h": '#include "mid/Mid.h"\n'}, "may not include src/mid"),
            ("allowance no include uses", {"src/top/Top.cpp": '#include "mid/Mid.h"\n'}, "top is allowed low, which no include"),
            ("outside library not allowed", {"src/top/Top.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n#include <QWidget>\n'},
             "may not include qt headers"),
            ("outside library allowed but unused", {"src/mid/Mid.cpp": '#include "low/Low.h"\n'}, "mid is allowed jack"),
            ("folder without a line", {"src/extra/Extra.h": "", "src/extra/CMakeLists.txt": ""}, "src/extra has no line"),
            ("line names a folder below it", {"src/layers.txt": "mid [jack] : low\nlow :\ntop : mid low\n"},
             "names low, which has no line above it"),
            ("folder missing from the map", {"docs/DEVELOPING.md": "## Layers\n\n```\n top/ mid/\n```\n"},
             "leaves out low/"),
            ("line without a folder", {"src/top/CMakeLists.txt": None, "src/top/Top.cpp": None}, "src/top has no CMakeLists.txt"),
        ]
        for name, changes, reason in cases:
            with self.subTest(name):
                code, out = run(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(reason, out)


if __name__ == "__main__":
    unittest.main()
