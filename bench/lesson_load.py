#!/usr/bin/env python3
"""Whole-program timings of scene loads from orvana-backend on loopback, on lessons generated
into a temporary folder (nothing large is committed).

    python3 bench/lesson_load.py reference [BUILD_DIR] [--rounds N] [--before BUILD_DIR]
        A reference lesson of about 50 MB (twelve model archives carrying large pictures, a
        gallery, narration, two uploaded videos): the cold load (fresh data folder, online)
        against curl fetching the same files one after another in one process, and the warm
        load (everything cached, offline) against reading the same bytes once with cat. Each
        load is also given without the viewer's start-up (a run that starts and quits at once,
        on the same data folder). With --before, a second build (the tree before a change) runs
        the same loads in the same rounds, alternating with the first. With --latency MS, the
        back end holds back every storage file's body MS milliseconds (time to first byte).

    python3 bench/lesson_load.py warm-media [BUILD_DIR] [--rounds N]
        A scene with 200 uploaded media files of 1 MB (200 MB), visited once to cache them,
        then timed on verified visits (every copy hashed, "File same"), against the same scene
        without media and against OpenSSL's MD5 of the same files (openssl md5).

Each round runs the measured programs one after another; medians are printed.
"""
import argparse
import json
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from urllib.parse import unquote

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import cases  # noqa: E402
import e2e  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENE = "Siklus Air"
SCENE_FOLDER = os.path.join("storage", "orvana-lab", "UserData", "sari-wulandari", SCENE)
STORAGE_FOLDER = "orvana-lab/UserData/sari-wulandari/" + SCENE
WRAP = []
ARCHIVES = os.path.join("storage", "orvana-lab", "AssetBundles", "v1", "Android")


def noise_png(path, side):
    """An RGB PNG of random pixels, stored without compression: about 3 x side^2 bytes."""
    rows = b"".join(b"\0" + os.urandom(3 * side) for _ in range(side))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2,
                                                                    0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))


def random_file(path, size):
    with open(path, "wb") as out:
        out.write(os.urandom(size))


def load_document(content):
    with open(os.path.join(content, SCENE_FOLDER, "Viewer.json"), encoding="utf-8") as f:
        return json.load(f)


def save_document(content, document):
    with open(os.path.join(content, SCENE_FOLDER, "Viewer.json"), "w", encoding="utf-8") as f:
        json.dump(document, f, ensure_ascii=False)


def make_reference(content, build):
    """Twelve archives of a model and a 2.4 MB picture each, placed as objects; a gallery of four
    1 MB pictures, the scene's two recordings and two uploaded videos of 8 MB."""
    catalogue = os.path.join(content, "catalogue-sources")
    shutil.copytree(os.path.join(ROOT, "data", "sample", "catalogue"), catalogue)
    model = os.path.join(catalogue, "Models", "Nature", "Rock", "Rock.glb")
    document = load_document(content)
    assets = document["assets"]
    for i in range(12):
        name = "Big%02d" % i
        item = os.path.join(catalogue, "Models", "Reference", name)
        os.makedirs(item)
        shutil.copy(model, os.path.join(item, name + ".glb"))
        noise_png(os.path.join(item, "texture.png"), 900)
        assets["objects"].append({
            "id": 400 + i, "name": name, "position": {"x": i - 6, "y": 0.5, "z": 6},
            "rotation": {"x": 0, "y": 0, "z": 0}, "scale": {"x": 1, "y": 1, "z": 1},
            "sourcePath": "Models/Reference/%s.prefab" % name, "version": 1,
            "theme": "Science", "category": "Models", "IsPickupAble": False,
            "EnablePhysic": False, "distancePick": 0})
    archives = os.path.join(content, ARCHIVES)
    shutil.rmtree(archives)
    subprocess.run([os.path.join(build, "tools", "orvana-pack"), "build", catalogue, archives],
                   check=True, stdout=subprocess.DEVNULL)
    folder = os.path.join(content, SCENE_FOLDER)
    images = assets["customImages"][0]["imageModel"]
    for image in images:
        noise_png(os.path.join(folder, image["imageName"]), 580)
    images.append({"imageName": "galeri-extra.png", "filePath": STORAGE_FOLDER + "/galeri-extra.png",
                   "imageOrder": len(images) + 1})
    noise_png(os.path.join(folder, "galeri-extra.png"), 580)
    for id in (161, 162):
        file = "video-%d.mp4" % id
        random_file(os.path.join(folder, file), 8_000_000)
        assets["uploadedVideos"].append(
            {"videoIDName": file, "filePath": STORAGE_FOLDER + "/" + file, "videoType": "mp4"})
    save_document(content, document)


def make_warm_media(content, count=200, size=1_000_000):
    document = load_document(content)
    folder = os.path.join(content, SCENE_FOLDER)
    videos = document["assets"]["uploadedVideos"]
    for i in range(count):
        file = "video-%03d.mp4" % i
        random_file(os.path.join(folder, file), size)
        videos.append({"videoIDName": file, "filePath": STORAGE_FOLDER + "/" + file,
                       "videoType": "mp4"})
    save_document(content, document)
    return [os.path.join(folder, v["videoIDName"]) for v in videos]


CPU = []  # the CPU seconds (user and system) of each timed program, in order
LATENCY_MS = 0  # reference: each storage file's answer held back this long before its body


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def viewer_run(build, url, data_dir, prefs):
    """One load of the scene; (wall seconds, events). Its CPU seconds go to CPU."""
    events = os.path.join(data_dir, "events.jsonl")
    command = WRAP + [os.path.join(build, "app", "orvana-viewer"), "--headless", "--data-dir", data_dir,
               "--backend", url, "--script", "-", "--events", events, "--max-seconds", "3000"]
    for key, value in prefs.items():
        command += ["--pref", "%s=%s" % (key, value)]
    cpu, start = children_cpu(), time.monotonic()
    done = subprocess.run(command, input=cases.LOAD_SCRIPT, text=True, capture_output=True)
    seconds = time.monotonic() - start
    CPU.append(children_cpu() - cpu)
    if done.returncode != 0:
        sys.exit("viewer failed: " + done.stderr[-2000:])
    with open(events) as f:
        run = [json.loads(line) for line in f if line.strip()]
    os.remove(events)
    if not any(e.get("type") == "load-finished" for e in run):
        sys.exit("viewer did not finish the load")
    return seconds, run


def timed(command):
    cpu, start = children_cpu(), time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    CPU.append(children_cpu() - cpu)
    return seconds


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def viewer_start(build, data_dir):
    """Start-up alone: the viewer on the same data folder, quitting at its first command."""
    command = WRAP + [os.path.join(build, "app", "orvana-viewer"), "--headless", "--data-dir",
                      data_dir, "--script", "-"]
    cpu, start = children_cpu(), time.monotonic()
    subprocess.run(command, input="quit\n", text=True, capture_output=True, check=True)
    seconds = time.monotonic() - start
    CPU.append(children_cpu() - cpu)
    return seconds


class Timings:
    """Wall and CPU seconds of one kind of run, one entry per round."""

    def __init__(self):
        self.wall, self.cpu = [], []

    def add(self, seconds):
        self.wall.append(seconds)
        self.cpu.append(CPU[-1])

    def median(self):
        return statistics.median(self.wall), statistics.median(self.cpu)


def reference(builds, rounds):
    """builds: [(label, build folder)]; every round runs each build's loads in turn."""
    content = tempfile.mkdtemp(prefix="orvana-lesson-content-")
    work = tempfile.mkdtemp(prefix="orvana-lesson-run-")
    runs = {label: {kind: Timings() for kind in ("cold", "cold start", "warm", "warm start")}
            for label, _ in builds}
    fetch, read = Timings(), Timings()
    try:
        shutil.copytree(os.path.join(ROOT, "data", "sample"), content, dirs_exist_ok=True)
        make_reference(content, builds[0][1])
        faults = ["storage:*=hold:0:%d" % LATENCY_MS] if LATENCY_MS else []
        with e2e.Backend(os.path.join(builds[0][1], "backend", "orvana-backend"), content,
                         faults=faults) as backend:
            token = cases.sign_in(backend.url)
            online = cases.media_prefs(SCENE, token)
            offline = dict(online, CurrentSignInMode="offline")
            got = 0
            for round_index in range(rounds):
                # Alternate which build goes first, so neither always meets a warmer machine.
                order = builds if round_index % 2 == 0 else builds[::-1]
                for label, build in order:
                    timings = runs[label]
                    timings["cold start"].add(viewer_start(build, fresh(os.path.join(work, "s"))))
                    data_dir = fresh(os.path.join(work, "viewer"))
                    seconds, run = viewer_run(build, backend.url, data_dir, online)
                    timings["cold"].add(seconds)
                    gets = [e for e in run if e.get("type") == "request" and e["method"] == "GET"]
                    got = sum(e["bytes"] for e in gets)
                    timings["warm"].add(viewer_run(build, backend.url, data_dir, offline)[0])
                    timings["warm start"].add(viewer_start(build, data_dir))
                files = [os.path.join(d, f) for d, _, fs in os.walk(data_dir) for f in fs]
                # curl: the same files, one after another, in one process (one connection).
                out = fresh(os.path.join(work, "curl"))
                command = ["curl", "-s", "--fail"]
                for i, e in enumerate(gets):
                    command += [e["url"], "-o", os.path.join(out, str(i))]
                fetch.add(timed(command))
                read.add(timed(["cat"] + files))
            cached = sum(os.path.getsize(f) for f in files)
    finally:
        shutil.rmtree(content, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    curl_wall, curl_cpu = fetch.median()
    cat_wall, cat_cpu = read.median()
    print("reference lesson: %d GET requests, %.1f MB received; %.1f MB on the device after it"
          % (len(gets), got / 1e6, cached / 1e6))
    print("medians of %d rounds; curl of the same files %.3f s (CPU %.3f s), cat of the cached "
          "files %.3f s (CPU %.3f s)" % (rounds, curl_wall, curl_cpu, cat_wall, cat_cpu))
    for label, _ in builds:
        timings = runs[label]
        print(label + ":")
        for load, start, base, base_name in (("cold", "cold start", curl_wall, "curl"),
                                             ("warm", "warm start", cat_wall, "cat")):
            wall, cpu = timings[load].median()
            start_wall, start_cpu = timings[start].median()
            print("  %s load: %.3f s (CPU %.3f s), ratio to %s %.2f; start-up %.3f s (CPU %.3f s), "
                  "%.0f %% of it; without start-up %.3f s, ratio %.2f"
                  % (load, wall, cpu, base_name, wall / base, start_wall, start_cpu,
                     100 * start_wall / wall, wall - start_wall, (wall - start_wall) / base))


def warm_media(build, rounds):
    content = tempfile.mkdtemp(prefix="orvana-media-content-")
    work = tempfile.mkdtemp(prefix="orvana-media-run-")
    try:
        shutil.copytree(os.path.join(ROOT, "data", "sample"), content, dirs_exist_ok=True)
        with e2e.Backend(os.path.join(build, "backend", "orvana-backend"), content) as backend:
            token = cases.sign_in(backend.url)
            prefs = cases.media_prefs(SCENE, token)
            # The scene as it is first (its own five media files), then with the 200 added.
            data_dir = fresh(os.path.join(work, "viewer"))
            viewer_run(build, backend.url, data_dir, prefs)
            base = [viewer_run(build, backend.url, data_dir, prefs)[0] for _ in range(rounds)]
            make_warm_media(content)
            viewer_run(build, backend.url, data_dir, prefs)  # downloads every file
            copies = [os.path.join(r, f) for r, _, fs in os.walk(data_dir) for f in fs
                      if os.path.basename(r) == "SavedVideos" and f.startswith("video-")]
            visit, md5 = [], []
            for _ in range(rounds):
                seconds, run = viewer_run(build, backend.url, data_dir, prefs)
                sources = [e["source"] for e in run if e.get("type") == "media"]
                if sources.count("cache") < 200 or "download" in sources:
                    sys.exit("the visit did not verify every copy: %s" % sources[:5])
                visit.append(seconds)
                md5.append(timed(["openssl", "md5"] + copies))
    finally:
        shutil.rmtree(content, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    med = statistics.median
    print("%d cached videos" % len(copies))
    print("verified visit, whole viewer: %.3f s; same scene without them: %.3f s; difference %.3f s"
          % (med(visit), med(base), med(visit) - med(base)))
    print("openssl md5 of the same files: %.3f s" % med(md5))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["reference", "warm-media"])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "dev"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--before", help="reference: a second build folder (the tree before a "
                        "change) measured in the same rounds")
    parser.add_argument("--latency", type=int, default=0, metavar="MS",
                        help="reference: the back end holds each storage file's body back MS "
                        "milliseconds, as a distant server would (curl waits as long)")
    parser.add_argument("--wrap", default="", help="a command to run the timed viewers under "
                        "(for example \"perf record -g -o FILE\")")
    args = parser.parse_args()
    WRAP.extend(args.wrap.split())
    global LATENCY_MS
    LATENCY_MS = args.latency
    if args.what == "reference":
        builds = [("after" if args.before else "viewer", args.build)]
        if args.before:
            builds.append(("before", args.before))
        reference(builds, args.rounds)
    else:
        warm_media(args.build, args.rounds)


if __name__ == "__main__":
    main()
