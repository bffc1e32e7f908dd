#!/usr/bin/python3
"""Measures the web page in headless chromium on 127.0.0.1: the transfer (each file as
served, and gzip-compressed as a static host that compresses sends it), the time from the
start of loading to the first title frame with a cold cache, the frames a second on the
title and in a run, and the page's main-thread CPU in a run (chromium's TaskDuration).

usage: tools/measure_web.py [SITE_DIR [RUNS]]   (default build-web/site, 3 runs)
"""
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from devtools import Browser, Server  # noqa: E402

FIRST_FRAME = """new Promise(function (ok) {
  var c = document.getElementById('canvas');
  (function look() {
    var g = c.getContext('2d');
    var d = g && g.getImageData(300, 80, 20, 20).data;
    for (var i = 0; d && i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) return ok(performance.now());
    setTimeout(look, 5);
  })();
})"""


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
    firsts, title_rates, run_rates, cpu, sent = [], [], [], [], []
    for _ in range(runs):
        # A window that shows the picture at its own size, as the native window at 1x.
        with Server(site) as server, Browser(1000, 860) as b:
            b.call("Performance.enable")
            b.navigate(server.url("index.html"))
            b.wait_for("document.getElementById('canvas') && document.readyState", 10)
            firsts.append(b.evaluate(FIRST_FRAME, timeout=30) / 1000)
            shown = b.evaluate("document.getElementById('canvas').getBoundingClientRect().width")
            title_rates += b.caption_rates(8)[3:]
            b.key("Enter", "Enter", 13)
            time.sleep(1.5)
            b.key("Enter", "Enter", 13)
            b.wait_for("Module.v6Music.some(function(m){return m.startsWith('1 ')})", 20)
            time.sleep(3)
            t0, w0 = task_seconds(b), time.monotonic()
            run_rates += b.caption_rates(10)
            cpu.append(100 * (task_seconds(b) - t0) / (time.monotonic() - w0))
            sent.append(server.sent)
    print("first title frame after the start of loading (cold cache): median %.2f s (%.2f-%.2f)"
          % (statistics.median(firsts), min(firsts), max(firsts)))
    print("frames a second: title median %s (%s-%s), run median %s (%s-%s)"
          % (statistics.median(title_rates), min(title_rates), max(title_rates),
             statistics.median(run_rates), min(run_rates), max(run_rates)))
    print("main-thread CPU in a run (10 s, the picture %d pixels wide): median %.1f %% of a "
          "core (%.1f-%.1f)" % (shown, statistics.median(cpu), min(cpu), max(cpu)))
    print("sent by the server through the title, the cat panel and a run: %.1f MB"
          % (statistics.median(sent) / 1e6))


if __name__ == "__main__":
    main()
