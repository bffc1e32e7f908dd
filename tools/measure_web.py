#!/usr/bin/python3
"""Measures the web page in headless chromium on 127.0.0.1: the transfer (each file as
served, and gzip-compressed as a static host that compresses sends it), the time from the
start of loading to the first title frame with a cold cache, the frames a second on the
title and in a run, and the page's main-thread CPU in a run: chromium's TaskDuration (the
wall time of the main thread's tasks) and the CPU time the system counts for the page's
renderer main thread, as tools/measure_window.sh counts the native window's threads.

usage: tools/measure_web.py [SITE_DIR [RUNS]]   (default build-web/site, 3 runs)
"""
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from devtools import Browser, Server  # noqa: E402

# The page stamps the moment its first picture went into the canvas; reading the canvas back
# instead would make a 2D context of the measuring tool's own before the page makes its own.
FIRST_FRAME = "window.Module && Module.v6FirstPicture"


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def renderer_main_threads(b):
    """The renderer processes' main threads (a thread's id is its process's) of the browser."""
    out = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.getpgid(int(pid)) != b.proc.pid:
                continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"--type=renderer" in f.read():
                    out.append(int(pid))
        except OSError:
            continue
    return out


def thread_cpu_seconds(pids):
    """Each thread's user and system CPU time so far, by its id."""
    out = {}
    for pid in pids:
        try:
            with open("/proc/%d/task/%d/stat" % (pid, pid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            out[pid] = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        except OSError:
            continue
    return out


def task_seconds(b):
    metrics = b.call("Performance.getMetrics")["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    raw = packed = 0
    for folder, _, files in os.walk(site):
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            raw += len(data)
            packed += len(gzip.compress(data, 9))
    print("site: %.1f MB as files, %.1f MB gzip-compressed" % (raw / 1e6, packed / 1e6))
    firsts, title_rates, run_rates, cpu, thread_cpu, sent = [], [], [], [], [], []
    for _ in range(runs):
        # A window that shows the picture at its own size, as the native window at 1x.
        with Server(site) as server, Browser(1000, 860) as b:
            b.call("Performance.enable")
            b.navigate(server.url("index.html"))
            firsts.append(b.wait_for(FIRST_FRAME, 30, "the first picture", poll=0.02) / 1000)
            shown = b.evaluate("document.getElementById('canvas').getBoundingClientRect().width")
            title_rates += b.caption_rates(8)[3:]
            b.key("Enter", "Enter", 13)
            time.sleep(1.5)
            b.key("Enter", "Enter", 13)
            b.wait_for("Module.v6Music.some(function(m){return m.startsWith('1 ')})", 20)
            time.sleep(3)
            pids = renderer_main_threads(b)
            c0, t0, w0 = thread_cpu_seconds(pids), task_seconds(b), time.monotonic()
            run_rates += b.caption_rates(10)
            c1, wall = thread_cpu_seconds(pids), time.monotonic() - w0
            cpu.append(100 * (task_seconds(b) - t0) / wall)
            # The page's renderer is the one that worked; another may stand by.
            thread_cpu.append(100 * max(c1[p] - c0.get(p, 0) for p in c1) / wall)
            sent.append(server.sent)
    print("first title frame after the start of loading (cold cache): median %.2f s (%.2f-%.2f)"
          % (statistics.median(firsts), min(firsts), max(firsts)))
    print("frames a second: title median %s (%s-%s), run median %s (%s-%s)"
          % (statistics.median(title_rates), min(title_rates), max(title_rates),
             statistics.median(run_rates), min(run_rates), max(run_rates)))
    print("main-thread CPU in a run (10 s, the picture %d pixels wide): TaskDuration median "
          "%.1f %% of a core (%.1f-%.1f), the thread's CPU time median %.1f %% (%.1f-%.1f)"
          % (shown, statistics.median(cpu), min(cpu), max(cpu), statistics.median(thread_cpu),
             min(thread_cpu), max(thread_cpu)))
    print("sent by the server through the title, the cat panel and a run: %.1f MB"
          % (statistics.median(sent) / 1e6))


if __name__ == "__main__":
    main()
