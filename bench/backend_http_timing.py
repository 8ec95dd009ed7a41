#!/usr/bin/env python3
"""Whole-program timings of orvana-backend on loopback, measured with curl.

  keepalive   N small requests over one kept-alive connection against N fresh connections
  stream      one large file, alone and as 20 downloads at once, against `cat` and Python's
              http.server serving the same file

Every server is started on 127.0.0.1 with a free port and stopped at the end; every curl has a
time limit, so a hung server ends the run instead of holding it. See docs/benchmarks.md.
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE = "orvana-lab/UserData/sari-wulandari/Sistem%20Tata%20Surya/Viewer.json"
CURL_LIMIT = ["--max-time", "120", "--fail", "-s"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, deadline=10.0):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nothing listens on port {port}")


class Backend:
    """orvana-backend over a data folder, with its state in a temporary folder."""

    def __init__(self, program, data_dir, extra=()):
        self.work = tempfile.mkdtemp(prefix="orvana-bench-")
        self.port = free_port()
        self.process = subprocess.Popen(
            [program, "--data", data_dir, "--host", "127.0.0.1", "--port", str(self.port),
             "--state", os.path.join(self.work, "state.sqlite"), *extra],
            stdout=subprocess.DEVNULL)
        wait_for_port(self.port)
        self.base = f"http://127.0.0.1:{self.port}/storage/"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.work, ignore_errors=True)


class PythonServer:
    def __init__(self, directory):
        self.port = free_port()
        self.process = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", directory,
             str(self.port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(self.port)
        self.base = f"http://127.0.0.1:{self.port}/"

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def timed_parallel(commands):
    start = time.perf_counter()
    running = [subprocess.Popen(c, stdout=subprocess.DEVNULL) for c in commands]
    for process in running:
        if process.wait() != 0:
            raise RuntimeError(f"{process.args} failed")
    return time.perf_counter() - start


def median_ms(samples):
    return statistics.median(samples) * 1000


def keepalive(args):
    backend = Backend(args.backend, os.path.join(ROOT, "data/sample"))
    try:
        url = backend.base + SCENE
        kept_command = ["curl", *CURL_LIMIT]
        for _ in range(args.requests):
            kept_command += ["-o", "/dev/null", url]
        kept, fresh = [], []
        for _ in range(args.rounds):
            kept.append(timed(kept_command))
            start = time.perf_counter()
            for _ in range(args.requests):
                subprocess.run(["curl", *CURL_LIMIT, "-o", "/dev/null", url], check=True)
            fresh.append(time.perf_counter() - start)
        print(f"{args.requests} requests, one kept-alive connection: {median_ms(kept):.0f} ms")
        print(f"{args.requests} requests, fresh connections (one curl each): "
              f"{median_ms(fresh):.0f} ms")
    finally:
        backend.stop()


def stream(args):
    data = tempfile.mkdtemp(prefix="orvana-bench-data-")
    servers = []
    try:
        bucket = os.path.join(data, "storage")
        os.makedirs(bucket)
        with open(os.path.join(data, "content.json"), "w") as f:
            f.write("{}")
        big = os.path.join(bucket, "big.bin")
        with open(big, "wb") as f:
            block = os.urandom(1 << 20)
            for _ in range(args.megabytes):
                f.write(block)
        size_mb = args.megabytes * 1.048576
        extra = ["--threads", str(args.threads)] if args.threads else []
        servers = [("orvana-backend", Backend(args.backend, data, extra)),
                   ("python http.server", PythonServer(bucket))]
        rows = []
        cat = []
        for _ in range(args.rounds):
            cat.append(timed(["cat", big]))
        rows.append(("cat", median_ms(cat), None))
        for name, server in servers:
            command = ["curl", *CURL_LIMIT, "-o", "/dev/null", server.base + "big.bin"]
            timed(command)  # warm up
            single, parallel = [], []
            for _ in range(args.rounds):
                single.append(timed(command))
                parallel.append(timed_parallel([command] * args.parallel))
            rows.append((name, median_ms(single), median_ms(parallel)))
        print(f"file of {size_mb:.0f} MB; medians of {args.rounds} rounds")
        for name, one, many in rows:
            line = f"{name:20s} single {one:7.0f} ms ({size_mb / one * 1000:6.0f} MB/s)"
            if many is not None:
                line += (f"   {args.parallel} at once {many:7.0f} ms "
                         f"({args.parallel * size_mb / many * 1000:6.0f} MB/s in all)")
            print(line)
    finally:
        for _, server in servers:
            server.stop()
        shutil.rmtree(data, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["keepalive", "stream"])
    parser.add_argument("--backend", default=os.path.join(ROOT, "build/dev/backend/orvana-backend"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--requests", type=int, default=10, help="keepalive: requests per round")
    parser.add_argument("--megabytes", type=int, default=200, help="stream: size of the file")
    parser.add_argument("--parallel", type=int, default=20, help="stream: downloads at once")
    parser.add_argument("--threads", type=int, default=0,
                        help="stream: --threads for orvana-backend (0: its default)")
    args = parser.parse_args()
    keepalive(args) if args.mode == "keepalive" else stream(args)


if __name__ == "__main__":
    main()
