"""End-to-end cases of the lesson preview: orvana-viewer --preview DATA AUTHOR/NAME serves the
lesson from its own process, signs its owner in and opens it; headless without a script it is a
check; the panel on the viewer screen lists what the load left out.

Run one case: python3 preview_cases.py --viewer BIN --backend BIN --data DIR Preview.test_...
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

import e2e

ARGS = None
LESSON = "sari-wulandari/Sistem Tata Surya"


def preview(data, *extra, script=None, timeout=120):
    """Runs a headless preview; returns its status, events, stdout and stderr."""
    folder = tempfile.mkdtemp(prefix="orvana-e2e-preview-")
    try:
        events_path = os.path.join(folder, "events.jsonl")
        command = [ARGS.viewer, "--preview", data, LESSON, "--headless", "--events",
                   events_path] + list(extra)
        if script is not None:
            command += ["--script", "-"]
        done = subprocess.run(command, input=script, text=True, capture_output=True,
                              timeout=timeout)
        events = []
        if os.path.exists(events_path):
            with open(events_path, encoding="utf-8") as f:
                events = [json.loads(line) for line in f if line.strip()]
        return e2e.ViewerRun(done.returncode, events, done.stderr, done.stdout)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Preview(unittest.TestCase):
    def test_a_headless_preview_checks_that_the_lesson_loads_whole(self):
        run = preview(ARGS.data)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.first("screen")["name"], "SceneLoader")
        self.assertIsNotNone(run.first("load-finished"))
        self.assertEqual(run.of_type("skipped"), [])
        placed = [(e["kind"], e["id"]) for e in run.of_type("placed")]
        with open(os.path.join(ARGS.data, "storage/orvana-lab/UserData", LESSON,
                               "Viewer.json"), encoding="utf-8") as f:
            document = json.load(f)["assets"]
        self.assertEqual(sorted(placed),
                         sorted([("object", o["id"]) for o in document["objects"]] +
                                [("interaction", i["id"]) for i in document["interactions"]]))
        # The owner is signed in: the quiz's questions come as they come to a classroom.
        questions = [e for e in run.of_type("request")
                     if "viewerGetQuestionsFromScene" in e["url"]]
        self.assertEqual([e["status"] for e in questions], [200])
        self.assertTrue(all("127.0.0.1" in e["url"] for e in run.of_type("request")))

    def test_the_panel_and_the_terminal_say_what_the_load_left_out(self):
        data = tempfile.mkdtemp(prefix="orvana-e2e-preview-data-")
        try:
            shutil.rmtree(data)
            shutil.copytree(ARGS.data, data, ignore=shutil.ignore_patterns("state.sqlite*"))
            path = os.path.join(data, "storage/orvana-lab/UserData", LESSON, "Viewer.json")
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
            document["assets"]["objects"][1]["name"] = "Earthh"
            document["assets"]["recordedAudios"][0]["audioIDName"] = "gone.mp3"
            with open(path, "w", encoding="utf-8") as f:
                json.dump(document, f, indent=2)

            run = preview(data, "--mode", "gyro", script="""
until load-finished within 60
dump "Preview Canvas/Preview Panel/Lines"
pref get CurrentSceneLoader
quit
""")
            self.assertEqual(run.status, 0, run.stderr)
            lines = run.first("dump")["text"].split("\n")
            self.assertEqual(lines[0], "Preview: %s (gyro)" % LESSON)
            self.assertTrue(lines[1].startswith("Checks: 2 errors, 0 warnings in 1 lesson"),
                            lines)
            self.assertIn('Skipped object 202 "Earthh": asset not found in archive '
                          'models/planets/earth', lines)
            self.assertTrue(any(line.startswith("Left out audio gone.mp3") for line in lines),
                            lines)
            self.assertTrue(lines[-1].startswith("Loaded in "), lines)
            self.assertEqual(run.first("pref")["value"], "SceneLoader360")
            # The terminal has the checks' lines, with their places.
            self.assertIn('Viewer.json:56:17: error: assets.objects[1].name "Earthh" is not a '
                          'model of the archive "models/planets/earth"', run.stderr)

            # Headless without a script, the preview is a check that fails.
            check = preview(data)
            self.assertEqual(check.status, 3, check.stderr)
            self.assertIn("skipped", check.stderr)
        finally:
            shutil.rmtree(data, ignore_errors=True)

    def test_a_lesson_that_cannot_be_previewed_is_refused_at_once(self):
        run = preview(ARGS.data.rstrip("/") + "/missing")
        self.assertEqual(run.status, 1)
        self.assertIn("content.json", run.stderr)
        run = subprocess.run([ARGS.viewer, "--preview", ARGS.data, "sari-wulandari/Gone",
                              "--headless"], capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 1)
        self.assertIn('lists no scene "sari-wulandari/Gone"', run.stderr)


if __name__ == "__main__":
    e2e.run_cases(globals())
