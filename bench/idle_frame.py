#!/usr/bin/env python3
"""Whole-program timing of an idle frame in a populated sample scene: the solar-system lesson is
loaded from orvana-backend, then the viewer runs FRAMES frames looking at nothing in particular
(its pointer casting every frame, the music playing, the headless driver observing). The frame
time is the difference between that run and one that stops right after the load, divided by
FRAMES; each is the best of ROUNDS runs, by CPU time (user and system) and by wall time.

`--scale 10` serves a copy of the lesson with its objects and interactions repeated ten times
side by side (new ids, shifted along x), to show how the frame grows with the lesson. Given
several build folders (a "before" tree first), every round runs each build and scale in turn, so
a busy machine weighs on all alike, and the table ends with each build's ratio of the largest
scale to the smallest.

    python3 bench/idle_frame.py [--frames N] [--rounds R] [--scale S]... [BUILD_DIR...]
"""
import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import cases  # noqa: E402
import e2e  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SAMPLE = os.path.join(ROOT, "data", "sample")
SCENE = os.path.join("storage", "orvana-lab", "UserData", "sari-wulandari", "Sistem Tata Surya",
                     "Viewer.json")


def scaled_content(scale):
    """A copy of the sample content whose solar-system lesson holds `scale` copies of its objects
    and interactions; the caller removes the folder."""
    folder = tempfile.mkdtemp(prefix="orvana-idle-content-")
    content = os.path.join(folder, "sample")
    shutil.copytree(SAMPLE, content, ignore=shutil.ignore_patterns("state.sqlite*"))
    path = os.path.join(content, SCENE)
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    assets = document["assets"]
    objects, interactions = list(assets["objects"]), list(assets["interactions"])
    for copy in range(1, scale):
        shift = 20.0 * copy
        for item in objects:
            twin = json.loads(json.dumps(item))
            twin["id"] = item["id"] + 1000 * copy
            twin["position"]["x"] += shift
            assets["objects"].append(twin)
        for item in interactions:
            twin = json.loads(json.dumps(item))
            twin["id"] = item["id"] + 1000 * copy
            twin["position"]["x"] += shift
            twin["LinkedObjectModel"] = [i + 1000 * copy for i in item.get("LinkedObjectModel", [])]
            assets["interactions"].append(twin)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f)
    return folder, content


def run(viewer, backend_url, frames):
    """(CPU seconds, wall seconds) of one run: load, then `frames` frames gazing ahead, quit."""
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
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        done = subprocess.run(command, input=script, text=True, capture_output=True)
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if done.returncode != 0:
            sys.exit("viewer failed (%d): %s" % (done.returncode, done.stderr))
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return cpu, wall
    finally:
        e2e.remove_dir(data_dir)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="*", default=[os.path.join(ROOT, "build", "dev")])
    parser.add_argument("--frames", type=int, default=20000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--scale", type=int, action="append")
    args = parser.parse_args()
    scales = args.scale or [1]
    contents = {scale: scaled_content(scale) for scale in scales}
    # best[(build, scale, frames)] = [cpu, wall]
    best = {}
    try:
        # One back end serves every round (the first build's; it only hands out files).
        backend_binary = os.path.join(args.builds[0], "backend", "orvana-backend")
        for scale in scales:
            with e2e.Backend(backend_binary, contents[scale][1]) as backend:
                for _ in range(args.rounds):
                    for build in args.builds:
                        viewer = os.path.join(build, "app", "orvana-viewer")
                        for frames in (0, args.frames):
                            cpu, wall = run(viewer, backend.url, frames)
                            slot = best.setdefault((build, scale, frames), [cpu, wall])
                            slot[0], slot[1] = min(slot[0], cpu), min(slot[1], wall)
    finally:
        for folder, _ in contents.values():
            shutil.rmtree(folder, ignore_errors=True)

    def per_frame(build, scale, index):
        loaded = best[(build, scale, args.frames)][index]
        base = best[(build, scale, 0)][index]
        return (loaded - base) / args.frames * 1e6

    print("idle frame, microseconds (CPU / wall), %d frames, best of %d rounds"
          % (args.frames, args.rounds))
    for build in args.builds:
        cells = ["scale %d: %.2f / %.2f" % (s, per_frame(build, s, 0), per_frame(build, s, 1))
                 for s in scales]
        line = "%s: %s" % (build, "; ".join(cells))
        if len(scales) > 1:
            low, high = min(scales), max(scales)
            line += "; ratio %d/%d: %.2f (CPU)" % (
                high, low, per_frame(build, high, 0) / per_frame(build, low, 0))
        print(line)


if __name__ == "__main__":
    main()
