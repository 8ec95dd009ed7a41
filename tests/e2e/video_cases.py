"""End-to-end cases for video: the sample lessons' videos played through the driver, a stream that
stalls mid-way, and a back end that goes away while a 360 video plays.

Run one case: python3 video_cases.py --viewer BIN --backend BIN --data DIR Videos.test_NAME
"""

import argparse
import json
import os
import subprocess
import sys
import time
import unittest

import e2e
from cases import sign_in

ARGS = None

SCENES = {"Gunung Berapi": "scn-gunung-berapi", "Sistem Tata Surya": "scn-tata-surya"}


def prefs(scene, token):
    return {"CurrentSignInMode": "online", "CurrentSceneName": scene,
            "CurrentSceneAuthorID": "sari-wulandari", "CurrentSceneLoader": "SceneLoader",
            "SceneUID": SCENES[scene], "JWTToken": token}


def videos(run, id=None):
    return [(e["id"], e["action"]) for e in run.of_type("video") if id is None or e["id"] == id]


class Videos(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-video-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def test_the_volcano_lessons_videos_play_from_their_files(self):
        script = """
open SceneLoader
until load-finished within 60
gaze interaction:161
until video "\\"action\\":\\"play\\"" within 5
wait 1.5
layout layout-flat-video.json
dump "Youtube Video"
video-toggle 161
wait 1
layout layout-flat-video-paused.json
video-toggle 161
video-bar 161 0.75
wait 0.5
gaze interaction:171
until state OrvanaVideo360State within 5
wait 2
layout layout-video-360.json
dump Video360
video-close
until state OrvanaNormalState within 2
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = e2e.run_viewer(ARGS.viewer, script, self.data_dir, backend.url,
                                 prefs("Gunung Berapi", sign_in(backend.url)))
        self.assertEqual(run.status, 0, run.stderr)
        e2e.check_layouts(self, run, ["flat-video", "flat-video-paused", "video-360"])
        # Skipped to three quarters, the clip ends while the student looks at the 360 video.
        self.assertEqual(videos(run, 161), [(161, "play"), (161, "pause"), (161, "play"),
                                            (161, "seek"), (161, "end"), (161, "stop")])
        seek = [e for e in run.of_type("video") if e["action"] == "seek"][0]
        self.assertAlmostEqual(seek["time"], 3.0, delta=0.1)  # 75 % of the 4-second clip
        self.assertEqual(videos(run, 171), [(171, "play"), (171, "stop")])
        flat, sphere = [e["video"] for e in run.of_type("dump")]
        self.assertTrue(flat["playing"] and flat["inVideo"], flat)
        self.assertEqual((flat["frameCount"], flat["frameRate"]), (48, 12.0))
        self.assertEqual(flat["picture"], {"width": 320, "height": 180})
        self.assertEqual((flat["currentTime"], flat["totalTime"]), ("00:02", "00:04"))
        self.assertTrue(sphere["url"].endswith("SavedVideos/video360-171.mp4"), sphere)
        self.assertEqual(sphere["picture"], {"width": 512, "height": 256})
        self.assertGreaterEqual(sphere["frame"], 20)
        self.assertEqual(run.of_type("video-freeze"), [])

    def test_a_stream_stalled_mid_way_freezes_then_restores(self):
        # The solar system's 360 tour is a video link; the back end maps it to a file it serves
        # and holds that file's transfer for three seconds part-way.
        script = """
open SceneLoader
until load-finished within 60
gaze interaction:121
until video "\\"action\\":\\"play\\"" within 5
until video-freeze within 30
until video-restore within 30
wait 1
dump Video360
video-close
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data,
                         faults=["storage:*video360-171.mp4=hold:12000:3000@1"]) as backend:
            run = e2e.run_viewer(ARGS.viewer, script, self.data_dir, backend.url,
                                 prefs("Sistem Tata Surya", sign_in(backend.url)))
            journal = backend.journal()
        self.assertEqual(run.status, 0, run.stderr + "\n".join(map(json.dumps, run.events[-30:])))
        self.assertEqual(len(run.of_type("video-freeze")), 1)
        self.assertEqual(len(run.of_type("video-restore")), 1)
        resolved = [e for e in run.of_type("request") if e["url"].endswith("/getMP4URL")]
        self.assertEqual(len(resolved), 1, run.events)
        self.assertTrue(any("video360-171.mp4" in json.dumps(entry) for entry in journal))
        self.assertTrue(run.of_type("dump")[0]["video"]["url"].startswith("http://127.0.0.1:"))

    def test_an_unknown_link_ends_the_playback_with_a_log_line(self):
        script = """
open SceneLoader
until load-finished within 60
gaze interaction:121
until state OrvanaVideo360State within 5
until state OrvanaNormalState within 10
quit
"""
        with e2e.Backend(ARGS.backend, ARGS.data,
                         faults=["function:getMP4URL=error:NOT_FOUND"]) as backend:
            run = e2e.run_viewer(ARGS.viewer, script, self.data_dir, backend.url,
                                 prefs("Sistem Tata Surya", sign_in(backend.url)))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertTrue(any(e["text"].startswith("Video Playback Error : ")
                            for e in run.of_type("log")), run.events)
        self.assertEqual(videos(run, 121), [(121, "play"), (121, "stop")])

    def test_a_stopped_back_end_is_reported_lost_once(self):
        # The stream stalls for good, so the run keeps about real time while the back end stops.
        script = """
open SceneLoader
until load-finished within 60
gaze interaction:121
until video "\\"action\\":\\"play\\"" within 5
until connection-lost within 120
wait 10
quit
"""
        events_path = os.path.join(self.data_dir, "events.jsonl")
        with e2e.Backend(ARGS.backend, ARGS.data,
                         faults=["storage:*video360-171.mp4=stall:12000"]) as backend:
            command = [ARGS.viewer, "--headless", "--data-dir", self.data_dir, "--script", "-",
                       "--events", events_path, "--max-seconds", "300", "--backend", backend.url]
            for key, value in prefs("Sistem Tata Surya", sign_in(backend.url)).items():
                command += ["--pref", "%s=%s" % (key, value)]
            viewer = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)
            viewer.stdin.write(script)
            viewer.stdin.close()
            deadline = time.time() + 60
            while time.time() < deadline and viewer.poll() is None:
                if os.path.exists(events_path):
                    with open(events_path, encoding="utf-8") as f:
                        if '"type":"video"' in f.read():
                            break
                time.sleep(0.05)
            time.sleep(0.5)
            backend.stop()
            viewer.wait(timeout=120)
            stderr = viewer.stderr.read()
            viewer.stderr.close()
        with open(events_path, encoding="utf-8") as f:
            events = [json.loads(line) for line in f if line.strip()]
        self.assertEqual(viewer.returncode, 0, stderr)
        self.assertEqual(len([e for e in events if e["type"] == "connection-lost"]), 1)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--backend", required=True)
    parser.add_argument("--data", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
