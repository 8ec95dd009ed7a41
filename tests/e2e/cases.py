"""End-to-end cases: the viewer against orvana-backend serving the sample lessons.

Run one case: python3 cases.py --viewer BIN --backend BIN --data DIR Cases.test_online_load
"""

import json
import os
import re
import socket
import subprocess
import unittest

import e2e

ARGS = None

# A sample scene whose name needs percent-encoding on the wire.
SCENE_NAME = "Sistem Tata Surya"
SCENE_AUTHOR = "sari-wulandari"

LOAD_SCRIPT = """
open SceneLoader
until load-finished within 60
quit
"""


def dialog_to_gallery_script(message, button, within, then=""):
    """Opens the viewer, waits for the failure dialog, presses its one button and expects the
    gallery; `then` adds commands before quitting."""
    return """
open SceneLoader
until dialog "%s" within %d
press %s
until screen Gallery within 5
%s
quit
""" % (message, within, button, then)


def scene_prefs(mode):
    return {"CurrentSignInMode": mode, "CurrentSceneName": SCENE_NAME,
            "CurrentSceneAuthorID": SCENE_AUTHOR, "CurrentSceneLoader": "SceneLoader"}


def sign_in(backend_url):
    """A bearer token from the back end's sign-in service, for an unsigned Google ID token."""
    import urllib.request

    google = e2e.unsigned_google_token({"sub": "e2e-student", "email": "e2e@example.com",
                                        "name": "E2E"})
    body = json.dumps({"postBody": "id_token=%s&providerId=google.com" % google,
                       "requestUri": "http://localhost", "returnSecureToken": True}).encode()
    request = urllib.request.Request(backend_url + "/auth/v1/accounts:signInWithIdp", data=body,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.load(reply)["idToken"]


# Sample scenes with uploaded media: a recording and two videos; two recordings and a gallery.
MEDIA_SCENES = {
    "Gunung Berapi": ("scn-gunung-berapi",
                      ["audio:rekaman-101.mp3", "video:video-161.mp4", "video:video360-171.mp4"]),
    "Siklus Air": ("scn-siklus-air",
                   ["audio:rekaman-101.mp3", "audio:rekaman-102.mp3",
                    "image:galeri-penguapan.png", "image:galeri-awan.png",
                    "image:galeri-hujan.png"]),
}


def media_prefs(scene, token):
    prefs = scene_prefs("online")
    prefs.update({"CurrentSceneName": scene, "SceneUID": MEDIA_SCENES[scene][0],
                  "JWTToken": token})
    return prefs


def media_seen(run):
    """kind:file:source of every media event, in order."""
    return [(e["kind"] + ":" + e["file"], e["source"]) for e in run.of_type("media")]


def closed_port_url():
    """An address on loopback where nothing listens."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "http://127.0.0.1:%d" % port


def normalized(events):
    """Events without what may differ between equal runs: times, frames, durations (also the
    load time sent to analytics), ports and the random cache-busting digits; the progress texts,
    which depend on how many frames each archive download takes; and the order in which requests
    on their way together end (a media step fetches several files at once), so the requests
    come last, sorted."""
    out, requests = [], []
    for e in events:
        if e.get("type") == "progress":
            continue
        e = {k: v for k, v in e.items() if k not in ("t", "frame", "duration_ms")}
        if e.get("type") == "analytics" and e.get("name") == "Load Duration":
            e["value"] = "DURATION"
        text = json.dumps(e, sort_keys=True)
        text = re.sub(r"127\.0\.0\.1:\d+", "127.0.0.1:PORT", text)
        text = re.sub(r"\?p=\d{14}", "?p=RANDOM", text)
        (requests if e.get("type") == "request" else out).append(text)
    return out + sorted(requests)


def ended_process_id():
    """The id of a process that has already ended."""
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


def run_plain(args, timeout=60):
    """Runs orvana-viewer headless with exactly these arguments and no script."""
    return subprocess.run([ARGS.viewer, "--headless"] + list(args), capture_output=True,
                          text=True, timeout=timeout)


class Cases(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-viewer-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def viewer(self, script, backend_url, prefs, extra=()):
        run = e2e.run_viewer(ARGS.viewer, script, self.data_dir, backend_url, prefs, extra)
        return run

    def config(self, settings):
        """A configuration file with these settings; returns the --config option."""
        name = "viewer-config-%d.json" % len(os.listdir(self.data_dir))
        path = os.path.join(self.data_dir, name)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(settings, f)
        return ["--config", path]

    def assert_status(self, run, status=0):
        self.assertEqual(run.status, status, "viewer exit status; stderr:\n" + run.stderr)

    def saved_scene(self):
        return os.path.join(self.data_dir, "persistent", "SavedScenes", SCENE_NAME, "scene.dat")

    def test_online_load(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("online"))
            journal = backend.journal()
        self.assert_status(run)
        documents = [e for e in run.of_type("request") if "/Viewer.json?p=" in e["url"]]
        self.assertEqual(len(documents), 1, run.events)
        self.assertRegex(documents[0]["url"],
                         r"/storage/orvana-lab/UserData/sari-wulandari/Sistem%20Tata%20Surya/"
                         r"Viewer\.json\?p=\d{14}$")
        self.assertEqual(documents[0]["result"], "success")
        served = [j for j in journal if j["path"].endswith("/Viewer.json")]
        self.assertEqual(len(served), 1)
        self.assertEqual(served[0]["status"], 200)
        self.assertTrue(os.path.exists(self.saved_scene()), "scene.dat saved")
        self.assertIsNotNone(run.first("load-finished"))
        self.assertIsNotNone(run.first("analytics", category="Assets Loading Data"))
        self.assertIsNone(run.first("dialog"))

    def test_offline_load_uses_the_saved_copy(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            self.assert_status(self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("online")))
            before = len(backend.journal())
            run = self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("offline"))
            after = len(backend.journal())
        self.assert_status(run)
        self.assertEqual(run.of_type("request"), [])
        self.assertEqual(before, after, "offline mode made no request")
        self.assertIsNotNone(run.first("load-finished"))

    def test_app_button_goes_to_the_gallery_and_the_back_key_quits(self):
        script = """
open SceneLoader
pref get IsVRMode
app-button
until screen Gallery within 5
open VRSceneLoader
frames 2
key escape
frames 5
expect screen never
"""
        run = self.viewer(script, closed_port_url(), scene_prefs("offline"))
        self.assert_status(run)
        self.assertEqual([e["name"] for e in run.of_type("screen")],
                         ["SceneLoader", "Gallery", "VRSceneLoader"])
        self.assertEqual(run.first("pref", key="IsVRMode")["value"], "0",
                         "the first start stores false")
        self.assertEqual(len(run.of_type("quit")), 1, "the back key quit the viewer")

    def archive_requests(self, run):
        return [e["url"].split("/AssetBundles/v1/Android/", 1)[1] for e in run.of_type("request")
                if "/AssetBundles/" in e["url"]]

    def test_archives_are_downloaded_once_across_runs(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            first = self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("online"))
            second = self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("online"))
            before = len(backend.journal())
            offline = self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("offline"))
            after = len(backend.journal())
        for run in (first, second, offline):
            self.assert_status(run)
            self.assertIsNone(run.first("dialog"), run.events)
        fetched = self.archive_requests(first)
        self.assertEqual(fetched[0], "Android", "the manifest first")
        self.assertEqual(sorted(fetched), sorted(set(fetched)), "each archive once")
        self.assertIn("skies/starfield", fetched)
        self.assertIn("music/calm", fetched)
        self.assertEqual(self.archive_requests(second), ["Android"], "only the manifest again")
        self.assertEqual(offline.of_type("request"), [])
        self.assertEqual(before, after)
        placed = lambda run: [(e["kind"], e["id"], e["name"]) for e in run.of_type("placed")]
        self.assertEqual(len([p for p in placed(first) if p[0] == "object"]), 5)
        self.assertEqual(placed(first), placed(second))
        self.assertEqual(placed(first), placed(offline))
        for run in (first, offline):
            self.assertEqual(run.first("sky")["material"], "starfield")
            self.assertEqual(run.first("music"), dict(run.first("music"), clip="calm", playing=True))
            self.assertEqual([e["name"] for e in run.of_type("state")],
                             ["OrvanaBlankSkyState", "OrvanaNormalState"])

    def test_placement_can_be_checked_by_dump(self):
        script = LOAD_SCRIPT.replace("quit", 'dump "Orvana Object Container/Earth(Clone)"\n'
                                     "gaze interaction:101\nquit")
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.viewer(script, backend.url, scene_prefs("online"))
        self.assert_status(run)
        dump = run.first("dump")
        placed = run.first("placed", name="Earth")
        self.assertEqual(dump["position"], placed["position"])
        self.assertEqual(dump["layer"], "PhysicIgnored")
        self.assertIn("PickupInteraction", dump["components"])
        self.assertEqual(run.first("placed", id=101)["interaction_kind"], 0)

    def test_missing_archive_shows_asset_not_found(self):
        script = """
open SceneLoader
until dialog "Asset Not Found : Earth" within 60
press Okay
until load-finished within 60
quit
"""
        fault = "storage:orvana-lab/AssetBundles/*/models/planets/earth=status:404"
        with e2e.Backend(ARGS.backend, ARGS.data, faults=[fault]) as backend:
            run = self.viewer(script, backend.url, scene_prefs("online"))
        self.assert_status(run)
        self.assertIsNotNone(run.first("skipped", name="Earth"))
        self.assertIsNotNone(run.first("placed", name="Sun"))

    def test_stalled_archive_times_out_to_the_gallery(self):
        script = dialog_to_gallery_script("Connection timed out.", "Okay", 60)
        fault = "storage:orvana-lab/AssetBundles/*/models/planets/sun=stall:100"
        with e2e.Backend(ARGS.backend, ARGS.data, faults=[fault]) as backend:
            run = self.viewer(script, backend.url, scene_prefs("online"),
                              self.config({"archiveStallSeconds": 2}))
        self.assert_status(run)
        self.assertIsNone(run.first("load-finished"))

    def test_log_entries_each_take_a_line_of_their_own(self):
        """Failures of the archive loader, the media downloads and their cache check each write
        the text their part names, without a line break of its own; the file puts each entry
        on a line of its own."""
        faults = ["storage:orvana-lab/AssetBundles/v1/Android/Android=status:500",
                  "storage:*.mp3=status:500", "storage:*.png=drop",
                  "function:beginDownloadData=status:503"]
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            token = sign_in(backend.url)
            self.assert_status(self.viewer(LOAD_SCRIPT, backend.url, media_prefs("Siklus Air", token)))
        with e2e.Backend(ARGS.backend, ARGS.data, faults=faults) as backend:
            token = sign_in(backend.url)
            run = self.viewer(LOAD_SCRIPT, backend.url, media_prefs("Siklus Air", token))
        self.assert_status(run)
        texts = [e["text"] for e in run.of_type("log")]
        for prefix in ("Request Asset Bundle Error : ", "Download Recorded Audio Error : ",
                       "Custom Image Load Error : "):
            self.assertTrue(any(t.startswith(prefix) for t in texts), (prefix, texts))
        self.assertEqual([t for t in texts if t.endswith("\n")], [])
        log = None
        for root, _, files in os.walk(self.data_dir):
            if "ViewerLog.txt" in files:
                with open(os.path.join(root, "ViewerLog.txt"), encoding="utf-8") as f:
                    log = f.read()
        self.assertIsNotNone(log)
        lines = log.split("\n")
        for text in texts:
            self.assertIn(text, lines, "an entry on a line of its own")

    def test_backend_down_shows_the_network_dialog(self):
        script = dialog_to_gallery_script("Network Error, please check your connection !", "Okay", 30)
        run = self.viewer(script, closed_port_url(), scene_prefs("online"))
        self.assert_status(run)
        dialog = run.first("dialog")
        self.assertEqual(dialog["buttons"], ["Okay"])
        self.assertTrue(any(e["text"].startswith("Load Asset Error : ")
                            for e in run.of_type("log")), run.of_type("log"))
        self.assertIsNotNone(run.first("analytics", category="Assets Loading Network Error"))
        self.assertIsNone(run.first("load-finished"))

    def test_empty_reply_asks_to_sign_in_again(self):
        script = dialog_to_gallery_script("Connection lost, please try logging in again !",
                                          "Retry Login", 30, then="pref get ShouldLogout")
        with e2e.Backend(ARGS.backend, ARGS.data, faults=["storage:*Viewer.json=empty"]) as b:
            run = self.viewer(script, b.url, scene_prefs("online"))
        self.assert_status(run)
        self.assertEqual(run.first("pref", key="ShouldLogout")["value"], "true")
        self.assertIsNone(run.first("load-finished"))

    def test_offline_without_a_saved_copy(self):
        script = dialog_to_gallery_script(
            "Scene data was not downloaded. Please try loading another saved scene.", "Okay", 10)
        run = self.viewer(script, closed_port_url(), scene_prefs("offline"))
        self.assert_status(run)
        self.assertEqual(run.of_type("request"), [])

    def test_stalled_document_takes_the_network_path(self):
        script = dialog_to_gallery_script("Network Error, please check your connection !", "Okay", 20)
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            self.assert_status(self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("online")))
        saved = open(self.saved_scene(), "rb").read()
        for fault in ("stall:0", "stall:10"):
            with e2e.Backend(ARGS.backend, ARGS.data,
                             faults=["storage:*Viewer.json=" + fault]) as backend:
                run = self.viewer(script, backend.url, scene_prefs("online"),
                                  self.config({"requestStallSeconds": 1}))
            self.assert_status(run)
            request = run.first("request", result="connection-error")
            self.assertIsNotNone(request, run.events)
            self.assertLess(request["t"], 10, "the stall rule ended the request")
            self.assertEqual(open(self.saved_scene(), "rb").read(), saved, fault)

    def test_passwords_in_addresses_are_never_shown(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            url = backend.url.replace("http://", "http://student:hunter2-secret@")
            run = self.viewer(LOAD_SCRIPT, url, scene_prefs("online"))
            with open(os.path.join(self.data_dir, "events.jsonl"), encoding="utf-8") as f:
                stream = f.read()
            down = self.viewer(LOAD_SCRIPT.replace("load-finished", "dialog"),
                               closed_port_url().replace("//", "//student:hunter2-secret@"),
                               scene_prefs("online"))
        self.assert_status(run)
        self.assert_status(down)
        request = run.first("request")
        self.assertIn("://<redacted>@127.0.0.1:", request["url"])
        log_file = os.path.join(self.data_dir, "persistent", "ViewerLog.txt")
        with open(log_file, encoding="utf-8") as f:
            logged = f.read()
        self.assertIn("<redacted>@", run.stdout, "the transcript shows the address redacted")
        for text in (stream, run.stdout, run.stderr, down.stdout, down.stderr, logged,
                     json.dumps(down.events)):
            self.assertNotIn("hunter2", text)

    def test_unusable_data_directory_is_reported_at_once(self):
        not_a_folder = os.path.join(self.data_dir, "file")
        open(not_a_folder, "w").close()
        done = run_plain(["--data-dir", not_a_folder, "--max-seconds", "5"])
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("the data directory cannot be used", done.stderr)

        # The data directory works, but the archive cache folder cannot be made.
        open(os.path.join(self.data_dir, "ArchiveCache"), "w").close()
        script = dialog_to_gallery_script("Scene data could not be read. Please try again later.",
                                          "Okay", 5)
        run = self.viewer(script, closed_port_url(), scene_prefs("online"))
        self.assert_status(run)
        self.assertEqual(len(run.of_type("dialog")), 1)
        logged = [e["text"] for e in run.of_type("log")]
        self.assertEqual(len([t for t in logged if "Archive cache unusable" in t]), 1, logged)

    def test_leftovers_of_a_killed_save_are_removed_at_start(self):
        scene_dir = os.path.dirname(self.saved_scene())
        os.makedirs(scene_dir)
        leftover = os.path.join(scene_dir, "scene.dat.tmp%d-0" % ended_process_id())
        other = os.path.join(scene_dir, "notes.tmp")
        for path in (leftover, other):
            with open(path, "wb") as f:
                f.write(b"half a save")
        run = self.viewer("quit\n", closed_port_url(), {})
        self.assert_status(run)
        self.assertFalse(os.path.exists(leftover))
        self.assertTrue(os.path.exists(other), "only our own temporary names are removed")

    def test_fifo_in_place_of_the_saved_scene(self):
        os.makedirs(os.path.dirname(self.saved_scene()))
        os.mkfifo(self.saved_scene())
        script = dialog_to_gallery_script("Scene data could not be read. Please try again later.",
                                          "Okay", 5)
        run = self.viewer(script, closed_port_url(), scene_prefs("offline"))
        self.assert_status(run)

    def test_bad_option_values_stop_with_status_two(self):
        huge = os.path.join(self.data_dir, "huge.json")
        with open(huge, "w") as f:
            f.write("{}" + " " * (1 << 20))
        no_certificate = os.path.join(self.data_dir, "no-ca.pem")
        with open(no_certificate, "w") as f:
            f.write("not a certificate\n")
        cases = [
            (["--script", self.data_dir], "is a directory"),
            (["--max-seconds", "nan"], "not a finite number"),
            (["--pref-float", "Volume=nan"], "not a finite number"),
            (["--config", huge], "larger than 1048576 bytes"),
            (self.config({"caFile": no_certificate}), "holds no PEM certificate"),
            (self.config({"requestStallSeconds": 0}), "requestStallSeconds"),
        ]
        for args, message in cases:
            done = run_plain(["--data-dir", self.data_dir] + args, timeout=30)
            self.assertEqual(done.returncode, 2, (args, done.stderr))
            self.assertIn(message, done.stderr, args)

    def media_file(self, folder, name):
        return os.path.join(self.data_dir, "persistent", folder, name)

    def test_media_first_visit_downloads_and_second_verifies(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            token = sign_in(backend.url)
            for scene, (uid, files) in MEDIA_SCENES.items():
                first = self.viewer(LOAD_SCRIPT, backend.url, media_prefs(scene, token))
                second = self.viewer(LOAD_SCRIPT, backend.url, media_prefs(scene, token))
                self.assert_status(first)
                self.assert_status(second)
                # Shared folders: the second scene's rekaman-101.mp3 is checked, not fetched.
                expected = "download" if scene == "Gunung Berapi" else None
                for name, source in media_seen(first):
                    if expected:
                        self.assertEqual(source, expected, (scene, name))
                self.assertEqual(sorted(n for n, _ in media_seen(first)), sorted(files), scene)
                self.assertEqual(sorted(media_seen(second)),
                                 sorted((f, "cache") for f in files), scene)
                self.assertEqual(second.of_type("media-dropped"), [], scene)
                # Each run reads the archive manifest once; the media are what must not come again.
                gets = [e for e in second.of_type("request")
                        if e["method"] == "GET" and "Viewer.json" not in e["url"]
                        and not e["url"].endswith("/AssetBundles/v1/Android/Android")]
                self.assertEqual(gets, [], "a verified visit downloads no media")
                checks = [e for e in second.of_type("request") if "beginDownloadData" in e["url"]]
                self.assertTrue(checks and all(e["status"] == 200 for e in checks), second.events)
        stored = os.path.join(ARGS.data, "storage", "orvana-lab", "UserData", SCENE_AUTHOR,
                              "Gunung Berapi", "video-161.mp4")
        self.assertEqual(open(self.media_file("SavedVideos", "video-161.mp4"), "rb").read(),
                         open(stored, "rb").read())

    def test_gallery_pages_its_readable_pictures(self):
        scene = "Siklus Air"
        button = 'click "Custom Image(Clone)/Container/UI/Panel/%s"\n'
        # The student turns to the gallery first.
        script = LOAD_SCRIPT.replace("quit", "gaze interaction:141\n" + button % "Next"
                                     + button % "Next" + button % "Next"
                                     + button % "Prev" + "quit")
        pages = lambda run: [(e["id"], e["index"], e["count"]) for e in run.of_type("gallery")]
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            token = sign_in(backend.url)
            run = self.viewer(script, backend.url, media_prefs(scene, token))
        self.assert_status(run)
        self.assertEqual(pages(run), [(141, i, 3) for i in (0, 1, 2, 0, 2)])
        # A cached picture that no longer reads is left out offline; the other two page on.
        with open(self.media_file("SavedImages", "galeri-awan.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\nnot a picture")
        run = self.viewer(script, "", dict(media_prefs(scene, token), CurrentSignInMode="offline"))
        self.assert_status(run)
        self.assertEqual(pages(run), [(141, i, 2) for i in (0, 1, 0, 1, 0)])
        self.assertTrue(any("galeri-awan.png" in e["text"] for e in run.of_type("log")), run.events)

    def test_broken_cache_check_downloads_everything_again(self):
        scene = "Gunung Berapi"
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            token = sign_in(backend.url)
            self.assert_status(self.viewer(LOAD_SCRIPT, backend.url, media_prefs(scene, token)))
        with e2e.Backend(ARGS.backend, ARGS.data,
                         faults=["function:beginDownloadData=status:503"]) as backend:
            token = sign_in(backend.url)
            run = self.viewer(LOAD_SCRIPT, backend.url, media_prefs(scene, token))
        self.assert_status(run)
        self.assertEqual(sorted(media_seen(run)),
                         sorted((f, "download") for f in MEDIA_SCENES[scene][1]))
        for category in ("Recorded Audio Error", "Uploaded Video Loading Error"):
            event = run.first("analytics", category=category)
            self.assertIsNotNone(event, run.events)
            self.assertEqual(event["name"], "Http Error")

    def test_cut_video_download_keeps_the_old_copy(self):
        scene = "Gunung Berapi"
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            token = sign_in(backend.url)
            self.assert_status(self.viewer(LOAD_SCRIPT, backend.url, media_prefs(scene, token)))
        # A local copy the server calls "File different", fetched again through a cut transfer.
        path = self.media_file("SavedVideos", "video-161.mp4")
        with open(path, "ab") as f:
            f.write(b"older version")
        old = open(path, "rb").read()
        with e2e.Backend(ARGS.backend, ARGS.data,
                         faults=["storage:*video-161.mp4=stall:4096"]) as backend:
            token = sign_in(backend.url)
            run = self.viewer(LOAD_SCRIPT, backend.url, media_prefs(scene, token),
                              self.config({"requestStallSeconds": 1}))
        self.assert_status(run)
        dropped = run.first("media-dropped", file="video-161.mp4")
        self.assertIsNotNone(dropped, run.events)
        self.assertEqual(dropped["kind"], "video")
        self.assertTrue(any(e["text"].startswith("Download Uploaded Video Error : ")
                            for e in run.of_type("log")), run.events)
        self.assertEqual(open(path, "rb").read(), old, "the old copy survives")
        self.assertEqual(sorted(os.listdir(os.path.dirname(path))),
                         ["video-161.mp4", "video360-171.mp4"], "no torn file is left")
        self.assertIsNotNone(run.first("media", file="video360-171.mp4", source="cache"))
        self.assertIsNotNone(run.first("load-finished"))

    def test_same_script_gives_the_same_events(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            first = self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("online"))
            e2e.remove_dir(self.data_dir)
            self.data_dir = e2e.fresh_dir("orvana-e2e-viewer-")
            second = self.viewer(LOAD_SCRIPT, backend.url, scene_prefs("online"))
        self.assert_status(first)
        self.assert_status(second)
        self.maxDiff = None
        self.assertEqual(normalized(first.events), normalized(second.events))


def main():
    """Also the runner of the case files that build on these (they read ARGS here)."""
    e2e.run_cases(globals())


if __name__ == "__main__":
    main()
