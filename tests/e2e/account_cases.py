"""End-to-end cases of the account: sign-in through the driver against orvana-backend's stand-in
Google page, the restored session, token refresh, maintenance, forced update, offline start and
a pushed notification.

Run one case: python3 account_cases.py --viewer BIN --backend BIN --data DIR Cases.test_first_sign_in
"""

import json
import os
import shutil
import sys
import unittest
import urllib.request

import cases
import e2e
from cases import closed_port_url

# The first start opens on the language choice, English marked.
FIRST_START = ("until screen Dashboard within 5\n" + e2e.layout("language-choice") +
               'click "Language Confirm Button"\n')

# Each state of a first sign-in is checked on the way: signed out, waiting for the browser,
# signed in with the mode tiles.
SIGN_IN = (FIRST_START + 'until status "200" within 20\n' + e2e.layout("signed-out") +
           'click "Sign In Button"\nuntil sign-in-page within 5\n' + e2e.layout("browser-wait") +
           "signin budi-santoso\nuntil session signed-in within 40\nframes 1\n" +
           e2e.layout("signed-in") + 'click "Touch Mode Button"\nuntil screen Gallery within 5\n')
SIGN_IN_STATES = ["language-choice", "signed-out", "browser-wait", "signed-in"]

RESTORE = """
until screen Gallery within 5
until session refreshed within 20
quit
"""



def offline(state):
    """The service cannot be used (the screen then is `state`); the student goes on offline."""
    return (FIRST_START + "until request ServerStatus.json within 20\nwait 1\n" +
            e2e.layout(state) + 'click "Offline Button"\nuntil session offline within 5\n' +
            e2e.layout("offline-modes") +
            'click "Touch Mode Button"\nuntil screen Gallery within 5\nquit\n')


class Cases(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-account-")
        self.content = None

    def tearDown(self):
        e2e.remove_dir(self.data_dir)
        if self.content:
            e2e.remove_dir(self.content)

    def viewer(self, script, url):
        return e2e.run_viewer(cases.ARGS.viewer, script, self.data_dir, url)

    def assert_status(self, run, status=0):
        self.assertEqual(run.status, status, "viewer exit status; stderr:\n" + run.stderr)

    def assert_no_secrets(self, run):
        text = "\n".join(json.dumps(e) for e in run.events)
        self.assertNotIn("eyJ", text, "a token reached the event stream")
        self.assertNotIn("code=", text.replace("code=<redacted>", ""))

    def shown_texts(self, state):
        """The texts the layout check found shown in the state, at 1280 x 720."""
        with open(os.path.join(self.data_dir, "layout-%s.json" % state), encoding="utf-8") as f:
            views = json.load(f)["views"]
        return [t["text"] for t in views[0]["texts"]]

    def content_copy(self, change):
        """The sample content folder with one change applied (change(root) edits files)."""
        self.content = e2e.fresh_dir("orvana-e2e-content-")
        root = os.path.join(self.content, "sample")
        shutil.copytree(cases.ARGS.data, root)
        change(root)
        return root

    def test_first_sign_in(self):
        with e2e.Backend(cases.ARGS.backend, cases.ARGS.data) as backend:
            run = self.viewer(SIGN_IN + "pref get UserID\npref get JWTToken\nquit\n", backend.url)
            journal = backend.journal()
        self.assert_status(run)
        self.assertEqual([e["name"] for e in run.of_type("screen")], ["Boot", "Dashboard", "Gallery"])
        e2e.check_layouts(self, run, SIGN_IN_STATES)
        self.assertEqual([(e["name"], e["shown"]) for e in run.of_type("panel")],
                         [("sign-in-wait", True), ("sign-in-wait", False)])
        # One greeting, with the account's name.
        shown = self.shown_texts("signed-in")
        self.assertIn("Hello, Budi Santoso", shown)
        self.assertEqual([t for t in shown if t.startswith("Welcome")], [])
        self.assertEqual(run.first("pref", key="UserID")["value"], "budi-santoso")
        self.assertEqual(run.first("pref", key="JWTToken")["value"], "<redacted>")
        self.assertIsNotNone(run.first("session", action="signed-in"))
        paths = [j["path"] for j in journal]
        for path in ("/oauth/v2/auth", "/oauth/v2/token", "/auth/v1/accounts:signInWithIdp",
                     "/functions/getCurrentTime"):
            self.assertIn(path, paths)
        exchange = [j for j in journal if j["path"] == "/oauth/v2/token"][0]
        self.assertIn("code=<redacted>", exchange["body"])
        self.assertIn("code_verifier=<redacted>", exchange["body"])
        self.assert_no_secrets(run)

    def test_sign_in_cancelled(self):
        # Given up while the browser is open, then cancelled on Google's own page.
        script = FIRST_START + """until status "200" within 20
click "Sign In Button"
until sign-in-page within 5
click "Cancel Sign In Button"
wait 1
""" + e2e.layout("sign-in-cancelled") + """dump "Login Cancelled Panel"
click "Sign In Button"
signin cancel
wait 1
pref get IsLoggedIn
quit
"""
        with e2e.Backend(cases.ARGS.backend, cases.ARGS.data) as backend:
            run = self.viewer(script, backend.url)
        self.assert_status(run)
        e2e.check_layouts(self, run, ["language-choice", "sign-in-cancelled"])
        self.assertIsNone(run.first("session"))
        self.assertIsNone(run.first("pref", key="IsLoggedIn")["value"])
        self.assertTrue(run.first("dump", name="Login Cancelled Panel")["active"])
        self.assertIn("Login Cancelled", self.shown_texts("sign-in-cancelled"))
        self.assertEqual([e["shown"] for e in run.of_type("panel") if e["name"] == "sign-in-wait"],
                         [True, False, True, False])

    def test_restored_session(self):
        with e2e.Backend(cases.ARGS.backend, cases.ARGS.data) as backend:
            self.assert_status(self.viewer(SIGN_IN + "quit\n", backend.url))
            before = len(backend.journal())
            run = self.viewer(RESTORE, backend.url)
            second = backend.journal()[before:]
        self.assert_status(run)
        self.assertEqual([e["name"] for e in run.of_type("screen")], ["Boot", "Gallery"])
        self.assertIsNotNone(run.first("session", action="restored"))
        self.assertEqual([j["path"] for j in second if j["path"].startswith("/oauth/")], [])
        refresh = [j for j in second if j["path"] == "/auth/v1/token"]
        self.assertEqual(len(refresh), 1)
        self.assertEqual(refresh[0]["status"], 200)
        times = [j for j in second if j["path"] == "/functions/getCurrentTime"]
        self.assertEqual(len(times), 1, "the restored session fetches its login time")

    def test_token_refresh(self):
        script = SIGN_IN + "until session refreshed within 30\npref get JWTToken\nquit\n"
        with e2e.Backend(cases.ARGS.backend, cases.ARGS.data, extra=["--token-lifetime", "8"]) as backend:
            run = self.viewer(script, backend.url)
            journal = backend.journal()
        self.assert_status(run)
        e2e.check_layouts(self, run, SIGN_IN_STATES)
        tokens = [j for j in journal if j["path"] == "/auth/v1/token"]
        # One forced refresh at sign-in, one before the 8-second token expired.
        self.assertEqual(len(tokens), 2, [j["path"] for j in journal])
        self.assertTrue(all(j["status"] == 200 for j in tokens))
        refreshed = run.first("session", action="refreshed")
        signed_in = run.first("session", action="signed-in")
        self.assertGreaterEqual(refreshed["t"] - signed_in["t"], 3.9)
        self.assertLess(refreshed["t"] - signed_in["t"], 8)
        self.assert_no_secrets(run)

    def test_maintenance(self):
        def maintenance(root):
            with open(os.path.join(root, "storage", "orvana-lab", "ServerStatus.json"), "w") as f:
                json.dump({"status": "502", "message": "Back at noon."}, f)
        data = self.content_copy(maintenance)
        with e2e.Backend(cases.ARGS.backend, data) as backend:
            run = self.viewer(offline("maintenance"), backend.url)
        self.assert_status(run)
        e2e.check_layouts(self, run, ["language-choice", "maintenance", "offline-modes"])
        shown = self.shown_texts("maintenance")
        for text in ("Server currently under maintenance.", "Back at noon.", "Retry", "Offline"):
            self.assertIn(text, shown)
        self.assertIn("Offline", self.shown_texts("offline-modes"), "the offline mark")
        self.assertIsNotNone(run.first("status", status="502"))
        self.assertIsNotNone(run.first("session", action="offline"))
        self.assertIsNone(run.first("sign-in-page"))

    def test_forced_update(self):
        def newer(root):
            path = os.path.join(root, "content.json")
            with open(path, encoding="utf-8") as f:
                content = json.load(f)
            for version in content["viewer_versions"]:
                version.update(version="9.0.0", force_update=True)
            with open(path, "w", encoding="utf-8") as f:
                json.dump(content, f)
        script = """
until version within 20
until dialog "required" within 5
""" + e2e.layout("update-required") + """press Update
until dialog "required" within 5
quit
"""
        with e2e.Backend(cases.ARGS.backend, self.content_copy(newer)) as backend:
            run = self.viewer(script, backend.url)
        self.assert_status(run)
        verdict = run.first("version")
        self.assertEqual((verdict["current"], verdict["server"], verdict["force_update"]),
                         ("1.0.0", "9.0.0", True))
        e2e.check_layouts(self, run, ["update-required"])
        self.assertEqual(run.first("open-url")["url"], "market://details?id=id.orvanalab.viewer")
        self.assertEqual(len(run.of_type("dialog")), 2)

    def test_pushed_notification(self):
        # The layout is checked once the sign-in card stands under the panel.
        script = """
until notification "New lesson" within 20
wait 2
expect status "200"
""" + e2e.layout("sign-in-notification") + """click "Notification Button Primary(Clone)"
click "Notification Button Secondary(Clone)"
wait 1
quit
"""
        again = "until screen Dashboard within 5\nwait 3\nquit\n"
        message = {"data": {"NotifTitle_New lesson": "Sistem Tata Surya\\nis ready",
                            "Button_Open#Primary": "OpenURL_https://example.org/lesson",
                            "Button_Close#Secondary": "CloseNotification_"}}
        with e2e.Backend(cases.ARGS.backend, cases.ARGS.data) as backend:
            request = urllib.request.Request(backend.url + "/push/v1/send",
                                             data=json.dumps(message).encode(),
                                             headers={"Content-Type": "application/json"})
            with urllib.request.urlopen(request, timeout=10) as reply:
                self.assertIn("seq", json.load(reply))
            run = self.viewer(script, backend.url)
            second = self.viewer(again, backend.url)
        self.assert_status(run)
        e2e.check_layouts(self, run, ["sign-in-notification"])
        shown = run.first("notification")
        self.assertEqual(shown["buttons"], ["Open", "Close"])
        self.assertEqual(run.first("open-url")["url"], "https://example.org/lesson")
        # Closed and taken: the next start neither queues nor shows it again.
        self.assert_status(second)
        self.assertIsNone(second.first("notification"))

    def test_offline_start(self):
        run = self.viewer(offline("server-down"), closed_port_url())
        self.assert_status(run)
        e2e.check_layouts(self, run, ["language-choice", "server-down", "offline-modes"])
        shown = self.shown_texts("server-down")
        for text in ("Error communicating with server.",
                     "No Network found \nPlease Check your Internet Connection", "Offline"):
            self.assertIn(text, shown)
        self.assertIsNotNone(run.first("session", action="offline"))
        self.assertEqual(run.first("request")["result"], "connection-error")


if __name__ == "__main__":
    cases.main()
