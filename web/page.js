// The page around the game: the program's arguments, the saved records in IndexedDB, the
// picture scaled to the browser window, the music rendered ahead, replays dropped on the
// page or named in the address (?verify=URL checks one, ?replay=dropped plays the last one
// dropped), and the best and last replays offered for download.
"use strict";

var HOME = "/home/web_user";                       // IndexedDB keeps everything under it
var RECORDS = HOME + "/.local/share/valkana6";     // where the game keeps its records
var DROPPED = HOME + "/dropped.v6r";
var RATE = 44100;                                  // the game's mixer rate

var params = new URLSearchParams(location.search);
var statusLine = document.getElementById("status");
var canvas = document.getElementById("canvas");
var lines = [];  // what the program said, for the page and for tests

function say(text) {
  statusLine.textContent = text;
  statusLine.title = text;
}

function programLine(text) {
  lines.push(text);
  say(text);
}

function args() {
  var a = ["--root", "/game"];
  if (params.get("verify")) a.push("--verify-replay", "/tmp/verify.v6r");
  else if (params.get("replay") === "dropped") a.push("--replay", DROPPED);
  if (params.get("seed")) a.push("--seed", params.get("seed"));
  return a;
}

// The saves: IndexedDB under HOME, read before the game starts, written back whenever the
// game has written something and when the page is left.
var syncing = false, syncAgain = false, savedState = "";
// What the saves are now: each file's name, size and time; a copy is made only when it moved.
function saveState() {
  var state = [];
  (function walk(path) {
    FS.readdir(path).forEach(function (name) {
      if (name === "." || name === "..") return;
      var full = path + "/" + name, st = FS.stat(full);
      state.push(full + " " + st.size + " " + st.mtime.getTime());
      if (FS.isDir(st.mode)) walk(full);
    });
  })(HOME);
  return state.join("\n");
}
function saveIfChanged() {
  if (saveState() !== savedState) saveNow();
}
function saveNow(done) {
  if (syncing) { syncAgain = true; return; }
  syncing = true;
  savedState = saveState();
  FS.syncfs(false, function () {
    syncing = false;
    offerReplays();
    if (syncAgain) { syncAgain = false; saveNow(done); } else if (done) done();
  });
}

function offerReplays() {
  ["best", "last"].forEach(function (name) {
    var link = document.getElementById(name);
    var path = RECORDS + "/replays/" + name + ".v6r";
    var stamp;
    try { stamp = FS.stat(path).mtime.getTime(); } catch (e) { link.hidden = true; return; }
    if (link.dataset.stamp === String(stamp)) return;
    if (link.href && link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([FS.readFile(path)], { type: "text/plain" }));
    link.dataset.stamp = String(stamp);
    link.hidden = false;
  });
}

// The music: each piece fetched and decoded when the game first asks for it (the browser
// decodes Ogg Opus), at the mixer's rate, and handed to the player with where it repeats.
var pieces = null;  // name -> {frames, loop}
function readPieces() {
  pieces = {};
  try {
    FS.readFile("/music/pieces.txt", { encoding: "utf8" }).split("\n").forEach(function (l) {
      var f = l.trim().split(/\s+/);
      if (f.length >= 3) pieces[f[0]] = { frames: +f[1], loop: +f[2] };
    });
  } catch (e) { /* no list: the music is silent, as the game has said */ }
}

Module_requestPiece.cache = {};
function Module_requestPiece(name, serial) {
  if (!pieces) readPieces();
  var piece = pieces[name];
  if (!piece) return;
  var decoded = Module_requestPiece.cache[name];
  if (!decoded) {
    decoded = Module_requestPiece.cache[name] = fetch("music/" + name + ".opus")
      .then(function (r) { if (!r.ok) throw new Error(r.status); return r.arrayBuffer(); })
      .then(function (bytes) {
        var ctx = new OfflineAudioContext(2, RATE, RATE);
        return new Promise(function (ok, fail) { ctx.decodeAudioData(bytes, ok, fail); });
      });
    decoded.catch(function () { delete Module_requestPiece.cache[name]; });
  }
  decoded.then(function (buffer) {
    var frames = buffer.length;
    var left = buffer.getChannelData(0);
    var right = buffer.numberOfChannels > 1 ? buffer.getChannelData(1) : left;
    var ptr = Module._malloc(frames * 4);
    var out = new Int16Array(Module.HEAP8.buffer, ptr, frames * 2);
    for (var i = 0; i < frames; ++i) {
      var l = left[i] * 32768, r = right[i] * 32768;
      out[2 * i] = l > 32767 ? 32767 : l < -32768 ? -32768 : l;
      out[2 * i + 1] = r > 32767 ? 32767 : r < -32768 ? -32768 : r;
    }
    Module._v6_deliver_piece(serial, ptr, frames, piece.loop);
    Module.v6Music.push(name + " " + frames);
  }, function (e) { console.warn("valkana6: music/" + name + ".opus: " + e); });
}

// The picture scaled to fit the window: whole multiples where it fits, with sharp pixels.
function fit() {
  var w = window.innerWidth, h = window.innerHeight - 26;
  var s = Math.min(w / 620, h / 650);
  if (s >= 1) s = Math.floor(s);
  document.documentElement.style.setProperty("--w", Math.round(620 * s) + "px");
  document.documentElement.style.setProperty("--h", Math.round(650 * s) + "px");
}
window.addEventListener("resize", fit);
fit();

// A replay dropped on the page: refused with its reason (the game goes on), or played.
function dropReplay(file) {
  file.arrayBuffer().then(function (bytes) {
    var path = "/tmp/dropped.v6r";
    FS.writeFile(path, new Uint8Array(bytes));
    // Called straight, not through ccall: the game's own stack is put aside meanwhile.
    var size = lengthBytesUTF8(path) + 1, at = Module._malloc(size);
    stringToUTF8(path, at, size);
    var reason = UTF8ToString(Module._v6_check_replay(at));
    Module._free(at);
    if (reason) {
      programLine(file.name + ": この再生記録は使えません: " + reason);
      console.warn("valkana6: " + file.name + ": refused: " + reason);
      canvas.focus();
      return;
    }
    FS.writeFile(DROPPED, new Uint8Array(bytes));
    saveNow(function () { location.href = "?replay=dropped"; });
  });
}
document.addEventListener("dragover", function (e) {
  e.preventDefault();
  document.body.classList.add("drop");
});
document.addEventListener("dragleave", function () { document.body.classList.remove("drop"); });
document.addEventListener("drop", function (e) {
  e.preventDefault();
  document.body.classList.remove("drop");
  if (e.dataTransfer.files.length) dropReplay(e.dataTransfer.files[0]);
});

// Keys stay with the game: the canvas keeps the focus, and the page never scrolls.
canvas.addEventListener("blur", function () { setTimeout(function () { canvas.focus(); }, 0); });
window.addEventListener("keydown", function (e) {
  if (e.key.startsWith("Arrow") || e.key === " ") e.preventDefault();
}, { passive: false });

// As the page is left the game closes (its records and the session's replay written). A
// page being left no longer waits for IndexedDB, so the saves are also handed to the next
// start through localStorage, which is written at once; the next start puts them back
// before the game reads its records, and they reach IndexedDB from there.
var JOURNAL = "valkana6-unsaved";
function savedFiles() {
  var files = {};
  (function walk(path) {
    FS.readdir(path).forEach(function (name) {
      if (name === "." || name === "..") return;
      var full = path + "/" + name;
      if (FS.isDir(FS.stat(full).mode)) return walk(full);
      var bytes = FS.readFile(full), text = "";
      for (var i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      files[full] = btoa(text);
    });
  })(HOME);
  return files;
}
function restoreJournal() {
  var journal;
  try { journal = JSON.parse(localStorage.getItem(JOURNAL) || "null"); } catch (e) { journal = null; }
  if (!journal) return;
  Object.keys(journal).forEach(function (path) {
    var text = atob(journal[path]), bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    var dir = path.slice(0, path.lastIndexOf("/"));
    FS.mkdirTree(dir);
    FS.writeFile(path, bytes);
  });
  saveNow(function () { localStorage.removeItem(JOURNAL); });
}
var left = false;
function leave() {
  if (left || typeof FS === "undefined" || !Module.calledRun) return;
  left = true;
  if (Module._v6_page_closing) Module._v6_page_closing();
  try {
    localStorage.setItem(JOURNAL, JSON.stringify(savedFiles()));
  } catch (e) {
    console.warn("valkana6: the saves may not outlive this page: " + e);
  }
  saveNow();
}
window.addEventListener("beforeunload", leave);
window.addEventListener("pagehide", leave);

// The picture: each changed place of the game's window surface put into the canvas. The
// surface's pixels are already in the canvas's byte order (red, green, blue, then the opaque
// top byte), so the canvas reads them where they lie in the program's memory, through a
// picture laid over the surface (made anew when the surface or the memory moves), and no
// copy is made on the way. The canvas is opaque, as the picture is: nothing behind it shows
// through, and the browser has no alpha to work out.
var picture = null;
function putRects(pixels, pitch, w, h, rects, n) {
  var heap = Module.HEAPU8;
  if (!picture || picture.pixels !== pixels || picture.heap !== heap ||
      picture.pitch !== pitch || picture.w !== w || picture.h !== h) {
    var context = canvas.getContext("2d", { alpha: false });
    if (!context || pitch % 4 || pitch < w * 4) return 0;
    var view = new Uint8ClampedArray(heap.buffer, pixels, pitch * h);
    picture = { context: context, image: new ImageData(view, pitch / 4, h), pixels: pixels,
                heap: heap, pitch: pitch, w: w, h: h };
  }
  var r = Module.HEAP32, at = rects >> 2;
  for (var i = 0; i < n; ++i, at += 4) {
    var x = r[at], y = r[at + 1], rw = r[at + 2], rh = r[at + 3];
    if (x < 0 || y < 0 || rw <= 0 || rh <= 0 || x + rw > w || y + rh > h) continue;
    picture.context.putImageData(picture.image, 0, 0, x, y, rw, rh);
  }
  if (!Module.v6FirstPicture) Module.v6FirstPicture = performance.now();  // for measuring
  return 1;
}

// The sound runs at the game's own rate, so that SDL has nothing to convert, and starts at
// the first click or key, as browsers allow.
var sound = null;
try {
  sound = new (window.AudioContext || window.webkitAudioContext)({ sampleRate: RATE });
} catch (e) { sound = null; }
function startSound() {
  if (sound && sound.state === "suspended") sound.resume();
}
["keydown", "mousedown", "pointerdown", "touchstart"].forEach(function (kind) {
  window.addEventListener(kind, startSound, true);
});

var Module = {
  canvas: canvas,
  SDL2: sound ? { audioContext: sound } : undefined,
  arguments: args(),
  print: function (t) { console.log(t); programLine(t); },
  printErr: function (t) { console.warn(t); programLine(t); },
  v6RequestPiece: Module_requestPiece,
  v6PutRects: putRects,
  v6Lines: lines,
  v6Music: [],  // the pieces handed to the player, for tests
  preRun: [function () {
    // The page's display is the canvas: the window host asks for it by name, as it asks for
    // any display that is not the desktop's.
    ENV.SDL_VIDEODRIVER = "emscripten";
    FS.mount(IDBFS, {}, HOME);
    Module.addRunDependency("saves");
    FS.syncfs(true, function (err) {
      if (err) console.warn("valkana6: the saved records cannot be read: " + err);
      restoreJournal();
      Module.removeRunDependency("saves");
    });
    var verify = params.get("verify");
    if (verify) {
      // Only a replay from this same site is fetched.
      var url = new URL(verify, location.href);
      Module.addRunDependency("verify");
      var done = function () { Module.removeRunDependency("verify"); };
      if (url.origin !== location.origin) {
        programLine("valkana6: " + verify + ": only a replay from this site is checked");
        FS.writeFile("/tmp/verify.v6r", "");
        done();
      } else {
        fetch(url).then(function (r) { if (!r.ok) throw new Error("HTTP " + r.status); return r.arrayBuffer(); })
          .then(function (b) { FS.writeFile("/tmp/verify.v6r", new Uint8Array(b)); },
                function (e) { programLine("valkana6: " + verify + ": " + e.message); })
          .then(done);
      }
    }
  }],
  onRuntimeInitialized: function () {
    say(params.get("verify") ? "再生記録を確かめています…" : "");
    canvas.focus();
    offerReplays();
    savedState = saveState();
    setInterval(saveIfChanged, 1000);
  },
  onExit: function (code) { Module.v6Exit = code; saveNow(); },
};
window.addEventListener("load", function () { canvas.focus(); });
if (params.get("replay") || params.get("verify")) document.getElementById("back").hidden = false;
