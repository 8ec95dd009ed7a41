"""End-to-end cases of browsing: joining a classroom by its code, refusals, paging, opening a
scene from the gallery, the offline gallery and shared links, the tabs, a notification and the
session's panels over the gallery, against orvana-backend. Every screen state a case reaches is
held to the layout check (e2e.layout).

Run one case: python3 browsing_cases.py --viewer BIN --backend BIN --data DIR Browsing.test_...
"""

import argparse
import json
import os
import sys
import unittest
import urllib.request

import browsing_content
import e2e

ARGS = None
RINA_SUB = "100000000000000000003"  # rina-putri, in no sample classroom
LAYOUT = e2e.layout


def sign_in(backend_url, sub):
    """A bearer token for the Google account `sub`, from the back end's sign-in service."""
    google_token = e2e.unsigned_google_token({"sub": sub})
    body = json.dumps({"postBody": "id_token=%s&providerId=google.com" % google_token,
                       "requestUri": "http://localhost", "returnSecureToken": True}).encode()
    request = urllib.request.Request(backend_url + "/auth/v1/accounts:signInWithIdp", data=body,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        answer = json.loads(reply.read())
    return answer["idToken"], answer["localId"]


# Joins "Klub Sains" by its code and opens the preview of its scene "Siklus Air".
JOIN_AND_PREVIEW = """
until list "\\"kind\\":\\"classrooms\\"" within 10
keypad 004711
confirm
until tile "Klub Sains" within 10
tap-tile "Klub Sains"
until tile "Siklus Air" within 10
tap-tile "Siklus Air"
until panel scene-preview within 5
""" + LAYOUT("preview")


class Browsing(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-browsing-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def run_gallery(self, backend, script, mode="online", extra=(), layout="Gallery New",
                    device=None):
        """Opens "Gallery" in `layout`: "Gallery New" (the gallery layout) or "Gallery" (list).
        With a VR `device` the first screen opens it, as the stored headset mode has it."""
        token, uid = sign_in(backend.url, RINA_SUB)
        prefs = {"JWTToken": token, "UserID": uid, "CurrentSignInMode": mode, "IsLoggedIn": 1,
                 "CurrentSceneLoader": "SceneLoaderNonGyro", "CurrentGalleryScene": layout}
        opening = 'open Gallery\n'
        if device:
            prefs["CurrentLoadedVRDevice"] = device
            opening = 'until screen Gallery within 5\n'
        run = e2e.run_viewer(ARGS.viewer, opening + script, self.data_dir,
                             backend.url, prefs, extra=extra)
        self.assertEqual(run.status, 0, "viewer exit status; stderr:\n" + run.stderr)
        return run

    def test_join_by_code_then_see_the_classroom(self):
        script = """
until list "\\"kind\\":\\"classrooms\\"" within 10
""" + LAYOUT("home") + """
keypad 0047
""" + LAYOUT("join-digits") + """
keypad 11
confirm
""" + LAYOUT("join-progress") + """
until tile "Klub Sains" within 10
""" + LAYOUT("joined") + """
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.run_gallery(backend, script)
            journal = backend.journal()
        e2e.check_layouts(self, run, ["home", "join-digits", "join-progress", "joined"])
        lists = [e for e in run.of_type("list") if e["kind"] == "classrooms"]
        self.assertEqual([(e["count"], e["source"]) for e in lists], [(0, "server"), (1, "server")])
        lookups = [j for j in journal if j["path"].endswith("/viewerGetClassroomByCode")]
        self.assertEqual(json.loads(lookups[0]["body"])["data"]["classroom_code"], "004711")
        joins = [j for j in journal if j["path"].endswith("/viewerRegisterToClassroom")]
        self.assertEqual([j["status"] for j in joins], [200])

    def test_a_refused_code_shows_the_servers_message(self):
        script = """
until list "\\"kind\\":\\"classrooms\\"" within 10
keypad 999999
confirm
until panel invalid-code within 10
""" + LAYOUT("invalid-code") + """
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.run_gallery(backend, script)
            journal = backend.journal()
        e2e.check_layouts(self, run, ["invalid-code"])
        panel = run.first("panel", name="invalid-code", shown=True)
        self.assertEqual(panel["text"], "No classroom has the code 999999.")
        self.assertFalse(any(j["path"].endswith("/viewerRegisterToClassroom") for j in journal))

    def test_a_closed_classroom_is_refused_with_the_servers_message(self):
        script = """
until list "\\"kind\\":\\"classrooms\\"" within 10
""" + LAYOUT("list") + """
keypad 135790
confirm
until panel "Arsip IPA 2023" within 10
""" + LAYOUT("list-confirmation") + """
confirm
until panel join-refused within 10
""" + LAYOUT("list-refused") + """
click "OK Button"
keypad 482913
confirm
until panel "IPA Kelas 7A" within 10
confirm
until tile "IPA Kelas 7A" within 10
""" + LAYOUT("list-joined") + """
tap-tile "IPA Kelas 7A"
until tile "Gunung Berapi" within 10
wait 0.5
""" + LAYOUT("list-classroom-scenes") + """
click "Leave Classroom Button"
until list "\\"kind\\":\\"classrooms\\",\\"count\\":0" within 10
""" + LAYOUT("list-left") + """
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.run_gallery(backend, script, layout="Gallery")
        e2e.check_layouts(self, run, ["list", "list-confirmation", "list-refused", "list-joined",
                                      "list-classroom-scenes", "list-left"])
        question = run.first("panel", name="confirmation", shown=True)
        self.assertEqual(question["text"], "Are you sure you want to join Arsip IPA 2023 class ?")
        refused = run.first("panel", name="join-refused", shown=True)
        self.assertEqual(refused["text"],
                         "The classroom Arsip IPA 2023 is closed and does not accept new students.")
        self.assertIsNotNone(run.first("analytics", category="Register Classroom Error"))
        classrooms = [(e["count"], e["source"]) for e in run.of_type("list")
                      if e["kind"] == "classrooms"]
        self.assertIn((1, "server"), classrooms, "the joined classroom is listed")
        self.assertEqual(classrooms[-1], (0, "server"), "and gone once left")

    def test_browse_to_the_second_page_and_open_a_scene(self):
        content = browsing_content.make_content(ARGS.data, os.path.join(self.data_dir, "content"), 8)
        script = ("""
until tile "{0}" within 10
tap-tile "{0}"
until list "\\"pages\\":2" within 10
until tile "Latihan 008" within 10
""" + LAYOUT("classroom-scenes") + """
swipe left "Classroom Scene Panel"
until list "\\"page\\":2" within 5
""" + LAYOUT("classroom-scenes-page-2") + """
tap-tile "Latihan 008"
until panel scene-preview within 5
click "Gallery Canvas/Scene Preview/Enter Button"
until screen SceneLoader within 5
pref get CurrentSceneName
pref get CurrentSceneAuthorID
pref get SceneUID
pref get QuestionLoadMethod
pref get ScoreLoadMethod
pref get CurrentSceneLoader
until load-finished within 60
quit
""").replace("{0}", browsing_content.PRACTICE_CLASSROOM)
        with e2e.Backend(ARGS.backend, content) as backend:
            run = self.run_gallery(backend, script)
        e2e.check_layouts(self, run, ["classroom-scenes", "classroom-scenes-page-2"])
        scenes = [e for e in run.of_type("list") if e["kind"] == "classroom-scenes"]
        self.assertEqual((scenes[0]["count"], scenes[0]["pages"], scenes[0]["page"]), (8, 2, 1))
        self.assertEqual(scenes[-1]["page"], 2)
        self.assertEqual(run.first("tile", name="Latihan 008")["page"], 2)
        prefs = {e["key"]: e["value"] for e in run.of_type("pref")}
        self.assertEqual(prefs, {"CurrentSceneName": "Latihan 008",
                                 "CurrentSceneAuthorID": "sari-wulandari",
                                 "SceneUID": "scn-latihan-008",
                                 "QuestionLoadMethod": "viewerGetQuestionsFromScene",
                                 "ScoreLoadMethod": "viewerSubmitQuestionAnswers",
                                 "CurrentSceneLoader": "SceneLoaderNonGyro"})
        self.assertTrue(any("/Latihan%20008/Viewer.json?p=" in e["url"]
                            for e in run.of_type("request")))

    def test_headset_and_360_entries_wait_until_the_phone_is_turned(self):
        script = JOIN_AND_PREVIEW + """
click "Gallery Canvas/Scene Preview/%s Mode Button"
click "Gallery Canvas/Scene Preview/Enter Button"
until panel %s within 5
""" + LAYOUT("waiting-for-the-phone") + """
frames 30
expect-not screen SceneLoader
tilt landscape
until screen SceneLoader within 5
pref get CurrentSceneLoader
pref get CurrentLoadedVRDevice
quit
"""
        for mode, panel, loader, device in [("VR", "headset-instruction", "VRSceneLoader", "cardboard"),
                                            ("360", "360-instruction", "SceneLoader360", "")]:
            with self.subTest(mode=mode), e2e.Backend(ARGS.backend, ARGS.data) as backend:
                run = self.run_gallery(backend, script % (mode, panel))
                e2e.check_layouts(self, run, ["preview", "waiting-for-the-phone"])
                prefs = {e["key"]: e["value"] for e in run.of_type("pref")}
                self.assertEqual(prefs, {"CurrentSceneLoader": loader,
                                         "CurrentLoadedVRDevice": device})
            e2e.remove_dir(self.data_dir)
            self.data_dir = e2e.fresh_dir("orvana-e2e-browsing-")

    def test_an_offline_start_shows_the_cached_lists(self):
        join = JOIN_AND_PREVIEW + "quit\n"
        offline = """
until list "\\"source\\":\\"cache\\"" within 5
frames 2
expect tile "Klub Sains"
""" + LAYOUT("offline") + """
tap-tile "Klub Sains"
until tile "Siklus Air" within 5
frames 2
""" + LAYOUT("offline-classroom-scenes") + """
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            self.run_gallery(backend, join)
            before = len(backend.journal())
            run = self.run_gallery(backend, offline, mode="offline")
            after = len(backend.journal())
        e2e.check_layouts(self, run, ["offline", "offline-classroom-scenes"])
        self.assertEqual(run.of_type("request"), [])
        self.assertEqual(before + 1, after, "only the test's own sign-in reached the back end")
        lists = {e["kind"]: e for e in run.of_type("list")}
        self.assertEqual((lists["classrooms"]["count"], lists["classrooms"]["source"]), (1, "cache"))
        self.assertEqual((lists["classroom-scenes"]["count"],
                          lists["classroom-scenes"]["source"]), (1, "cache"))

    def test_an_offline_start_from_the_first_screen_sends_no_request(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            self.run_gallery(backend, JOIN_AND_PREVIEW + "quit\n")
            token, uid = sign_in(backend.url, RINA_SUB)
            before = len(backend.journal())
            prefs = {"JWTToken": token, "UserID": uid, "CurrentSignInMode": "offline",
                     "IsLoggedIn": 1, "CurrentSceneLoader": "SceneLoaderNonGyro",
                     "CurrentGalleryScene": "Gallery New"}
            run = e2e.run_viewer(ARGS.viewer, """
until screen Gallery within 5
until list "\\"source\\":\\"cache\\"" within 5
wait 5
quit
""", self.data_dir, backend.url, prefs)
            after = len(backend.journal())
        self.assertEqual(run.status, 0, run.stderr)
        self.assertIsNotNone(run.first("screen", name="Boot"))
        self.assertEqual(run.of_type("request"), [])
        self.assertEqual(before, after, "nothing reached the back end")

    def test_a_shared_link_opens_its_scene(self):
        link = "orvana-lab://scene?uid=sari-wulandari&name=Siklus%20Air&author=Sari%20Wulandari"
        script = """
until request "Siklus%20Air/Thumbnail.png" within 10
wait 0.2
""" + LAYOUT("shared") + """
tap-tile "Siklus Air"
until screen VRSceneLoader within 5
until load-finished within 60
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.run_gallery(backend, script, extra=["--open-link", link])
            e2e.remove_dir(self.data_dir)
            self.data_dir = e2e.fresh_dir("orvana-e2e-browsing-")
            refused = self.run_gallery(backend, "wait 1\nquit\n", extra=[
                "--open-link", "orvana-lab://scene?uid=..&name=Siklus%20Air&author=Sari"])
        e2e.check_layouts(self, run, ["shared"])
        self.assertTrue(any("/sari-wulandari/Siklus%20Air/Viewer.json?p=" in e["url"]
                            for e in run.of_type("request")))
        self.assertTrue(any(e["text"].startswith("Shared Link Refused : ")
                            for e in refused.of_type("log")), refused.of_type("log"))
        self.assertFalse(any("Siklus%20Air" in e["url"] for e in refused.of_type("request")))

    def test_the_tabs_and_the_go_to_page_pad(self):
        content = browsing_content.make_content(ARGS.data, os.path.join(self.data_dir, "content"), 8)
        script = """
until tile "%s" within 10
click "Demo Scenes Tab"
wait 1
expect tile "Tubuh Manusia"
""" % browsing_content.PRACTICE_CLASSROOM + LAYOUT("demo-scenes") + """
click "My Scenes Tab"
""" + LAYOUT("my-scenes") + """
click "Shared Scene Tab"
""" + LAYOUT("no-shared-scene") + """
click "Classrooms Tab"
tap-tile "%s"
until list "\\"pages\\":2" within 10
click "Gallery Canvas/Tab Pages/Classrooms Page/Classroom Scene Panel/Pagination/Go To Page Button"
click "Gallery Canvas/Modals/Go To Page Panel (Classroom Scene Panel)/Keys/9"
click "Gallery Canvas/Modals/Go To Page Panel (Classroom Scene Panel)/Keys/Confirm Page Button"
""" % browsing_content.PRACTICE_CLASSROOM + LAYOUT("go-to-page-refused") + """
click "Gallery Canvas/Modals/Go To Page Panel (Classroom Scene Panel)/Keys/Backspace Button"
click "Gallery Canvas/Modals/Go To Page Panel (Classroom Scene Panel)/Keys/2"
click "Gallery Canvas/Modals/Go To Page Panel (Classroom Scene Panel)/Keys/Confirm Page Button"
until list "\\"page\\":2" within 5
quit
"""
        with e2e.Backend(ARGS.backend, content) as backend:
            run = self.run_gallery(backend, script)
        e2e.check_layouts(self, run, ["demo-scenes", "my-scenes", "no-shared-scene",
                                      "go-to-page-refused"])
        self.assertEqual([e["page"] for e in run.of_type("list")
                          if e["kind"] == "classroom-scenes"][-1], 2)

    def test_a_pushed_notification_shows_over_the_gallery(self):
        # Received while the gallery is open, it waits in the queue; the gallery shows it when
        # it opens again.
        script = """
until list "\\"kind\\":\\"demo-scenes\\"" within 10
wait 2
open Gallery
until notification "New lesson" within 10
""" + LAYOUT("notification") + """
click "Notification Button Secondary(Clone)"
""" + LAYOUT("notification-closed") + """
quit
"""
        message = {"data": {"NotifTitle_New lesson": "Sistem Tata Surya\\nis ready",
                            "Button_Open#Primary": "OpenURL_https://example.org/lesson",
                            "Button_Close#Secondary": "CloseNotification_"}}
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            request = urllib.request.Request(backend.url + "/push/v1/send",
                                             data=json.dumps(message).encode(),
                                             headers={"Content-Type": "application/json"})
            urllib.request.urlopen(request, timeout=10).close()
            run = self.run_gallery(backend, script)
        e2e.check_layouts(self, run, ["notification", "notification-closed"])
        self.assertEqual(run.first("notification")["buttons"], ["Open", "Close"])

    def test_the_gallery_reads_in_each_eye_of_the_headset(self):
        # The stored headset mode opens the gallery in the headset view: each part stands on a
        # canvas of its own, read whole by turning to it (a state is checked as the student
        # reads it, looking at the part).
        join = """
until list "\\"kind\\":\\"classrooms\\"" within 10
""" + LAYOUT("headset-home") + """
gaze object:Gallery Left
keypad 004711
confirm
until tile "Klub Sains" within 10
gaze object:Gallery Left
""" + LAYOUT("headset-join") + """
gaze object:Gallery Middle
tap-tile "Klub Sains"
until tile "Siklus Air" within 10
gaze object:Gallery Middle
""" + LAYOUT("headset-classroom-scenes") + """
tap-tile "Siklus Air"
until panel scene-preview within 5
gaze object:Gallery Modals
""" + LAYOUT("headset-preview") + """
quit
"""
        listed = """
until list "\\"kind\\":\\"classrooms\\"" within 10
""" + LAYOUT("headset-list") + """
gaze object:List Left
""" + LAYOUT("headset-list-keypad") + """
gaze object:List Right
""" + LAYOUT("headset-list-own-scenes") + """
quit
"""
        for layout, script, states in [
                ("Gallery New", join, ["headset-home", "headset-join", "headset-classroom-scenes",
                                       "headset-preview"]),
                ("Gallery", listed, ["headset-list", "headset-list-keypad",
                                     "headset-list-own-scenes"])]:
            with self.subTest(layout=layout), e2e.Backend(ARGS.backend, ARGS.data) as backend:
                run = self.run_gallery(backend, script, layout=layout, device="cardboard")
                e2e.check_layouts(self, run, states)
                views = {view for step in run.of_type("layout") for view in step["views"]}
                self.assertEqual(views, {"eye of 1280x720", "eye of 1920x1080"})

    def test_a_modal_in_the_headset_view_leaves_no_canvas_beside_it_pressable(self):
        # The list layout's keypad stands to the left of the question asked before joining: while
        # the question is shown the keypad is dimmed, and a press on it is refused as covered.
        script = """
until list "\\"kind\\":\\"classrooms\\"" within 10
gaze object:List Left
keypad 004711
confirm
until panel confirmation within 10
gaze object:List Left
keypad 1
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            token, uid = sign_in(backend.url, RINA_SUB)
            prefs = {"JWTToken": token, "UserID": uid, "CurrentSignInMode": "online",
                     "IsLoggedIn": 1, "CurrentSceneLoader": "SceneLoaderNonGyro",
                     "CurrentGalleryScene": "Gallery", "CurrentLoadedVRDevice": "cardboard"}
            run = e2e.run_viewer(ARGS.viewer, "until screen Gallery within 5\n" + script,
                                 self.data_dir, backend.url, prefs)
        self.assertEqual(run.status, 3, run.stderr)
        self.assertIn("(keypad 1): '1' is shown but takes no input", run.stderr)

    def test_the_language_choice_turns_the_gallery_into_indonesian(self):
        # The header's language button opens the choice over either layout; Confirm stores it
        # and rewrites the screen's captions, which still hold the layout rules.
        script = """
until list "\\"kind\\":\\"classrooms\\"" within 10
click "Language Button"
""" + LAYOUT("language-choice") + """
click "Language Indonesian"
click "Language Confirm Button"
""" + LAYOUT("indonesian") + """
pref get LanguageSetting
%s
quit
"""
        tab = 'dump "Gallery Canvas/Tabs/Classrooms Tab/Label"'
        for layout, check in [("Gallery New", tab), ("Gallery", "")]:
            with self.subTest(layout=layout), e2e.Backend(ARGS.backend, ARGS.data) as backend:
                run = self.run_gallery(backend, script % check, layout=layout)
                e2e.check_layouts(self, run, ["language-choice", "indonesian"])
                self.assertEqual(run.first("pref", key="LanguageSetting")["value"], "Indonesian")
                if check:
                    self.assertEqual(run.first("dump")["text"], "Kelas")
            e2e.remove_dir(self.data_dir)
            self.data_dir = e2e.fresh_dir("orvana-e2e-browsing-")

    def test_an_expired_session_and_a_lost_connection_show_their_panels(self):
        cases = [("function:creatorGetSceneList=error:UNAUTHENTICATED", "Session Expired Panel",
                  "session-expired"),
                 ("function:creatorGetSceneList=drop", "No Internet Panel", "no-connection")]
        for fault, panel, state in cases:
            with self.subTest(fault=fault), \
                    e2e.Backend(ARGS.backend, ARGS.data, faults=[fault]) as backend:
                script = """
until list "\\"kind\\":\\"classrooms\\"" within 10
wait 1
""" + LAYOUT(state) + """
click "Gallery Session Panels Canvas/%s/Buttons/Close Button"
quit
""" % panel
                # The list layout's own-scene list reports its failures to the session.
                run = self.run_gallery(backend, script, layout="Gallery")
                e2e.check_layouts(self, run, [state])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--backend", required=True)
    parser.add_argument("--data", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
