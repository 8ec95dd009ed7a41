"""The authoring tutorial, docs/authoring.md, as a teacher types it: its `sh` blocks run in order
in an empty folder with the three programs on the path, what it says they print is checked, and
a headless preview of the lesson reaches load-finished with every object and interaction placed.

Run: python3 authoring_test.py --viewer BIN --backend BIN --pack BIN --doc docs/authoring.md
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
LESSON = "lesson/storage/orvana-lab/UserData/guru-ana/Kubus"


def blocks(kind):
    with open(ARGS.doc, encoding="utf-8") as f:
        return re.findall(r"```%s\n(.*?)```" % kind, f.read(), re.S)


class Tutorial(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="orvana-authoring-")
        self.env = dict(os.environ)
        programs = [os.path.dirname(os.path.abspath(p))
                    for p in (ARGS.pack, ARGS.viewer, ARGS.backend)]
        self.env["PATH"] = os.pathsep.join(programs + [self.env.get("PATH", "")])

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_commands(self, text, cwd):
        return subprocess.run(["bash", "-e", "-c", text], cwd=cwd, env=self.env, text=True,
                              capture_output=True, timeout=240)

    def test_the_tutorial_runs_as_written_and_its_lesson_previews_whole(self):
        done = self.run_commands("\n".join(blocks("sh")), self.folder)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        # What the page says the commands print.
        self.assertIn("models/cube: Cube (model)\nskies/dawn: dawn (material)\n"
                      "skies/dawn: dawn (texture)\n", done.stdout)
        self.assertIn("packed 1 archive into lesson/storage/orvana-lab/AssetBundles/v1/Android "
                      "(the manifest lists 3)", done.stdout)
        self.assertIn("orvana-pack: 0 errors, 0 warnings in 1 lesson\n", done.stdout)

        kubus = os.path.join(self.folder, "kubus")
        events = os.path.join(self.folder, "events.jsonl")
        preview = subprocess.run(
            [ARGS.viewer, "--preview", "lesson", "guru-ana/Kubus", "--headless", "--events",
             events, "--script", "-"],
            input="until load-finished within 60\nquit\n", cwd=kubus, env=self.env, text=True,
            capture_output=True, timeout=120)
        self.assertEqual(preview.returncode, 0, preview.stderr)
        with open(events, encoding="utf-8") as f:
            stream = [json.loads(line) for line in f if line.strip()]
        of = lambda kind: [e for e in stream if e["type"] == kind]
        self.assertEqual(len(of("load-finished")), 1)
        self.assertEqual(of("skipped"), [])
        self.assertEqual(sorted((e["kind"], e["id"]) for e in of("placed")),
                         [("interaction", 101), ("interaction", 111), ("interaction", 112),
                          ("object", 201)])
        self.assertEqual([e["material"] for e in of("sky")], ["dawn"])
        self.assertEqual([(e["kind"], e["file"]) for e in of("media")],
                         [("audio", "narasi-101.mp3")])
        questions = [e["status"] for e in of("request")
                     if "viewerGetQuestionsFromScene" in e["url"]]
        self.assertEqual(questions, [200])

        # The error the page shows for "Type": "0" is the one validate gives.
        document = os.path.join(kubus, LESSON, "Viewer.json")
        with open(document, encoding="utf-8") as f:
            text = f.read()
        with open(document, "w", encoding="utf-8") as f:
            f.write(text.replace('"Type": 0,', '"Type": "0",', 1))
        shown = [block for block in blocks("text") if ": error: " in block]
        done = self.run_commands("orvana-pack validate lesson", kubus)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, shown[0])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--viewer", "--backend", "--pack", "--doc"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("viewer", "backend", "pack", "doc"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    if not (shutil.which("sox") and shutil.which("lame")):
        print("skipped: the tutorial's narration needs sox and lame (./dev setup)")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
