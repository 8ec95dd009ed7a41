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


def cpu_seconds(pid):
    """User and system CPU time a process (and its threads) has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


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
        for label, program, threads in args.backends:
            extra = ["--threads", threads] if threads else []
            servers.append((label, Backend(program, data, extra)))
        servers.append(("python http.server", PythonServer(bucket)))
        commands = {name: ["curl", *CURL_LIMIT, "-o", "/dev/null", server.base + "big.bin"]
                    for name, server in servers}
        for command in commands.values():
            timed(command)  # warm up
        # Rounds interleave the servers, so that a busy machine weighs on all of them alike.
        cat, single, parallel = [], {n: [] for n in commands}, {n: [] for n in commands}
        pids = {name: server.process.pid for name, server in servers}
        cpu = {name: -cpu_seconds(pid) for name, pid in pids.items()}
        for _ in range(args.rounds):
            cat.append(timed(["cat", big]))
            for name, command in commands.items():
                single[name].append(timed(command))
                parallel[name].append(timed_parallel([command] * args.parallel))
        served_gb = args.rounds * (1 + args.parallel) * size_mb / 1000
        for name, pid in pids.items():
            cpu[name] += cpu_seconds(pid)
        print(f"file of {args.megabytes} MiB; medians of {args.rounds} interleaved rounds")
        print(f"{'cat':34s} single {median_ms(cat):6.0f} ms ({size_mb / median_ms(cat) * 1000:5.0f} MB/s)")
        for name in commands:
            one, many = median_ms(single[name]), median_ms(parallel[name])
            print(f"{name:34s} single {one:6.0f} ms ({size_mb / one * 1000:5.0f} MB/s)   "
                  f"{args.parallel} at once {many:6.0f} ms "
                  f"({args.parallel * size_mb / many * 1000:5.0f} MB/s in all)   "
                  f"server CPU {cpu[name] / served_gb * 1000:4.0f} ms per GB")
    finally:
        for _, server in servers:
            server.stop()
        shutil.rmtree(data, ignore_errors=True)


def backend_argument(text):
    """LABEL=PROGRAM[:THREADS]"""
    label, _, rest = text.partition("=")
    program, _, threads = rest.partition(":")
    if not program:
        raise argparse.ArgumentTypeError("expected LABEL=PROGRAM[:THREADS]")
    return label, program, threads


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["keepalive", "stream"])
    parser.add_argument("--backend", default=os.path.join(ROOT, "build/dev/backend/orvana-backend"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--requests", type=int, default=10, help="keepalive: requests per round")
    parser.add_argument("--megabytes", type=int, default=200, help="stream: size of the file")
    parser.add_argument("--parallel", type=int, default=20, help="stream: downloads at once")
    parser.add_argument("--compare", type=backend_argument, action="append", default=[],
                        metavar="LABEL=PROGRAM[:THREADS]",
                        help="stream: a back end to measure (repeatable; default: --backend)")
    args = parser.parse_args()
    args.backends = args.compare or [("orvana-backend", args.backend, "")]
    keepalive(args) if args.mode == "keepalive" else stream(args)


if __name__ == "__main__":
    main()
