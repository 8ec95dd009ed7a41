#!/usr/bin/env python3
"""Whole-program measurement of a scene's media download: the viewer's maximum resident set while
it downloads an uploaded video of SIZE MiB from orvana-backend (first visit), and while it checks
its checksum on a second, verified visit, against the same two visits with the sample's small
video as the baseline.

    python3 bench/media_download.py [BUILD_DIR] [SIZE_MIB]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import cases  # noqa: E402
import e2e  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev")
SIZE_MIB = int(sys.argv[2]) if len(sys.argv) > 2 else 1024
SCENE = "Gunung Berapi"
VIDEO = os.path.join("storage", "orvana-lab", "UserData", "sari-wulandari", SCENE, "video-161.mp4")


def visit(viewer, backend_url, data_dir, token):
    """One load of the scene under /usr/bin/time; (max resident set in MB, seconds)."""
    events = os.path.join(data_dir, "events.jsonl")
    command = ["/usr/bin/time", "-v", viewer, "--headless", "--data-dir", data_dir,
               "--backend", backend_url, "--script", "-", "--events", events,
               "--max-seconds", "3000"]
    for key, value in cases.media_prefs(SCENE, token).items():
        command += ["--pref", "%s=%s" % (key, value)]
    start = time.monotonic()
    done = subprocess.run(command, input=cases.LOAD_SCRIPT.replace("within 60", "within 3000"),
                          text=True, capture_output=True)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit("viewer failed: " + done.stderr[-2000:])
    kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))
    return kb / 1000.0, seconds


def measure(content):
    viewer = os.path.join(BUILD, "app", "orvana-viewer")
    backend_binary = os.path.join(BUILD, "backend", "orvana-backend")
    data_dir = tempfile.mkdtemp(prefix="orvana-media-bench-")
    try:
        with e2e.Backend(backend_binary, content) as backend:
            token = cases.sign_in(backend.url)
            return visit(viewer, backend.url, data_dir, token), \
                visit(viewer, backend.url, data_dir, token)
    finally:
        shutil.rmtree(data_dir, ignore_errors=True)


def main():
    content = tempfile.mkdtemp(prefix="orvana-media-content-")
    try:
        shutil.copytree(os.path.join(ROOT, "data", "sample"), content, dirs_exist_ok=True)
        base_first, base_second = measure(content)
        with open(os.path.join(content, VIDEO), "wb") as f:
            for _ in range(SIZE_MIB):
                f.write(os.urandom(1 << 20))
        big_first, big_second = measure(content)
    finally:
        shutil.rmtree(content, ignore_errors=True)
    print("video of %d MiB" % SIZE_MIB)
    print("first visit (download): max RSS %.1f MB (baseline %.1f MB, +%.1f MB), %.1f s"
          % (big_first[0], base_first[0], big_first[0] - base_first[0], big_first[1]))
    print("second visit (verified): max RSS %.1f MB (baseline %.1f MB, +%.1f MB), %.1f s"
          % (big_second[0], base_second[0], big_second[0] - base_second[0], big_second[1]))


if __name__ == "__main__":
    main()
