"""End-to-end harness: starts orvana-backend on a free loopback port, runs orvana-viewer headless
with a script, and hands the test the viewer's event stream and the back end's journal."""

import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def unsigned_google_token(claims):
    """A Google ID token without a signature, as the back end's sign-in takes it: issued by
    Google to the viewer's default client id, valid for an hour, naming the claims' account."""
    def part(value):
        return base64.urlsafe_b64encode(json.dumps(value).encode()).decode().rstrip("=")
    payload = {"iss": "https://accounts.google.com", "aud": "orvana-viewer-local",
               "exp": int(time.time()) + 3600, **claims}
    return part({"alg": "none"}) + "." + part(payload) + "."


class Backend:
    """orvana-backend serving a content folder; use as a context manager."""

    def __init__(self, binary, data, faults=(), workdir=None, extra=()):
        self.binary = binary
        self.data = data
        self.faults = list(faults)
        self.extra = list(extra)
        self.owns_workdir = workdir is None
        self.workdir = workdir or tempfile.mkdtemp(prefix="orvana-e2e-backend-")
        self.journal_path = os.path.join(self.workdir, "journal.jsonl")
        self.state_path = os.path.join(self.workdir, "state.sqlite")
        self.process = None
        self.url = None

    def __enter__(self):
        command = [self.binary, "--data", self.data, "--host", "127.0.0.1", "--port", "0",
                   "--state", self.state_path, "--journal", self.journal_path]
        for rule in self.faults:
            command += ["--fault", rule]
        command += self.extra
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=sys.stderr,
                                        text=True)
        line = self.process.stdout.readline().strip()
        prefix = "listening on "
        if not line.startswith(prefix):
            self.process.kill()
            self.process.wait()
            raise RuntimeError("orvana-backend did not start: %r" % line)
        self.url = line[len(prefix):]
        return self

    def __exit__(self, *exc):
        self.stop()
        if self.owns_workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def journal(self):
        """Every request the back end answered, in order."""
        if not os.path.exists(self.journal_path):
            return []
        with open(self.journal_path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]


class ViewerRun:
    def __init__(self, status, events, stderr, stdout=""):
        self.status = status
        self.events = events
        self.stderr = stderr
        self.stdout = stdout  # the readable transcript

    def of_type(self, kind):
        return [e for e in self.events if e.get("type") == kind]

    def first(self, kind, **fields):
        for e in self.of_type(kind):
            if all(e.get(k) == v for k, v in fields.items()):
                return e
        return None


def run_viewer(binary, script, data_dir, backend_url=None, prefs=None, extra=(), timeout=120):
    """Runs orvana-viewer headless with the script; returns its status and parsed events."""
    events_path = os.path.join(data_dir, "events.jsonl")
    command = [binary, "--headless", "--data-dir", data_dir, "--script", "-",
               "--events", events_path, "--max-seconds", "300"]
    if backend_url:
        command += ["--backend", backend_url]
    for key, value in (prefs or {}).items():
        if isinstance(value, int):
            command += ["--pref-int", "%s=%d" % (key, value)]
        else:
            command += ["--pref", "%s=%s" % (key, value)]
    command += list(extra)
    done = subprocess.run(command, input=script, text=True, capture_output=True, timeout=timeout)
    events = []
    if os.path.exists(events_path):
        with open(events_path, encoding="utf-8") as f:
            events = [json.loads(line) for line in f if line.strip()]
    return ViewerRun(done.returncode, events, done.stderr, done.stdout)


def layout(state):
    """A script line that checks the layout of the state the script has reached: the viewer writes
    what it shows to layout-STATE.json in its data folder and reports the faults it finds (see
    `check_layouts`). STATE names the screen state in failure messages."""
    return "layout layout-%s.json\n" % state


def check_layouts(test, run, states=None):
    """Fails `test` with every layout fault of the run's `layout` lines (texts outside their
    panel or the view, overlapping, cut off, too small; controls under 44 px) and when a state
    in `states` was not reached; with `states` None, at least one layout line must have run."""
    steps = run.of_type("layout")
    reached = [step["file"][len("layout-"):-len(".json")] for step in steps]
    if states is None:
        test.assertTrue(steps, "the script checked no layout")
    else:
        test.assertEqual(sorted(reached), sorted(states), "the layout states reached")
    faults = ["%s, %s" % (state, problem)
              for state, step in zip(reached, steps) for problem in step["problems"]]
    test.assertEqual(faults, [], "layout faults:\n  " + "\n  ".join(faults))


def fresh_dir(prefix):
    return tempfile.mkdtemp(prefix=prefix)


def remove_dir(path):
    shutil.rmtree(path, ignore_errors=True)


def run_cases(case_globals, verbosity=2):
    """Runs the calling case file's tests; its ARGS global gets --viewer, --backend and --data."""
    import argparse
    import unittest

    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--backend", required=True)
    parser.add_argument("--data", required=True)
    case_globals["ARGS"], rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=verbosity)
