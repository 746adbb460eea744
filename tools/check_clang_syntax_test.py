#!/usr/bin/env python3
"""Tests of check_clang_syntax.py on small generated source trees.

  check_clang_syntax_test.py [--compiler clang++]
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_clang_syntax.py")
COMPILER = "clang++"

ANIM = "#pragma once\nclass Anim {\npublic:\n  virtual ~Anim() = default;\n  int frame = 0;\n};\n"
# The fault the check is for: inline code of a header destroys an owning pointer to a class
# the header only declares. GCC takes it; clang does not, where nothing completes the class.
SCENES_DECLARED = ("#pragma once\n#include <memory>\n#include <vector>\nclass Anim;\n"
                   "struct Scenes {\n  std::vector<std::unique_ptr<Anim>> anims;\n"
                   "  void Clear() { anims.clear(); }\n};\n")
SCENES_COMPLETE = SCENES_DECLARED.replace("class Anim;\n", '#include "anim.h"\n')
BOARD = '#include "scenes.h"\n\nint Count(Scenes& s) { s.Clear(); return 1; }\n'


def make_tree(root, files):
    """Lays out src/ with only these files (the build folder and what the check keeps there
    stay, so that one precompiled prelude serves every tree of a test)."""
    source = os.path.join(root, "src")
    build = os.path.join(root, "build")
    shutil.rmtree(source, ignore_errors=True)
    os.makedirs(build, exist_ok=True)
    entries = []
    for rel, text in files.items():
        path = os.path.join(source, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        if rel.endswith(".cpp"):
            entries.append({"directory": build, "file": path, "output": "engine.dir/" + rel + ".o",
                            "arguments": ["c++", "-std=c++20", "-I" + source, "-Wall", "-o",
                                          "engine.dir/" + rel + ".o", "-c", path]})
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump(entries, f)
    return source, build


def run(source, build, *extra):
    result = subprocess.run([sys.executable, CHECKER, "--build", build, "--source", source, "--compiler", COMPILER,
                             "--jobs", "2"] + list(extra), capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


class CheckClangSyntaxTest(unittest.TestCase):
    def test_verdict_per_tree(self):
        cases = [
            # (name, files, exit status, texts the output shows)
            ("class only declared, nothing completes it",
             {"anim.h": ANIM, "scenes.h": SCENES_DECLARED, "board.cpp": BOARD},
             1, ["clang rejects board.cpp", "incomplete type 'Anim'", "1 rejected"]),
            # The precompiled standard headers are read first in every source; they must not
            # hide the fault in a source that reads the standard headers itself, either.
            ("class only declared, the source reads standard headers first",
             {"anim.h": ANIM, "scenes.h": SCENES_DECLARED,
              "board.cpp": "#include <string>\n#include <memory>\n" + BOARD},
             1, ["clang rejects board.cpp", "1 rejected"]),
            ("the header completes the class",
             {"anim.h": ANIM, "scenes.h": SCENES_COMPLETE, "board.cpp": BOARD},
             0, ["1 sources", "0 rejected"]),
            ("one bad source among good ones",
             {"anim.h": ANIM, "scenes.h": SCENES_DECLARED, "board.cpp": BOARD,
              "a/ok.cpp": "#include <vector>\nint F() { return int(std::vector<int>(2).size()); }\n"},
             1, ["clang rejects board.cpp", "2 sources", "1 rejected"]),
        ]
        with tempfile.TemporaryDirectory() as root:
            for name, files, status, texts in cases:
                with self.subTest(name):
                    self.check_tree(root, files, status, texts)

    def check_tree(self, root, files, status, texts):
        source, build = make_tree(root, files)
        code, out = run(source, build, "--all")
        self.assertEqual(code, status, out)
        for text in texts:
            self.assertIn(text, out)
        self.assertNotIn("do not precompile", out)
        self.assertTrue(glob.glob(os.path.join(build, "clang-syntax", "prelude-*.pch")), out)

    def test_a_passed_source_is_checked_again_only_when_a_header_it_reads_changes(self):
        with tempfile.TemporaryDirectory() as root:
            source, build = make_tree(root, {"anim.h": ANIM, "scenes.h": SCENES_COMPLETE, "board.cpp": BOARD})
            self.assertEqual(run(source, build)[0], 0)
            code, out = run(source, build)
            self.assertEqual(code, 0, out)
            self.assertIn("1 sources, 0 checked, 1 unchanged", out)
            # Putting the fault back into the header makes the source fail again.
            with open(os.path.join(source, "scenes.h"), "w") as f:
                f.write(SCENES_DECLARED + "// changed\n")
            code, out = run(source, build)
            self.assertEqual(code, 1, out)
            self.assertIn("clang rejects board.cpp", out)

            # A kept prelude that no longer loads (here: damaged) is made again.
            with open(os.path.join(source, "scenes.h"), "w") as f:
                f.write(SCENES_COMPLETE)
            (pch,) = glob.glob(os.path.join(build, "clang-syntax", "prelude-*.pch"))
            with open(pch, "wb") as f:
                f.write(b"not a precompiled header")
            code, out = run(source, build, "--all")
            self.assertEqual(code, 0, out)
            self.assertIn("0 rejected", out)
            with open(pch, "rb") as f:
                self.assertNotEqual(f.read(24), b"not a precompiled header")


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--compiler":
        COMPILER = sys.argv[2]
        del sys.argv[1:3]
    unittest.main()
