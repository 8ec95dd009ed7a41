"""A person's hands in the window: orvana-viewer without --headless under a private Xvfb, on the
sample lesson in the touch window, where only mouse events fed into the window's own event queue
(`window-event`, as the desktop sends them) act: a click on a planet opens its menu, a click on
"Pick Up" picks it up, a click on the sky puts it back, a click on the Sun's information icon opens
its popup. Where things are drawn is read off earlier runs of the same lesson in the same view, as
a person reads it off the screen. Skipped where Xvfb is not installed."""

import json
import os
import subprocess
import unittest

from e2e import Backend, ViewerRun, fresh_dir, remove_dir, run_cases
from window_cases import VirtualDisplay

WIDTH, HEIGHT = 1280, 720

LESSON = """pref set CurrentSignInMode online
pref set CurrentSceneName "Sistem Tata Surya"
pref set CurrentSceneAuthorID sari-wulandari
pref set CurrentSceneAuthorName "Sari Wulandari"
pref set CurrentSceneLoader SceneLoaderNonGyro
open SceneLoader
until load-finished within 60
wait 1
"""

PICK_UP = "WorldObjectContextUICanvas/Panel/Content/PickupObject(Clone)/Control"


def click(x, y):
    """The mouse moved to window pixel (x, y), pressed and released."""
    return ("window-event mouse-move %d %d\nwindow-event mouse-down\nwindow-event mouse-up\n"
            % (round(x), round(y)))


class Hands(unittest.TestCase):
    def window_run(self, display, backend, script):
        events = os.path.join(self.data_dir, "events.jsonl")
        asan = os.environ.get("ASAN_OPTIONS", "")
        env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1",
                   SDL_AUDIODRIVER="dummy",
                   ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
        done = subprocess.run(
            [ARGS.viewer, "--data-dir", os.path.join(self.data_dir, "viewer"), "--backend",
             backend.url, "--fixed-step", "--mute", "--window-size", "%dx%d" % (WIDTH, HEIGHT),
             "--events", events, "--script", "-", "--max-seconds", "120"],
            input=script + "quit\n", text=True, capture_output=True, env=env, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        with open(events, encoding="utf-8") as f:
            run = ViewerRun(done.returncode, [json.loads(l) for l in f if l.strip()],
                            done.stderr, done.stdout)
        os.remove(events)
        return run

    def window_point(self, dump):
        """The window pixel (from the top-left) of a dumped object: its drawn middle or point."""
        if "drawn" in dump:
            d = dump["drawn"]
            x, y = d["x"] + d["width"] / 2, d["y"] + d["height"] / 2
        else:
            x, y = dump["pixel"]["x"], dump["pixel"]["y"]
        self.assertTrue(0 <= x <= WIDTH and 0 <= y <= HEIGHT, dump)
        return x, HEIGHT - y

    def test_clicks_pick_up_a_planet_put_it_back_and_open_the_suns_popup(self):
        with VirtualDisplay() as display:
            if not display.display:
                self.skipTest("no display for the window: Xvfb is missing or did not start "
                              "(./dev setup installs it)")
            self.data_dir = fresh_dir("orvana-e2e-hands-")
            try:
                with Backend(ARGS.backend, ARGS.data) as backend:
                    # Where the planet and the Sun's information icon show, and where the menu
                    # that a click on the planet opens shows its "Pick Up".
                    seen = self.window_run(display.display, backend,
                                           LESSON + "dump Earth(Clone)\ndump interaction:101\n")
                    earth, sun_icon = [self.window_point(d) for d in seen.of_type("dump")]
                    menu = self.window_run(display.display, backend, LESSON + click(*earth) +
                                           'until context-menu "Pick Up" within 2\n'
                                           'dump "%s"\n' % PICK_UP)
                    pick_up = self.window_point(menu.first("dump"))

                    # The person's run: mouse events only, the script just waits and watches.
                    run = self.window_run(display.display, backend, LESSON + click(*earth) +
                                          'until context-menu "Pick Up" within 2\n' +
                                          click(*pick_up) +
                                          'until object "picked-up" within 1\nwait 1\n' +
                                          click(WIDTH / 2, 80) +
                                          'until object "put-back" within 1\nwait 0.5\n' +
                                          click(*sun_icon) +
                                          'until panel "popup" within 2\n')
            finally:
                remove_dir(self.data_dir)
        self.assertEqual(run.first("context-menu")["object"], "Earth")
        self.assertEqual([(e["name"], e["action"]) for e in run.of_type("object")],
                         [("Earth", "picked-up"), ("Earth", "put-back")])
        popup = run.first("panel", name="popup", shown=True)
        self.assertIn("Matahari", popup["text"])
        self.assertEqual(run.first("interaction", action="activated")["id"], 101)


if __name__ == "__main__":
    run_cases(globals())
