#!/usr/bin/env python3
"""Runs the layer check (the program given as the first argument) on small trees made here.

Each case starts from a tree of three libraries, base <- mid <- top, and changes or adds files;
the check must pass or fail with the lines the case names.
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "LayerCheck.py")

TREE = {
    # A comment that names a library above, and a commented-out include of one: neither counts.
    "common/base/CMakeLists.txt": "# zrn_top builds on this (a comment)\nzrn_library(zrn_base)\n",
    "common/base/Base.h": "#pragma once\n",
    "common/base/Base.cpp": '#include "base/Base.h"\n// #include "top/Top.h"\n',
    "common/mid/CMakeLists.txt": 'zrn_library(zrn_mid DEPS zrn_base "PUBLIC_LIBS" Qt6::Core)\n',
    "common/mid/Mid.h": '#pragma once\n#include "base/Base.h"\n',
    "common/mid/Mid.cpp": '#include "mid/Mid.h"\n',
    # Two floors down is below too; a header beside the source is the folder's own.
    "common/top/CMakeLists.txt": "zrn_library(zrn_top\n            DEPS zrn_mid) # the middle\n"
                                 "target_link_libraries(zrn_top PUBLIC Threads::Threads)\n",
    "common/top/Top.h": "#pragma once\n",
    "common/top/Top.cpp": '#include "Top.h"\n  #  include "base/Base.h"\n#include <vector>\n',
}

SIDE = {
    "common/side/CMakeLists.txt": "zrn_library(zrn_side DEPS zrn_base)\n",
    "common/side/Side.h": "#pragma once\n",
}

CYCLE = {"common/base/CMakeLists.txt": "zrn_library(zrn_base)\ntarget_link_libraries(zrn_base PUBLIC\n  zrn_top)\n"}
UP = {"common/base/Base.cpp": '#include "base/Base.h"\n#include "mid/Mid.h"\n'}

# name, files changed or added, known list, exit status, lines the output must hold
CASES = [
    ("clean", {}, "", 0, ["Layer check: 3 libraries, 3 arrows, 0 known to go up"]),
    ("cycle", CYCLE, "", 1, ["the DEPS form a cycle: base -> top -> mid -> base",
                             "common/base/CMakeLists.txt links zrn_top"]),
    ("cycle listed", CYCLE, "# why it stays\nbase -> top: the base reports to the top\n", 0,
     ["Layer check: 3 libraries, 4 arrows, 1 known to go up"]),
    ("header above", UP, "", 1, ["base uses mid, which is not below it",
                                 'common/base/Base.cpp:2 includes "mid/Mid.h"']),
    ("header above listed", UP, "base -> mid: the base reads the middle\n", 0, ["1 known to go up"]),
    ("header of a library not in the DEPS", dict(SIDE, **{"common/top/Top.cpp": '#include "side/Side.h"\n'}), "", 1,
     ["top uses side, which is not below it", 'common/top/Top.cpp:1 includes "side/Side.h"']),
    ("listed arrow gone", {}, "mid -> top: it used to\n", 1,
     ["mid -> top is in the known list but no longer goes up: remove its line"]),
    ("listed arrow without a reason", {}, "mid -> top\n", 1, ['not "<folder> -> <folder>: <why>": mid -> top']),
]


class LayerCheckTest(unittest.TestCase):
    def run_check(self, files, known):
        with tempfile.TemporaryDirectory() as root:
            for path, text in dict(TREE, **files).items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            with open(os.path.join(root, "known.txt"), "w", encoding="utf-8") as f:
                f.write(known)
            return subprocess.run([sys.executable, CHECK, "--root", root, "--known", os.path.join(root, "known.txt")],
                                  capture_output=True, text=True, timeout=60)

    def test_cases(self):
        for name, files, known, status, lines in CASES:
            with self.subTest(name):
                result = self.run_check(files, known)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                for line in lines:
                    self.assertIn(line, result.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
