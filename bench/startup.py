#!/usr/bin/env python3
"""Start-up to the first frame of `orvana-viewer --headless` (offline: the script `frames 1`,
then `quit`), beside `curl --version`, for one build folder or several side by side (a "before"
tree first). Each round times every program with hyperfine (its runs back to back, no shell), the
rounds alternate the programs so that a busy machine weighs on all alike, and the table gives the
median over the rounds of each program's median, with its ratio to curl. Then, per build, the
shared libraries the loader maps for that start and its own statistics (LD_DEBUG).

    python3 bench/startup.py [--rounds R] [--runs N] [BUILD_DIR...]
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def viewer_command(build, folder):
    script = os.path.join(folder, "first-frame.script")
    if not os.path.exists(script):
        with open(script, "w") as f:
            f.write("frames 1\nquit\n")
    data = os.path.join(folder, "data-" + str(abs(hash(build))))
    return [os.path.join(build, "app", "orvana-viewer"), "--headless", "--script", script,
            "--data-dir", data]


def median_seconds(command, runs, folder):
    out = os.path.join(folder, "hyperfine.json")
    subprocess.run(["hyperfine", "-N", "--warmup", "3", "--runs", str(runs), "--export-json", out,
                    " ".join(command)], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)["results"][0]["median"]


def loader_view(command):
    """(libraries mapped, loader cycles, relocations) of one run."""
    libs = subprocess.run(command, capture_output=True, text=True,
                          env=dict(os.environ, LD_DEBUG="libs")).stderr
    mapped = sorted({os.path.basename(p) for p in re.findall(r"calling init: (\S+)", libs)})
    stats = subprocess.run(command, capture_output=True, text=True,
                           env=dict(os.environ, LD_DEBUG="statistics")).stderr
    cycles = re.search(r"total startup time in dynamic loader: (\d+)", stats)
    relocations = re.search(r"final number of relocations: (\d+)", stats)
    return mapped, int(cycles.group(1)) if cycles else 0, int(relocations.group(1)) if relocations else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="*", default=[os.path.join(ROOT, "build", "dev")])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--runs", type=int, default=40)
    args = parser.parse_args()
    if not shutil.which("hyperfine"):
        sys.exit("hyperfine is not installed (apt-get install hyperfine)")
    folder = tempfile.mkdtemp(prefix="orvana-startup-bench-")
    try:
        programs = [("curl --version", ["curl", "--version"])]
        programs += [(build, viewer_command(build, folder)) for build in args.builds]
        for _, command in programs:  # a first run makes the data folder
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        medians = {name: [] for name, _ in programs}
        for _ in range(args.rounds):
            for name, command in programs:
                medians[name].append(median_seconds(command, args.runs, folder))
        curl = statistics.median(medians["curl --version"])
        print("start to first frame, median of %d rounds of %d runs" % (args.rounds, args.runs))
        for name, _ in programs:
            value = statistics.median(medians[name])
            print("  %-60s %7.2f ms  %.2f x curl" % (name, value * 1e3, value / curl))
        for build, command in programs[1:]:
            mapped, cycles, relocations = loader_view(command)
            print("%s: %d libraries mapped, %.2f million loader cycles, %d relocations" % (
                build, len(mapped), cycles / 1e6, relocations))
            if len(mapped) <= 20:
                print("  " + " ".join(mapped))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
