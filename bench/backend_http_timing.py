#!/usr/bin/env python3
"""Whole-program timings of orvana-backend on loopback, measured with curl.

  keepalive   N small requests over one kept-alive connection against N fresh connections
  stream      one large file, alone and as 20 downloads at once, against `cat` and Python's
              http.server serving the same file
  load        an 8.6 KB file under many clients (wrk): 50 and 200 kept-alive clients and a new
              connection per request, requests per second and p99 latency, against nginx
              serving the same file with as many workers (needs Debian's nginx and wrk)

Every server is started on 127.0.0.1 with a free port and stopped at the end; every curl has a
time limit, so a hung server ends the run instead of holding it. See docs/benchmarks.md.
"""

import argparse
import os
import re
import shutil
import signal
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


def stop_server(process, work=None):
    """Ends a server started for a measurement, and removes its temporary folder."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if work:
        shutil.rmtree(work, ignore_errors=True)


class Backend:
    """orvana-backend over a data folder, with its state in a temporary folder."""

    def __init__(self, program, data_dir, extra=(), prefix=()):
        self.work = tempfile.mkdtemp(prefix="orvana-bench-")
        self.port = free_port()
        self.process = subprocess.Popen(
            [*prefix, program, "--data", data_dir, "--host", "127.0.0.1", "--port", str(self.port),
             "--state", os.path.join(self.work, "state.sqlite"), *extra],
            stdout=subprocess.DEVNULL)
        wait_for_port(self.port)
        self.base = f"http://127.0.0.1:{self.port}/storage/"

    def stop(self):
        stop_server(self.process, self.work)


class PythonServer:
    def __init__(self, directory):
        self.port = free_port()
        self.process = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", directory,
             str(self.port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(self.port)
        self.base = f"http://127.0.0.1:{self.port}/"

    def stop(self):
        stop_server(self.process)


def cpu_seconds(pid):
    """User and system CPU time a process (and its threads) has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def tree_cpu_seconds(pid):
    """CPU time of a process and its children (nginx's workers are its master's children)."""
    total = cpu_seconds(pid)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                    total += cpu_seconds(int(entry))
        except (OSError, ValueError):
            pass
    return total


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


SMALL_FILE = "orvana-lab/UserData/sari-wulandari/Siklus%20Air/galeri-hujan.png"
NGINX_CONFIG = """worker_processes {workers};
pid {work}/nginx.pid;
error_log {work}/error.log;
daemon off;
events {{ worker_connections 4096; }}
http {{
  access_log off;
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_timeout 5s;
  keepalive_requests 100;
  types {{ image/png png; application/json json; }}
  client_body_temp_path {work}/body;
  proxy_temp_path {work}/proxy;
  fastcgi_temp_path {work}/fastcgi;
  uwsgi_temp_path {work}/uwsgi;
  scgi_temp_path {work}/scgi;
  server {{
    listen 127.0.0.1:{port};
    root {root};
    location /storage/ {{ }}
  }}
}}
"""


class Nginx:
    """Debian's nginx on loopback with a temporary configuration, serving the sample folder."""

    def __init__(self, root, workers, prefix=()):
        self.work = tempfile.mkdtemp(prefix="orvana-bench-nginx-")
        self.port = free_port()
        config = os.path.join(self.work, "nginx.conf")
        with open(config, "w") as f:
            f.write(NGINX_CONFIG.format(workers=workers, work=self.work, port=self.port,
                                        root=root))
        self.process = subprocess.Popen([*prefix, "nginx", "-c", config, "-p", self.work],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(self.port)
        self.base = f"http://127.0.0.1:{self.port}/storage/"

    def stop(self):
        stop_server(self.process, self.work)


def seconds_of(text):
    """wrk's latency text ("812.00us", "1.40ms", "2.01s") in seconds."""
    number, unit = re.fullmatch(r"([\d.]+)(us|ms|s|m)", text).groups()
    return float(number) * {"us": 1e-6, "ms": 1e-3, "s": 1.0, "m": 60.0}[unit]


def wrk(url, clients, seconds, threads, fresh, prefix=()):
    """Requests per second and the 99th percentile latency (s) of one wrk run."""
    command = [*prefix, "wrk", "-t", str(min(threads, clients)), "-c", str(clients), "-d", f"{seconds}s",
               "--latency", "--timeout", "10s", url]
    if fresh:
        command += ["-H", "Connection: close"]
    out = subprocess.run(command, check=True, capture_output=True, text=True,
                         timeout=seconds + 60).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = seconds_of(re.search(r"^\s+99%\s+(\S+)", out, re.M).group(1))
    requests = int(re.search(r"(\d+) requests in", out).group(1))
    trouble = re.search(r"(Socket errors:.*|Non-2xx or 3xx responses:.*)", out)
    return rate, p99, requests, trouble.group(1) if trouble else ""


def accepts_option(program, option):
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
    return option in help_text


def load(args):
    missing = [tool for tool in ("nginx", "wrk") if not shutil.which(tool)]
    if missing:
        sys.exit(f"load needs {' and '.join(missing)} on the PATH, which this machine lacks: "
                 f"apt-get install nginx wrk (the bench is run by hand; CI does not need them)")
    sample = os.path.join(ROOT, "data/sample")
    server_cpus, _, client_cpus = (args.pin or "/").partition("/")
    on_servers = ["taskset", "-c", server_cpus] if server_cpus else []
    on_clients = ["taskset", "-c", client_cpus] if client_cpus else []
    servers = [("nginx", Nginx(sample, args.loops, on_servers))]
    try:
        for label, program, _ in args.backends:
            extra = ["--loops", str(args.loops)] if accepts_option(program, "--loops") else []
            servers.append((label, Backend(program, sample, extra, on_servers)))
            if args.journal:
                work = servers[-1][1].work
                servers.append((label + ", --journal",
                                Backend(program, sample,
                                        extra + ["--journal", os.path.join(work, "j.jsonl")],
                                        on_servers)))
        workloads = [(f"{c} kept alive", c, False) for c in args.clients]
        workloads.append((f"{args.clients[0]} new connection each", args.clients[0], True))
        results = {(name, w[0]): [] for name, _ in servers for w in workloads}
        print(f"{SMALL_FILE.rsplit('/', 1)[1]}, {args.loops} workers each, wrk with "
              f"{args.wrk_threads} threads, {args.seconds} s per run, {args.rounds} interleaved "
              f"rounds{', pinned ' + args.pin if args.pin else ''}; "
              f"load average {os.getloadavg()[0]:.1f}")
        for _ in range(args.rounds):
            # Rounds interleave the servers, so that a busy machine weighs on all of them alike.
            for workload, clients, fresh in workloads:
                for name, server in servers:
                    cpu = tree_cpu_seconds(server.process.pid)
                    rate, p99, requests, trouble = wrk(server.base + SMALL_FILE, clients,
                                                       args.seconds, args.wrk_threads, fresh,
                                                       on_clients)
                    cpu = tree_cpu_seconds(server.process.pid) - cpu
                    results[(name, workload)].append((rate, p99, cpu / max(requests, 1)))
                    if trouble:
                        print(f"  {name}, {workload}: {trouble}")
        print(f"load average at the end {os.getloadavg()[0]:.1f}; medians, ratio to nginx")
        for workload, _, _ in workloads:
            print(f"{workload}:")
            base = [statistics.median(r[i] for r in results[("nginx", workload)])
                    for i in range(3)]
            for name, _ in servers:
                rate, p99, cpu = [statistics.median(r[i] for r in results[(name, workload)])
                                  for i in range(3)]
                print(f"  {name:26s} {rate:9.0f} req/s ({rate / base[0]:4.2f} x)   "
                      f"p99 {p99 * 1000:6.2f} ms ({p99 / base[1]:4.2f} x)   "
                      f"CPU {cpu * 1e6:5.1f} us/request ({cpu / base[2]:4.2f} x)")
    finally:
        for _, server in servers:
            server.stop()


def backend_argument(text):
    """LABEL=PROGRAM[:THREADS]"""
    label, _, rest = text.partition("=")
    program, _, threads = rest.partition(":")
    if not program:
        raise argparse.ArgumentTypeError("expected LABEL=PROGRAM[:THREADS]")
    return label, program, threads


def main():
    # SIGINT and SIGTERM end a run through its finally blocks, which stop the servers it started
    # (a shell starts background jobs with SIGINT ignored).
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["keepalive", "stream", "load"])
    parser.add_argument("--backend", default=os.path.join(ROOT, "build/dev/backend/orvana-backend"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--requests", type=int, default=10, help="keepalive: requests per round")
    parser.add_argument("--megabytes", type=int, default=200, help="stream: size of the file")
    parser.add_argument("--parallel", type=int, default=20, help="stream: downloads at once")
    parser.add_argument("--compare", type=backend_argument, action="append", default=[],
                        metavar="LABEL=PROGRAM[:THREADS]",
                        help="stream, load: a back end to measure (repeatable; default: --backend)")
    parser.add_argument("--loops", type=int, default=4,
                        help="load: nginx workers, and event loops of back ends that have them")
    parser.add_argument("--clients", type=lambda t: [int(c) for c in t.split(",")],
                        default=[50, 200], help="load: kept-alive client counts (first: also "
                        "the count for a new connection per request)")
    parser.add_argument("--seconds", type=int, default=5, help="load: length of each wrk run")
    parser.add_argument("--wrk-threads", type=int, default=4, help="load: wrk's threads")
    parser.add_argument("--pin", metavar="SERVER_CPUS/CLIENT_CPUS",
                        help="load: run the servers and wrk on these cores (taskset lists, "
                        "e.g. 4-7/8-11), so that they do not take each other's")
    parser.add_argument("--journal", action="store_true",
                        help="load: also measure each back end writing a journal")
    args = parser.parse_args()
    args.backends = args.compare or [("orvana-backend", args.backend, "")]
    {"keepalive": keepalive, "stream": stream, "load": load}[args.mode](args)


if __name__ == "__main__":
    main()
