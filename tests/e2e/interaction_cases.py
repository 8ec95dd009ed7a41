"""End-to-end cases of a living scene: the sample solar-system lesson walked along its stand
point path, an information popup whose narration ducks the music, and its portal into a second
sample scene, through the driver's gaze against orvana-backend.

Run one case: python3 interaction_cases.py --viewer BIN --backend BIN --data DIR Interactions.test_...
"""

import json
import os
import unittest
import urllib.request

import e2e

ARGS = None

OPEN_LESSON = """
open SceneLoader
until load-finished within 60
"""


def sign_in(backend_url):
    """A bearer token of the sample student, from the back end's sign-in service."""
    google = e2e.unsigned_google_token({"sub": "100000000000000000002"})
    body = json.dumps({"postBody": "id_token=%s&providerId=google.com" % google,
                       "requestUri": "http://localhost", "returnSecureToken": True}).encode()
    request = urllib.request.Request(backend_url + "/auth/v1/accounts:signInWithIdp", data=body,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read())["idToken"]


class Interactions(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-interactions-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def run_lesson(self, script, mode="online"):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            prefs = {"CurrentSignInMode": mode, "CurrentSceneName": "Sistem Tata Surya",
                     "CurrentSceneAuthorID": "sari-wulandari",
                     "CurrentSceneAuthorName": "Sari Wulandari",
                     "CurrentSceneLoader": "SceneLoader", "JWTToken": sign_in(backend.url)}
            run = e2e.run_viewer(ARGS.viewer, OPEN_LESSON + script + "quit\n", self.data_dir,
                                 backend.url, prefs)
            self.journal = backend.journal()
        self.assertEqual(run.status, 0, "viewer exit status; stderr:\n" + run.stderr)
        return run

    def test_the_walk_along_the_stand_point_path(self):
        script = ""
        for stand_point in (111, 112, 113, 114):
            script += 'gaze interaction:%d\nuntil walk "interaction:%d" within 20\n' % (
                stand_point, stand_point)
            if stand_point == 112:
                script += e2e.layout("on-the-path")
        run = self.run_lesson(script)
        e2e.check_layouts(self, run, ["on-the-path"])
        walks = run.of_type("walk")
        self.assertEqual([w["to"] for w in walks],
                         ["interaction:111", "interaction:112", "interaction:113",
                          "interaction:114"])
        self.assertEqual([w["from"] for w in walks],
                         [None, "interaction:111", "interaction:112", "interaction:113"])
        # Stand points 4 units apart on the path, walked at one unit per second.
        for walk in walks[1:]:
            self.assertAlmostEqual(walk["seconds"], 4.0, delta=0.05)
            self.assertAlmostEqual(walk["end"]["y"], 1.6, delta=0.01)
        arrived = [e["id"] for e in run.of_type("interaction") if e["action"] == "arrived"]
        self.assertEqual(arrived, [111, 112, 113, 114])
        self.assertEqual(len([e for e in run.of_type("analytics")
                              if e.get("name") == "StandPoint Interaction"]), 4)

    def test_a_popup_with_narration_ducks_the_music(self):
        run = self.run_lesson("""
gaze interaction:111
until walk "interaction:111" within 20
gaze interaction:101
until panel "popup" within 5
wait 2
""" + e2e.layout("popup-open"))
        e2e.check_layouts(self, run, ["popup-open"])
        popup = run.first("panel", name="popup", shown=True)
        self.assertIsNotNone(popup, run.events)
        self.assertEqual(popup["text"], "Matahari adalah bintang di pusat tata surya kita.")
        opened = [e for e in run.of_type("interaction") if e["action"] == "opened"]
        self.assertEqual([e["id"] for e in opened], [101])
        narration = [e for e in run.of_type("audio") if e["clip"].startswith("rekaman-101")]
        self.assertTrue(narration and narration[0]["playing"], run.of_type("audio"))
        # The music's fade ends silent after about a second.
        faded = [e for e in run.of_type("audio")
                 if e["t"] > narration[0]["t"] and e["volume"] == 0 and e["playing"]]
        self.assertTrue(faded, run.of_type("audio"))
        self.assertLess(faded[0]["t"] - narration[0]["t"], 1.2)

    def test_a_portal_leads_into_a_second_scene(self):
        run = self.run_lesson("""
gaze interaction:131
until panel "portal-confirmation" within 10
""" + e2e.layout("portal-confirmation") + """press Yes
until load-finished within 60
pref get SceneUID
pref get CurrentSceneName
app-button
until screen Gallery within 10
""")
        e2e.check_layouts(self, run, ["portal-confirmation"])
        confirmation = run.first("panel", name="portal-confirmation", shown=True)
        self.assertEqual(confirmation["text"], "Go to Siklus Air ?")
        self.assertTrue(any(e["action"] == "confirmed" and e["id"] == 131
                            for e in run.of_type("interaction")))
        self.assertEqual(len(run.of_type("load-finished")), 2)
        self.assertEqual(run.first("pref", key="SceneUID")["value"], "scn-siklus-air")
        self.assertEqual(run.first("pref", key="CurrentSceneName")["value"], "Siklus Air")
        documents = [j["path"] for j in self.journal if j["path"].endswith("/Viewer.json")]
        self.assertTrue(documents[-1].endswith("/Siklus%20Air/Viewer.json"), documents)
        self.assertTrue(any(j["path"].endswith("/viewerGetSceneData") for j in self.journal))
        # Each way out (the portal, then the app button) posted its visit before the screen
        # changed.
        posts = [json.loads(j["body"])["data"]["scene_data"]["scene_name"]
                 for j in self.journal if j["path"] == "/functions/viewerSaveUserStats"]
        self.assertEqual(posts, ["Sistem Tata Surya", "Siklus Air"])
        screens = [e["t"] for e in run.of_type("screen")][-2:]
        posted = [e["t"] for e in run.of_type("stats-posted")]
        self.assertEqual(len(posted), 2)
        self.assertLessEqual(posted[0], screens[0])
        self.assertLessEqual(posted[1], screens[1])


    def test_offline_the_lesson_says_so_and_an_unsaved_portal_target_is_refused(self):
        self.run_lesson("")
        run = self.run_lesson("""
wait 0.5
""" + e2e.layout("offline-loading") + """gaze interaction:131
until panel "portal-not-downloaded" within 10
""" + e2e.layout("portal-not-downloaded"), mode="offline")
        e2e.check_layouts(self, run, ["offline-loading", "portal-not-downloaded"])
        # The loading card carries the offline mark: the lesson is the copy kept on the device.
        with open(os.path.join(self.data_dir, "layout-offline-loading.json")) as f:
            shown = [t["text"] for view in json.load(f)["views"] for t in view["texts"]]
        self.assertIn("Offline", shown)
        refused = run.first("panel", name="portal-not-downloaded", shown=True)
        self.assertEqual(refused["text"], "Target scene is not downloaded : Siklus Air")


if __name__ == "__main__":
    e2e.run_cases(globals())
