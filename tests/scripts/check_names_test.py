#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The naming check finds a trailing underscore in code and nowhere else."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-names.py")


def run(text, name="src/low/Low.h"):
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckNamesTest(unittest.TestCase):
    def test_names_outside_code_and_inside_words_pass(self):
        text = (
            "// a comment may say rate_\n"
            "/* and so may\n   a block: text_ */\n"
            'const char* s = "a string with id_ in it";\n'
            'const char* r = R"x(raw "text_" too)x";\n'
            "char c = '_';\n"
            "int snake_case_inside = 0;  // not at the end\n"
            "int _leading = 0;\n"
        )
        code, out = run(text)
        self.assertEqual(code, 0, out)

    def test_each_trailing_underscore_in_code_is_reported_at_its_line(self):
        text = "class A {\n  int rate_ = 0;\n  int old_style_ = 0;\n};\n/* two\nlines */ int b = A().rate_;\n"
        code, out = run(text, "tests/low/LowTest.cpp")
        self.assertEqual(code, 1)
        self.assertIn("tests/low/LowTest.cpp:2: rate_ ends in an underscore", out)
        self.assertIn("tests/low/LowTest.cpp:3: old_style_ ends in an underscore", out)
        self.assertIn("tests/low/LowTest.cpp:6: rate_", out)
        self.assertEqual(out.count("\n"), 3, out)

    def test_other_files_and_folders_are_not_read(self):
        for name in ("src/low/notes.txt", "build/gen/Moc.cpp", "src/low/script.py"):
            code, out = run("int rate_;\n", name)
            self.assertEqual(code, 0, name + out)


if __name__ == "__main__":
    unittest.main()
