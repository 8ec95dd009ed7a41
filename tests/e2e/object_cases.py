"""End-to-end cases of object handling: a tap opens a placed object's context menu, its options
pick the object up and put it back, or explode a model and put it together again.

Run one case: python3 object_cases.py --viewer BIN --backend BIN --data DIR Objects.test_tap_pick_up_and_put_back
"""

import json
import unittest

import cases
import e2e
import quiz_cases

PICK_UP = """
open SceneLoader
until load-finished within 60
gaze object:Earth(Clone)
dump Earth(Clone)
tap
until context-menu "Pick Up" within 2
""" + e2e.layout("context-menu") + """press "Pick Up"
until object "picked-up" within 1
wait 1
""" + e2e.layout("holding") + """dump Earth(Clone)
tap
until object "put-back" within 1
dump Earth(Clone)
wait 0.5
tap
until context-menu "Pick Up" within 2
press "Pick Up"
until object "picked-up" within 1
quit
"""

EXPLODE = """
open SceneLoader
until load-finished within 60
gaze object:Microscope(Clone)
dump Tube
tap
until context-menu "Explode" within 2
""" + e2e.layout("context-menu-two-options") + """press Explode
until object "exploded" within 1
wait 1.5
dump Tube
press Explode
until object "assembled" within 1
wait 1.5
dump Tube
quit
"""


TWO_PICK_UPS_THEN_LEAVE = """
open SceneLoader
until load-finished within 60
gaze object:Earth(Clone)
tap
until context-menu "Pick Up" within 2
press "Pick Up"
until object "picked-up" within 1
wait 1
tap
until object "put-back" within 1
wait 0.5
tap
until context-menu "Pick Up" within 2
press "Pick Up"
until object "picked-up" within 1
tap
until object "put-back" within 1
""" + quiz_cases.LEAVE


class Objects(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-objects-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def run_scene(self, script, name, author):
        prefs = {"CurrentSignInMode": "online", "CurrentSceneName": name,
                 "CurrentSceneAuthorID": author, "CurrentSceneLoader": "SceneLoader"}
        with e2e.Backend(cases.ARGS.backend, cases.ARGS.data) as backend:
            run = e2e.run_viewer(cases.ARGS.viewer, script, self.data_dir, backend.url, prefs)
        self.assertEqual(run.status, 0, "viewer exit status; stderr:\n" + run.stderr)
        return run

    def test_tap_pick_up_and_put_back(self):
        run = self.run_scene(PICK_UP, cases.SCENE_NAME, cases.SCENE_AUTHOR)
        e2e.check_layouts(self, run, ["context-menu", "holding"])
        menus = run.of_type("context-menu")
        self.assertEqual(menus[0]["object"], "Earth")
        self.assertEqual(menus[0]["options"], ["Pick Up"], "a planet cannot be exploded")
        handled = [(e["action"], e["count"]) for e in run.of_type("object")]
        self.assertEqual(handled, [("picked-up", 1), ("put-back", 1), ("picked-up", 2)])
        placed, held, back = [d["position"] for d in run.of_type("dump")]
        self.assertEqual(back, placed, "put back exactly where it was")
        self.assertNotEqual(held, placed)

    def test_the_statistics_count_two_pick_ups_of_the_linked_planet(self):
        with e2e.Backend(cases.ARGS.backend, cases.ARGS.data) as backend:
            prefs = dict(quiz_cases.PREFS, CurrentSignInMode="online",
                         JWTToken=quiz_cases.sign_in(backend.url))
            run = e2e.run_viewer(cases.ARGS.viewer, TWO_PICK_UPS_THEN_LEAVE, self.data_dir,
                                 backend.url, prefs)
            posts = quiz_cases.calls(backend.journal(), "viewerSaveUserStats")
        self.assertEqual(run.status, 0, "viewer exit status; stderr:\n" + run.stderr)
        self.assertEqual(len(posts), 1)
        behaviors = json.loads(posts[0]["body"])["data"]["scene_data"]["behaviors"]
        earth = [b for b in behaviors if b["asset"] == "Earth"]
        self.assertEqual([b["interaction_count"] for b in earth], [2], behaviors)
        others = [b["interaction_count"] for b in behaviors if b["asset"] != "Earth"]
        self.assertEqual(set(others), {0}, "only the Earth can be picked up")

    def test_explode_and_assemble_the_microscope(self):
        run = self.run_scene(EXPLODE, "Laboratorium Virtual", "orvana-demo")
        e2e.check_layouts(self, run, ["context-menu-two-options"])
        menu = run.first("context-menu")
        self.assertEqual(menu["object"], "Microscope")
        self.assertEqual(menu["options"], ["Pick Up", "Explode"])
        self.assertEqual([e["action"] for e in run.of_type("object")], ["exploded", "assembled"])
        assembled, exploded, again = [d["position"]["y"] for d in run.of_type("dump")]
        self.assertGreater(exploded, assembled + 0.3, "the tube rises when exploded")
        self.assertAlmostEqual(again, assembled, places=4)


if __name__ == "__main__":
    cases.main()
