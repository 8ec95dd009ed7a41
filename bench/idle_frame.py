#!/usr/bin/env python3
"""Whole-program timing of an idle frame in a populated sample scene: the solar-system lesson is
loaded from orvana-backend, then the viewer runs FRAMES frames looking at nothing in particular
(its pointer casting every frame, the music playing, the headless driver observing). The frame
time is the difference between that run and one that stops right after the load, divided by
FRAMES; each is the best of REPEATS runs.

    python3 bench/idle_frame.py [BUILD_DIR] [FRAMES] [REPEATS]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import cases  # noqa: E402
import e2e  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev")
FRAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
REPEATS = int(sys.argv[3]) if len(sys.argv) > 3 else 3


def run(viewer, backend_url, frames):
    """Seconds of wall time for one run: load, then `frames` frames gazing ahead, then quit."""
    data_dir = e2e.fresh_dir("orvana-idle-frame-")
    try:
        script = "open SceneLoader\nuntil load-finished within 60\ngaze dir 0.3 0.2 1\n"
        if frames:
            script += "frames %d\n" % frames
        script += "quit\n"
        command = [viewer, "--headless", "--data-dir", data_dir, "--backend", backend_url,
                   "--script", "-", "--events", os.devnull, "--max-seconds", "100000"]
        for key, value in cases.scene_prefs("online").items():
            command += ["--pref", "%s=%s" % (key, value)]
        start = time.monotonic()
        done = subprocess.run(command, input=script, text=True, capture_output=True)
        seconds = time.monotonic() - start
        if done.returncode != 0:
            sys.exit("viewer failed (%d): %s" % (done.returncode, done.stderr))
        return seconds
    finally:
        e2e.remove_dir(data_dir)


def main():
    viewer = os.path.join(BUILD, "app", "orvana-viewer")
    backend_binary = os.path.join(BUILD, "backend", "orvana-backend")
    with e2e.Backend(backend_binary, os.path.join(ROOT, "data", "sample")) as backend:
        base = min(run(viewer, backend.url, 0) for _ in range(REPEATS))
        loaded = min(run(viewer, backend.url, FRAMES) for _ in range(REPEATS))
    per_frame_us = (loaded - base) / FRAMES * 1e6
    print("load only: %.3f s; load and %d frames: %.3f s" % (base, FRAMES, loaded))
    print("idle frame of the populated scene: %.1f microseconds" % per_frame_us)


if __name__ == "__main__":
    main()
