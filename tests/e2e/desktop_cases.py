"""The viewer as a desktop program: where its files go (the XDG base folders, or all under
--data-dir), how it reads its default settings file, and in its window (under a private Xvfb,
skipped without one) the question before it quits a lesson and the size it remembers."""

import json
import os
import subprocess
import unittest

from e2e import Backend, fresh_dir, remove_dir, run_cases
from window_cases import VirtualDisplay, read_png

IN_A_LESSON = """
pref set CurrentSignInMode online
pref set CurrentSceneName "Sistem Tata Surya"
pref set CurrentSceneAuthorID sari-wulandari
pref set CurrentSceneLoader SceneLoader
open SceneLoader
until load-finished within 60
expect-not dialog
"""
LOAD = IN_A_LESSON + "quit\n"
QUESTION = "Leave the lesson and quit Orvana Lab?"


def backend_settings(url):
    base = url.rstrip("/")
    return {"cloudFunctionBaseUrl": base + "/functions/", "videoFunctionBaseUrl": base + "/functions/",
            "storageBaseUrl": base + "/storage/", "signInBaseUrl": base + "/auth/"}


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f)


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(found)


class Desktop(unittest.TestCase):
    def setUp(self):
        self.home = fresh_dir("orvana-e2e-desktop-")
        self.xdg = {kind: os.path.join(self.home, kind) for kind in
                    ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")}
        self.env = dict(os.environ, HOME=self.home, **self.xdg)

    def tearDown(self):
        remove_dir(self.home)

    def viewer(self, *args, script=LOAD):
        return subprocess.run([ARGS.viewer, "--headless", "--script", "-", "--max-seconds", "120",
                               *args], input=script, text=True, capture_output=True,
                              env=self.env, timeout=120)

    def test_the_xdg_folders_hold_the_settings_the_caches_and_the_data(self):
        default = os.path.join(self.xdg["XDG_CONFIG_HOME"], "orvana-viewer", "config.json")
        with Backend(ARGS.backend, ARGS.data) as backend:
            # The back end's addresses come from the default settings file alone.
            write_json(default, backend_settings(backend.url))
            done = self.viewer()
            self.assertEqual(done.returncode, 0, done.stderr)
        cache = files_under(os.path.join(self.xdg["XDG_CACHE_HOME"], "orvana-viewer"))
        data = files_under(os.path.join(self.xdg["XDG_DATA_HOME"], "orvana-viewer"))
        self.assertTrue(any(f.startswith("ArchiveCache/") for f in cache), cache)
        self.assertFalse(any(f.startswith("ArchiveCache/") for f in data), data)
        self.assertIn("preferences.sqlite", data)
        self.assertTrue(any(f.startswith("persistent/SavedScenes/") for f in data), data)

        # --config wins over the default file; a refused file names itself, default or not.
        other = os.path.join(self.home, "other.json")
        write_json(other, {"noSuchSetting": 1})
        for args, named in (((), default), (("--config", other), other)):
            write_json(default, {"requestStallSeconds": -1} if not args else {})
            done = self.viewer(*args, script="quit\n")
            self.assertEqual(done.returncode, 2, (args, done.stderr))
            self.assertIn(named, done.stderr)

    def test_a_data_dir_holds_every_file_of_the_run(self):
        data_dir = os.path.join(self.home, "run")
        with Backend(ARGS.backend, ARGS.data) as backend:
            write_json(os.path.join(data_dir, "config.json"), backend_settings(backend.url))
            done = self.viewer("--data-dir", data_dir)
            self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(any(f.startswith("ArchiveCache/") for f in files_under(data_dir)))
        for folder in self.xdg.values():
            self.assertEqual(files_under(folder), [], folder)


class DesktopWindow(unittest.TestCase):
    def run_window(self, display, backend, data_dir, script, *args):
        asan = os.environ.get("ASAN_OPTIONS", "")
        env = dict(os.environ, DISPLAY=display.display, LIBGL_ALWAYS_SOFTWARE="1",
                   SDL_AUDIODRIVER="dummy",
                   ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
        events = os.path.join(data_dir, "events.jsonl")
        done = subprocess.run(
            [ARGS.viewer, "--data-dir", data_dir, "--backend", backend.url, "--fixed-step",
             "--mute", "--script", "-", "--events", events, "--max-seconds", "120", *args],
            input=script, text=True, capture_output=True, env=env, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        with open(events) as f:
            return [json.loads(line) for line in f if line.strip()]

    def test_escape_asks_before_it_quits_a_lesson_and_the_window_keeps_its_size(self):
        with VirtualDisplay() as display:
            if not display.display:
                self.skipTest("no display for the window: Xvfb is missing or did not start")
            data_dir = fresh_dir("orvana-e2e-desktop-window-")
            try:
                with Backend(ARGS.backend, ARGS.data) as backend:
                    # No stays in the lesson; Yes posts the visit, then quits.
                    events = self.run_window(display, backend, data_dir, IN_A_LESSON + """
key escape
until dialog "%s" within 2
press No
frames 5
expect-not quit
key escape
until dialog "%s" within 2
press Yes
until stats-posted within 10
frames 5
""" % (QUESTION, QUESTION), "--window-size", "640x360")
                    kinds = [e["type"] for e in events]
                    self.assertEqual([e["buttons"] for e in events if e["type"] == "dialog"],
                                     [["Yes", "No"], ["Yes", "No"]])
                    self.assertIn("quit", kinds)
                    self.assertLess(kinds.index("stats-posted"), kinds.index("quit"))
                    with open(os.path.join(data_dir, "window.json")) as f:
                        self.assertEqual(json.load(f)["width"], 640)

                    # The next window opens at the remembered size and shows the question over
                    # the lesson.
                    shot = os.path.join(data_dir, "question.png")
                    self.run_window(display, backend, data_dir, IN_A_LESSON + """
key escape
until dialog "%s" within 2
wait 0.5
""" % QUESTION, "--screenshot", shot)
                width, height, bpp, rows = read_png(shot)
                self.assertEqual((width, height), (640, 360))
                centre_row = rows[height // 2 - 40]  # inside the panel, above its buttons
                self.assertTrue(all(abs(centre_row[(width // 2 - 120) * bpp + k] - v) < 8
                                    for k, v in enumerate((31, 41, 56))),
                                centre_row[(width // 2 - 120) * bpp:(width // 2 - 119) * bpp])
            finally:
                remove_dir(data_dir)


if __name__ == "__main__":
    run_cases(globals())
