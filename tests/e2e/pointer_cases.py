"""End-to-end cases of the pointer: the gaze sees the placed scene through its ray casts, the
dwell fills and activates an interaction once, and looking away stops it; against
orvana-backend serving the solar-system lesson.

Run one case: python3 pointer_cases.py --viewer BIN --backend BIN --data DIR Pointer.test_...
"""

import unittest

import e2e

ARGS = None

PREFS = {"CurrentSignInMode": "online", "CurrentSceneName": "Sistem Tata Surya",
         "CurrentSceneAuthorID": "sari-wulandari", "CurrentSceneLoader": "SceneLoader"}


class Pointer(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-pointer-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def run_scene(self, then):
        script = "open SceneLoader\nuntil load-finished within 60\n%s\nquit\n" % then
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = e2e.run_viewer(ARGS.viewer, script, self.data_dir, backend.url, PREFS)
        self.assertEqual(run.status, 0, "viewer exit status; stderr:\n" + run.stderr)
        return run

    def test_gazing_at_a_popup_fills_the_dwell_and_activates_it_once(self):
        # The line of sight passes the popup at (0, 1.9, 8) and goes on into the Sun at
        # (0, 1.5, 10): the nearer popup is the one dwelt on.
        run = self.run_scene('gaze dir 0 0.3 8\nuntil interaction "activated" within 5\n'
                             'wait 3\ngaze none\nwait 1')
        activated = [e for e in run.of_type("interaction") if e["action"] == "activated"]
        self.assertEqual(activated, [dict(activated[0], id=101, kind=0)], run.events)
        dwell = [e for e in run.of_type("dwell") if e["target"] == "interaction:101"]
        self.assertEqual([e["fill"] for e in dwell], [i / 10 for i in range(1, 11)],
                         "one event per tenth of the dwell")
        seconds = activated[0]["t"] - dwell[0]["t"]
        self.assertAlmostEqual(seconds, 1.8, delta=0.1)
        self.assertEqual(len(run.of_type("dwell")), len(dwell), "nothing else was dwelt on")

    def test_looking_away_before_the_dwell_ends_activates_nothing(self):
        # Half way, the loading card still lingers over the lesson while the circle fills.
        run = self.run_scene("gaze interaction:102\nwait 1\n" + e2e.layout("dwelling") +
                             "wait 0.5\ngaze dir 0 0 -1\nwait 3")
        e2e.check_layouts(self, run, ["dwelling"])
        self.assertEqual(run.of_type("interaction"), [])
        fills = [e["fill"] for e in run.of_type("dwell")]
        self.assertTrue(fills and max(fills) < 1, fills)


if __name__ == "__main__":
    e2e.run_cases(globals())
