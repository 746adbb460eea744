#!/usr/bin/env python3
"""Tests of check_layers.py on small generated source trees."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run(root):
    result = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return result.returncode, result.stdout


# A tree whose includes all flow one way, touching every rule that allows something.
GOOD = {
    "platform/logger.h": "#pragma once\n",
    "platform/render/sprite.h": '#pragma once\n#include "platform/logger.h"\n',
    "scene/node.h": '#pragma once\n#include "platform/render/sprite.h"\n',
    "services/sound.cpp": '#include "scene/node.h"\n#include <vector>\n#include "platform/logger.h"\n',
    "core/world.cpp": '#include "services/sound.h"\n#include "script/vm/exec.h"\n',
    "core/events.cpp": '#include "script/host/host.h"\n',
    "script/api/calls.cpp": '#include "core/world.h"\n#include "script/host/host.h"\n',
    "script/host/host.cpp": '#include "script/vm/exec.h"\n#include "platform/logger.h"\n',
    "script/vm/exec.cpp": '#include "script/bytecode/ops.h"\n#include "platform/logger.h"\n',
    "script/compiler/parse.cpp": '#include "script/support/lists.h"\n',
    "levels/attic.cpp": '#include "script/api/calls.h"\n#include "frontend/menu.h"\n',
    "core/app_main.cpp": '#include "levels/attic.h"\n#include "frontend/menu.h"\n',
    "main.cpp": '#include "frontend/menu.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def test_one_way_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, GOOD)
            code, out = run(root)
            self.assertEqual(code, 0, out)
            self.assertIn("includes flow one way", out)

    def test_each_upward_include_is_named_with_file_and_line(self):
        # (file, text, offending include, its line)
        cases = [
            ("platform/input.cpp", '#include "platform/logger.h"\n\n#include "core/game.h"\n', "core/game.h", 3),
            ("platform/sound.h", '#include "scene/anim.h"\n', "scene/anim.h", 1),
            ("scene/listeners.cpp", '#include "script/api/debug.h"\n', "script/api/debug.h", 1),
            ("services/manager.cpp", '#  include "core/engine.h"\n', "core/engine.h", 1),
            ("core/world.cpp", '#include "levels/attic.h"\n', "levels/attic.h", 1),
            ("script/host/host.cpp", '#include "frontend/menu.h"\n', "frontend/menu.h", 1),
            # The script host takes the world's and the API's hooks instead of including them.
            ("script/host/events.cpp", '#include "core/world.h"\n', "core/world.h", 1),
            ("script/host/host.cpp", '#include "script/api/calls.h"\n', "script/api/calls.h", 1),
            # The leaf uses only itself and the log.
            ("script/vm/exec.cpp", '#include "platform/file_io.h"\n', "platform/file_io.h", 1),
            ("script/compiler/parse.cpp", '#include "script/api/calls.h"\n', "script/api/calls.h", 1),
            ("script/bytecode/ops.cpp", '#include "core/world.h"\n', "core/world.h", 1),
        ]
        for rel, text, include, line in cases:
            with self.subTest(rel=rel), tempfile.TemporaryDirectory() as root:
                make_tree(root, dict(GOOD, **{rel: text}))
                code, out = run(root)
                self.assertEqual(code, 1, out)
                self.assertIn('%s:%d: #include "%s"' % (rel, line, include), out)
                self.assertIn("1 upward include(s)", out)

    def test_every_offence_is_listed(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, dict(GOOD, **{
                "platform/a.cpp": '#include "scene/x.h"\n#include "services/y.h"\n',
                "scene/b.cpp": '#include "core/z.h"\n',
            }))
            code, out = run(root)
            self.assertEqual(code, 1)
            for expected in ('platform/a.cpp:1: #include "scene/x.h"', 'platform/a.cpp:2: #include "services/y.h"',
                             'scene/b.cpp:1: #include "core/z.h"', "3 upward include(s)"):
                self.assertIn(expected, out)

    def test_missing_folder_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            code, _ = run(os.path.join(root, "nothing-here"))
            self.assertEqual(code, 2)


if __name__ == "__main__":
    unittest.main()
