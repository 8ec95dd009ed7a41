#!/usr/bin/env python3
"""Runs data/sample/make_catalogue.py into a scratch folder and compares what it writes with the
committed catalogue sources and archives, file by file and byte for byte: a generator that drifts
(a random dither, a time stamp) shows here instead of as changed files in a clone.
Usage: catalogue_rebuild_test.py ORVANA_PACK SAMPLE_DIR; exits 77 (skipped) without sox, lame or
cjpeg."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def main():
    orvana_pack, sample = sys.argv[1], os.path.abspath(sys.argv[2])
    missing = [tool for tool in ("sox", "lame", "cjpeg") if shutil.which(tool) is None]
    if missing:
        print("skipped: the catalogue's tools are missing: " + ", ".join(missing))
        return SKIPPED
    compared = [("catalogue",), ("storage", "orvana-lab", "AssetBundles")]
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([sys.executable, os.path.join(sample, "make_catalogue.py"), orvana_pack,
                        "--root", scratch], check=True, stdout=subprocess.DEVNULL)
        problems = []
        for parts in compared:
            committed, rebuilt = os.path.join(sample, *parts), os.path.join(scratch, *parts)
            want, got = files_under(committed), files_under(rebuilt)
            problems += ["only committed: " + os.path.join(*parts, f) for f in sorted(want - got)]
            problems += ["only rebuilt: " + os.path.join(*parts, f) for f in sorted(got - want)]
            for f in sorted(want & got):
                if not filecmp.cmp(os.path.join(committed, f), os.path.join(rebuilt, f),
                                   shallow=False):
                    problems.append("differs: " + os.path.join(*parts, f))
    for problem in problems:
        print(problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
