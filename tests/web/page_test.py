#!/usr/bin/python3
"""The web page in headless chromium, driven over DevTools on 127.0.0.1: the title appears
as the native headless host draws it, Enter and Enter start a run that holds 13 frames a
second, a replay recorded by the native build verifies in the page, a reload keeps the
records and the replays, and a damaged replay dropped on the page is refused with its
reason while the game goes on.

usage: tests/web/page_test.py SITE_DIR NATIVE_BUILD_DIR
"""
import base64
import io
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, Server  # noqa: E402

RECORDS = "/home/web_user/.local/share/valkana6"
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def native(build, root, script, *args):
    """The native game under its headless host in a copy of the program folder."""
    with open(os.path.join(root, "script.txt"), "w") as f:
        f.write(script)
    return subprocess.run([os.path.join(build, "valkana6"), "--root", root, *args, "--headless",
                           os.path.join(root, "script.txt")], capture_output=True, text=True,
                          timeout=120, env=dict(os.environ, V6_SOUNDFONT=""))


def canvas_image(b):
    data = b.evaluate("document.getElementById('canvas').toDataURL('image/png')")
    return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")


def differing_share(a, b, masked=(), scale=1.0):
    """The share of pixels whose colour differs by more than a little in any channel,
    leaving out the rectangles (left, top, width, height in the picture's own pixels)
    whose pictures move on the title."""
    w, h = a.size
    boxes = [tuple(int(v * scale) for v in (x, y, x + cw, y + ch)) for x, y, cw, ch in masked]
    pa, pb = a.load(), b.load()
    n = differ = 0
    for y in range(h):
        for x in range(w):
            if any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in boxes):
                continue
            n += 1
            ca, cb = pa[x, y], pb[x, y]
            if max(abs(ca[0] - cb[0]), abs(ca[1] - cb[1]), abs(ca[2] - cb[2])) > 24:
                differ += 1
    return differ / max(n, 1)


def main():
    site, build = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="v6-page-test-")
    try:
        root = os.path.join(work, "root")
        os.makedirs(os.path.join(root, "dat"))
        shutil.copytree(os.path.join(build, "cg"), os.path.join(root, "cg"))
        for name in os.listdir(os.path.join(build, "dat")):
            if name.endswith((".wav", ".mid")):
                shutil.copy(os.path.join(build, "dat", name), os.path.join(root, "dat"))
        for name in ("my.dat", "name.dat"):
            shutil.copy(os.path.join(build, "install", name), os.path.join(root, "dat"))

        # The native title, and a native session kept as a replay: the cat panel, a run
        # flown with both fire keys held for a while, then the close.
        title_run = native(build, root, "tick 30\nshot %s/title.png\ndump %s/title.json\n"
                           % (work, work))
        with open(os.path.join(work, "title.json"), encoding="utf-8") as f:
            controls = json.load(f)["controls"]
        # The title's slide show and its flashes move; the rest stands still.
        moving = [(controls[n]["left"], controls[n]["top"], controls[n]["width"],
                   controls[n]["height"]) for n in ("title_Cg2", "title_cg")]
        native_title = Image.open(os.path.join(work, "title.png")).convert("RGB")
        check(title_run.returncode == 0, "the native headless title is drawn")
        session = native(build, root, "tick 20\ndown Enter\nup Enter\ntick 20\ndown Enter\n"
                         "up Enter\ntick 20\ndown Z\ndown X\ntick 200\nup Z\nup X\ntick 20\n",
                         "--seed", "7")
        replay_path = os.path.join(root, "replays", "last.v6r")
        with open(replay_path, "rb") as f:
            replay = f.read()
        verified = subprocess.run([os.path.join(build, "valkana6"), "--root", root,
                                   "--verify-replay", replay_path], capture_output=True,
                                  text=True, timeout=120, env=dict(os.environ, V6_SOUNDFONT=""))
        check(session.returncode == 0 and verified.returncode == 0,
              "the native session is kept and verifies natively: " + verified.stdout.strip())
        damaged = replay.replace(b"version 1", b"version 9", 1)

        extra = {"native.v6r": replay}
        with Server(site, extra) as server, Browser(1000, 760) as b:
            # The title, as the native host draws it.
            start = time.monotonic()
            b.navigate(server.url("index.html"))
            b.wait_for("document.title.startsWith('Flm')", 30, "the title's first second")
            check(True, "the title shows %.1f s after the page started loading"
                  % (time.monotonic() - start))
            b.wait_for("typeof FS !== 'undefined'", 10)
            fresh_records = b.evaluate("btoa(String.fromCharCode.apply(null, "
                                       "FS.readFile('%s/dat/my.dat')))" % RECORDS)
            page_title = canvas_image(b)
            share = differing_share(page_title, native_title, moving)
            check(page_title.size == (620, 650) and share < 0.002,
                  "the page's title matches the native title (%.2f %% of pixels differ)"
                  % (100 * share))
            shown = b.evaluate("(function(){var r=document.getElementById('canvas')"
                               ".getBoundingClientRect();return [r.width,r.height]})()")
            check(abs(shown[0] / shown[1] - 620 / 650) < 0.01 and shown[1] <= 760,
                  "the picture is scaled to fit the window (%dx%d)" % tuple(shown))
            shot = Image.open(io.BytesIO(b.screenshot())).convert("RGB")
            left = int((shot.size[0] - shown[0]) / 2)
            top = int((shot.size[1] - 26 - shown[1]) / 2)
            scaled = shot.crop((left, top, left + int(shown[0]), top + int(shown[1])))
            share = differing_share(scaled.resize((155, 162), Image.BILINEAR),
                                    native_title.resize((155, 162), Image.BILINEAR), moving, 0.25)
            check(share < 0.02, "the title as shown, scaled, matches the native title "
                  "(%.2f %% of pixels differ at a quarter size)" % (100 * share))

            # Enter, Enter: the cat panel, then a run with its stage music, at 13 a second.
            b.key("Enter", "Enter", 13)
            time.sleep(1.5)
            b.key("Enter", "Enter", 13)
            b.wait_for("Module.v6Music.some(function(m){return m.startsWith('1 ')})", 20,
                       "the first stage's music")
            check(True, "Enter, Enter starts a run (its music: %s)" % b.evaluate("Module.v6Music"))
            rates = b.caption_rates(10)[3:]
            median = statistics.median(rates) if rates else 0
            check(12 <= median <= 14, "the run holds 13 ± 1 frames a second (%s)" % rates)
            # The canvas shows the window's surface as it is, byte for byte: read both in
            # one turn of the page, between two of the game's frames.
            differ = b.evaluate("""(function(){var p=window.picture;if(!p)return -1;
              var c=p.context.getImageData(0,0,p.w,p.h).data,
              s=new Uint8Array(Module.HEAPU8.buffer,p.pixels,p.pitch*p.h),n=0;
              for(var y=0;y<p.h;++y)for(var i=0;i<p.w*4;++i)
                if(c[y*p.w*4+i]!==s[y*p.pitch+i])++n;return n})()""")
            check(differ == 0, "the canvas holds the window's surface exactly in a run "
                  "(%d bytes differ)" % differ)

            # A reload keeps the records and the session's replay.
            b.evaluate("window.v6Before = 1")
            b.call("Page.reload")
            b.wait_for("!window.v6Before && typeof FS !== 'undefined' && "
                       "document.title.startsWith('Flm')", 30,
                       "the title after the reload")
            kept = b.evaluate("(function(){try{return [FS.readFile('%s/replays/last.v6r',"
                              "{encoding:'utf8'}).split('\\n')[0], btoa(String.fromCharCode"
                              ".apply(null, FS.readFile('%s/dat/my.dat')))]}catch(e){return null}})()"
                              % (RECORDS, RECORDS))
            check(kept is not None and kept[0] == "valkana6 replay" and kept[1] != fresh_records,
                  "a reload keeps the records and the last replay")
            check(b.evaluate("!document.getElementById('last').hidden"),
                  "the page offers last.v6r for download")

            # A damaged replay dropped on the page is refused with its reason; the game goes on.
            b.evaluate("""(function(){var dt=new DataTransfer();
              dt.items.add(new File([atob('%s')].map(function(s){var a=new Uint8Array(s.length);
              for(var i=0;i<s.length;++i)a[i]=s.charCodeAt(i);return a}), 'damaged.v6r'));
              document.dispatchEvent(new DragEvent('drop',{dataTransfer:dt,bubbles:true,
              cancelable:true}));return 1})()""" % base64.b64encode(damaged).decode())
            status = b.wait_for("(function(){var t=document.getElementById('status')"
                                ".textContent;return t.indexOf('damaged.v6r')>=0?t:''})()", 10,
                                "the refusal")
            check("version" in status, "a damaged replay is refused with its reason: " + status)
            before = b.evaluate("location.search")
            rates = b.caption_rates(3)
            check(before == "" and len(rates) >= 2,
                  "the game goes on after the refusal (%s)" % rates)

            # A replay recorded by the native build verifies in the page.
            b.navigate(server.url("index.html?verify=native.v6r"))
            line = b.wait_for("(function(){return (window.Module&&Module.v6Lines||[])"
                              ".filter(function(l){return l.indexOf('verif')>=0||"
                              "l.indexOf('astray')>=0})[0]||''})()", 120, "the verdict")
            want = verified.stdout.strip().replace(replay_path, "/tmp/verify.v6r")
            check(line == want, "the native replay verifies in the page: " + line)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("page_test: %d FAILED" % len(failures))
        return 1
    print("page_test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
