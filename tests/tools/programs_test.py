#!/usr/bin/env python3
"""The command line every program shares: `--version` prints "NAME VERSION" (the project's one
version) on standard output with status 0, and an unknown option is one line on standard error
with status 2.
Usage: programs_test.py VERSION VIEWER BACKEND PACK"""

import subprocess
import sys
import unittest

VERSION, VIEWER, BACKEND, PACK = sys.argv[1:5]
PROGRAMS = {"orvana-viewer": VIEWER, "orvana-backend": BACKEND, "orvana-pack": PACK}


def run(program, *args):
    return subprocess.run([program, *args], capture_output=True, text=True, timeout=30)


class Programs(unittest.TestCase):
    def test_version_names_the_program_and_the_project_version(self):
        for name, program in PROGRAMS.items():
            done = run(program, "--version")
            self.assertEqual((done.returncode, done.stdout, done.stderr),
                             (0, "%s %s\n" % (name, VERSION), ""), name)

    def test_an_unknown_option_is_a_usage_error(self):
        for name in ("orvana-viewer", "orvana-pack"):
            done = run(PROGRAMS[name], "--bogus")
            self.assertEqual(done.returncode, 2, name)
            self.assertEqual(done.stdout, "", name)
            self.assertEqual(len(done.stderr.splitlines()), 1, (name, done.stderr))
            self.assertIn("--bogus", done.stderr, name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
