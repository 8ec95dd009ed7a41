#!/usr/bin/env python3
"""What the dynamic loader maps for orvana-viewer: a headless run maps only the few libraries the
program links, none of those it opens on first use (FFmpeg, libcurl, the codecs) nor its modules
(the window, the lesson preview) and their libraries; a window run opens the window module; and
the program, which exports its symbols to its modules, never hands a library one of its own
forwarding entry points.
Usage: startup_test.py VIEWER WINDOW_MODULE OTHER_MODULE... -- LIBRARY_FILE..."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

VIEWER = sys.argv[1]
MODULES = sys.argv[2:sys.argv.index("--")]
WINDOW_MODULE = MODULES[0]
LAZY_FILES = sys.argv[sys.argv.index("--") + 1:]


def soname(path):
    dump = subprocess.run(["objdump", "-p", path], capture_output=True, text=True, check=True)
    return re.search(r"SONAME\s+(\S+)", dump.stdout).group(1)


def needed(path):
    dump = subprocess.run(["objdump", "-p", path], capture_output=True, text=True, check=True)
    return set(re.findall(r"NEEDED\s+(\S+)", dump.stdout))


def linked(path):
    """The file names of every library the loader maps for `path`, its own and theirs (ldd)."""
    out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    return {os.path.basename(p) for p in re.findall(r"(?:=> |^\s*)(/\S+)", out, re.M)}


def exported(path):
    out = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True,
                         check=True).stdout
    return {line.split()[-1].split("@")[0] for line in out.splitlines() if line.strip()}


class Startup(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="orvana-startup-")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def mapped(self, *options, env=None):
        """(status, stderr, the file names of every library the loader mapped) of one run to the
        first frame."""
        script = os.path.join(self.data, "first-frame.script")
        with open(script, "w") as f:
            f.write("frames 1\nquit\n")
        environment = dict(env or os.environ, LD_DEBUG="libs")
        done = subprocess.run([VIEWER, *options, "--script", script, "--data-dir",
                               os.path.join(self.data, "viewer")],
                              capture_output=True, text=True, env=environment, timeout=60)
        names = {os.path.basename(p) for p in re.findall(r"calling init: (\S+)", done.stderr)}
        return done.returncode, done.stderr, names

    def test_a_headless_start_maps_none_of_the_libraries_opened_on_first_use(self):
        status, stderr, names = self.mapped("--headless")
        self.assertEqual(status, 0, stderr[-2000:])
        lazy = {soname(p) for p in LAZY_FILES}
        for module in MODULES:
            lazy |= (needed(module) - linked(VIEWER)) | {os.path.basename(module)}
        self.assertEqual(names & lazy, set())
        # A sanitized build maps its sanitizers' runtimes too; they are not the program's.
        own = {n for n in names if not re.match(r"lib(a|ub|t|l)san\.so", n)}
        self.assertLess(len(own), 10, sorted(own))

    def test_a_window_run_opens_the_module_and_its_libraries(self):
        # A video driver SDL does not have: the module and SDL are loaded, and SDL says no.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["SDL_VIDEODRIVER"] = "orvana-none"
        status, stderr, names = self.mapped("--mute", env=env)
        self.assertNotEqual(status, 0)
        self.assertIn("no display", stderr)
        self.assertIn(os.path.basename(WINDOW_MODULE), names)
        self.assertTrue(any(n.startswith("libSDL2") for n in names), sorted(names))

    def test_the_program_hands_no_library_one_of_its_forwarding_entry_points(self):
        # The program forwards the libraries' entry points it calls; exported, those would take
        # the place of the libraries' own in calls between them.
        ours = exported(VIEWER)
        for path in LAZY_FILES:
            self.assertEqual(sorted(ours & exported(path)), [], path)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
