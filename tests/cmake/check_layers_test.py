#!/usr/bin/env python3
# The include checker against small trees: what a library may include (its own folders, what it
# links, the named exceptions) and the message that refuses the rest.
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else "cmake/check_layers.py"

FOLDERS = """folder lib/low low
folder lib/mid mid
folder lib/top top
"""


class CheckLayers(unittest.TestCase):
    def run_checker(self, files, links="low", allow=""):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            rules = os.path.join(root, "mid.rules")
            stamp = os.path.join(root, "mid.checked")
            with open(rules, "w", encoding="utf-8") as f:
                f.write(f"root {root}\nlibrary mid\nlinks {links}\nroots lib app\n{FOLDERS}{allow}")
                f.writelines(f"file {path}\n" for path in files if path.startswith("lib/mid/"))
            done = subprocess.run([sys.executable, CHECKER, rules, stamp], capture_output=True,
                                  text=True)
            return done.returncode, done.stderr, os.path.exists(stamp)

    def test_accepts_its_own_and_linked_headers_and_headers_not_ours(self):
        code, err, stamped = self.run_checker({
            "lib/mid/a.h": '#include "lib/mid/b.h"\n#include "lib//low/./x.h"\n',
            "lib/mid/b.cpp": ('#include "b.h"\n#include <vector>\n#include "nlohmann/json.hpp"\n'
                              '#include "./a.h"\n'),
        })
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(stamped)

    def test_refuses_what_it_does_not_link_naming_file_include_and_rule(self):
        code, err, stamped = self.run_checker({
            "lib/mid/a.h": '// holds A\n#include "lib/low/x.h"\n  #  include "lib/top/t.h"\n',
            "lib/mid/b.cpp": '#include "../top/t.h"\n#include "app/main.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertFalse(stamped)
        lines = err.splitlines()
        self.assertIn('lib/mid/a.h:3: error: includes "lib/top/t.h" of top, which mid does not '
                      'link', lines[0])
        self.assertIn("layer rule: a file includes only headers of its own library and of the "
                      "libraries it links, the layers below it; mid links low", lines[1])
        self.assertIn('lib/mid/b.cpp:1: error: includes "../top/t.h" of top', err)
        self.assertIn('lib/mid/b.cpp:2: error: includes "app/main.h", which no library of the '
                      'layers holds', err)

    def test_an_allowed_arrow_passes_alone_and_a_stale_entry_fails(self):
        allow = "allow lib/mid/a.h lib/top/t.h the widget until it moves\n"
        files = {"lib/mid/a.h": '#include "lib/top/t.h"\n',
                 "lib/mid/b.cpp": '#include "lib/top/t.h"\n'}
        code, err, _ = self.run_checker(files, allow=allow)
        self.assertEqual(code, 1)
        self.assertNotIn("lib/mid/a.h", err)
        self.assertIn("lib/mid/b.cpp:1: error", err)

        code, err, _ = self.run_checker({"lib/mid/a.h": "\n"}, allow=allow)
        self.assertEqual(code, 1)
        self.assertIn("lib/mid/a.h: error: the allow-list accepts its include of lib/top/t.h, "
                      "which it no longer makes; remove that entry (the widget until it moves)",
                      err)


if __name__ == "__main__":
    unittest.main()
