#!/usr/bin/env python3
"""Installs the build into a staging folder (DESTDIR, prefix /usr) as a package would, checks the
desktop's files are where the desktop looks for them, then runs the installed programs: the
installed back end serves the installed sample lessons and the installed viewer, headless, signs
in on them, reading its shipped data from beside itself.
Usage: install_test.py CMAKE BUILD_DIR VERSION"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE, BUILD, VERSION = sys.argv[1:4]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402

SIGN_IN = os.path.join("usr", "share", "orvana-viewer", "sample", "first-start.script")


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stage = tempfile.mkdtemp(prefix="orvana-stage-")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", "/usr"], check=True,
                       env=dict(os.environ, DESTDIR=cls.stage), stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.stage, ignore_errors=True)

    def staged(self, *parts):
        return os.path.join(self.stage, "usr", *parts)

    def test_the_desktop_finds_the_programs_the_launchers_and_the_icons(self):
        for name in ("orvana-viewer", "orvana-backend", "orvana-pack"):
            self.assertTrue(os.access(self.staged("bin", name), os.X_OK), name)
        entries = [self.staged("share", "applications", n)
                   for n in ("orvana-viewer.desktop", "orvana-viewer-link.desktop")]
        for entry in entries:
            self.assertTrue(os.path.isfile(entry), entry)
        if shutil.which("desktop-file-validate"):
            done = subprocess.run(["desktop-file-validate", *entries], capture_output=True,
                                  text=True)
            self.assertEqual((done.returncode, done.stdout), (0, ""), done.stdout)
        for size in ("16x16", "32x32", "48x48", "256x256"):
            self.assertTrue(os.path.isfile(self.staged(
                "share", "icons", "hicolor", size, "apps", "orvana-viewer.png")), size)
        self.assertTrue(os.path.isfile(self.staged(
            "share", "icons", "hicolor", "scalable", "apps", "orvana-viewer.svg")))
        for name in ("orvana-viewer", "orvana-backend", "orvana-pack"):
            page = self.staged("share", "man", "man1", name + ".1.gz")
            self.assertTrue(os.path.isfile(page), page)
        for doc in ("README.md", "copyright", "changelog.gz", os.path.join("docs", "driver.md")):
            self.assertTrue(os.path.isfile(self.staged("share", "doc", "orvana-viewer", doc)), doc)

    def test_the_installed_viewer_opens_its_window_module(self):
        # A video driver SDL does not have: the module and SDL load, and SDL says no.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["SDL_VIDEODRIVER"] = "orvana-none"
        work = tempfile.mkdtemp(prefix="orvana-installed-window-")
        try:
            done = subprocess.run([self.staged("bin", "orvana-viewer"), "--mute", "--data-dir",
                                   work, "--max-seconds", "1"], capture_output=True, text=True,
                                  env=env, timeout=60)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("no display", done.stderr)

    def test_the_installed_viewer_signs_in_on_the_installed_back_end(self):
        done = subprocess.run([self.staged("bin", "orvana-viewer"), "--version"],
                              capture_output=True, text=True)
        self.assertEqual(done.stdout, "orvana-viewer %s\n" % VERSION)
        work = tempfile.mkdtemp(prefix="orvana-installed-run-")
        try:
            with e2e.Backend(self.staged("bin", "orvana-backend"),
                             self.staged("share", "orvana-viewer", "sample"), workdir=work) as backend:
                viewer_dir = os.path.join(work, "viewer")
                os.makedirs(viewer_dir)
                with open(os.path.join(self.stage, SIGN_IN)) as f:
                    run = e2e.run_viewer(self.staged("bin", "orvana-viewer"), f.read(), viewer_dir,
                                         backend.url)
            self.assertEqual(run.status, 0, run.stderr)
            self.assertNotIn("translation table", run.stderr.lower())
            self.assertTrue(run.first("session", action="signed-in"), run.stdout)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
