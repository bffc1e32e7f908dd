#!/usr/bin/env bash
# The Windows program under wine, against the Linux build: the cross-built test programs
# pass; the stored scenarios give the Linux dumps byte for byte; the Linux replays verify
# under wine and one recorded under wine verifies on Linux; records survive a save and a
# restart with 記録.txt named right, and a second save replaces the first; the cosines and
# sines have Linux's bits; the window shows the title; the zip runs from a folder whose name
# has spaces and Japanese characters. Everything runs in a private wine prefix and a private
# X server, each step bounded in time; every process started is ended at the close.
# usage: scripts/windows/test_wine.sh   (after scripts/build_windows.sh --tests)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
win=$root/build-win
native=$root/build
fixtures=$root/tests/fixtures
export LC_ALL=C.UTF-8 LANG=C.UTF-8  # names in UTF-8 between wine and the files

for tool in wine wineserver wineboot Xvfb xdotool import compare timeout python3 iconv; do
  command -v "$tool" >/dev/null || { echo "test_wine: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done
[ -x "$win/valkana6.exe" ] || { echo "test_wine: no $win/valkana6.exe (scripts/build_windows.sh --tests)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/v6-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
cleanup() {
  # Every Windows process of the prefix ends with its wineserver.
  timeout 30 wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb_pid" 2>/dev/null || true
  fi
  [ -n "${V6_WINE_KEEP:-}" ] && echo "test_wine: kept $work" || rm -rf "$work"
}
trap cleanup EXIT

failed=()
fail() {
  echo "test_wine: FAILED: $*" >&2
  failed+=("$1")
}
pass() { echo "test_wine: ok: $*"; }

# wine with a bound on its time; the program's own exit status.
run_wine() {
  local limit=$1
  shift
  timeout -k 10 "$limit" wine "$@"
}

# A fresh program folder with empty records and the build's pictures, as the Linux tests
# make them.
fresh_root() {
  local dir=$1
  mkdir -p "$dir/dat"
  cp -r "$win/cg" "$dir/cg"
  python3 -c "import sys; open(sys.argv[1], 'w', newline='').write(''.join('\r\n' if i == 2 else '0\r\n' for i in range(24)))" "$dir/dat/my.dat"
  : >"$dir/dat/name.dat"
}

echo "== wine: a private prefix"
timeout -k 10 180 wineboot -i >/dev/null 2>&1 || true
timeout 60 wineserver -w 2>/dev/null || true

echo "== wine: the cross-built test programs"
for t in "$win"/tests/*_test.exe; do
  name=$(basename "$t" .exe)
  if run_wine 300 "$t" --gtest_brief=1 >"$work/$name.log" 2>&1; then
    pass "$name ($(grep -E '^\[  PASSED' "$work/$name.log" | sed 's/.*PASSED  \] //'))"
  else
    cat "$work/$name.log" >&2
    fail "$name"
  fi
done

echo "== wine: the stored scenarios against the Linux dumps"
scenario() {
  local name=$1 seed=$2 dir=$work/scenario-$1
  fresh_root "$dir/root"
  { cat "$fixtures/scenario/$name.txt"; echo "dump $dir/d.json"; echo "shot $dir/s.png"; } >"$dir/script.txt"
  run_wine 300 "$win/valkana6.exe" --root "$dir/root" --seed "$seed" --headless "$dir/script.txt" \
    --log "$dir/log.txt" >/dev/null 2>&1 || { fail "scenario $name (exit status)"; return; }
  cmp -s "$dir/d.json" "$fixtures/scenario/$name.json" && pass "scenario $name: the dump is Linux's" ||
    fail "scenario $name: the dump differs from $fixtures/scenario/$name.json"
  if [ -f "$fixtures/scenario/$name.png" ]; then
    cmp -s "$dir/s.png" "$fixtures/scenario/$name.png" && pass "scenario $name: the picture is Linux's" ||
      fail "scenario $name: the picture differs from $fixtures/scenario/$name.png"
  fi
}
scenario run 31337
scenario stage0 11

echo "== wine: replays across the systems"
for replay in "$fixtures"/replay/*.v6r; do
  run_wine 300 "$win/valkana6.exe" --root "$work/scenario-run/root" --verify-replay "$replay" \
    >"$work/verify.log" 2>&1 && pass "$(basename "$replay") recorded on Linux verifies under wine" ||
    { cat "$work/verify.log" >&2; fail "$(basename "$replay") under wine"; }
done
recorded=$work/scenario-stage0/root/replays/last.v6r
if [ -f "$recorded" ] && timeout 120 "$native/valkana6" --root "$work/scenario-stage0/root" \
  --verify-replay "$recorded" >"$work/verify.log" 2>&1; then
  pass "the stage0 session recorded under wine verifies on Linux ($(cat "$work/verify.log"))"
else
  cat "$work/verify.log" >&2 2>/dev/null || true
  fail "the replay recorded under wine on Linux"
fi

echo "== wine: records through a save and a restart"
rec=$work/records
fresh_root "$rec"
session() { # SCRIPT_TEXT
  printf '%b' "$1" >"$work/session.txt"
  run_wine 120 "$win/valkana6.exe" --root "$rec" --seed 5 --headless "$work/session.txt" >/dev/null 2>&1
}
text_of() { iconv -f CP932 -t UTF-8 "$rec/記録.txt"; }
if session "tick\nset my.hi_score 4321\nset my.play_count 3\nclose\n" &&
  session "tick\ndump $work/after.json\n" &&
  grep -q '"hi_score":4321' "$work/after.json" && grep -q '"play_count":3' "$work/after.json"; then
  pass "the records were read back after a restart"
else
  fail "the records after a restart"
fi
if [ "$(cd "$rec" && ls | grep -c '^記録\.txt$')" = 1 ] && text_of | grep -q 4321; then
  pass "記録.txt is there under its name, in CP932"
else
  ls -la "$rec" >&2
  fail "記録.txt by its name"
fi
if session "tick\nset my.hi_score 98765\nclose\n" && text_of | grep -q 98765 && ! text_of | grep -q 4321 &&
  [ "$(sed -n 24p "$rec/dat/my.dat" | tr -d '\r')" = 98765 ] &&
  [ -z "$(find "$rec" -name '*.new-*')" ]; then
  pass "a second save replaced the first (my.dat and 記録.txt, nothing left beside them)"
else
  ls -la "$rec" "$rec/dat" >&2
  fail "the second save"
fi

echo "== wine: the cosines and sines against Linux's"
"$native/tools/v6_angle_table" >"$work/angles-linux.txt"
run_wine 300 "$win/v6_angle_table.exe" | tr -d '\r' >"$work/angles-win.txt" || true
if cmp -s "$work/angles-linux.txt" "$work/angles-win.txt"; then
  pass "every turn from -2^20 to 2^20 degrees, both values of pi, has Linux's bits"
else
  diff "$work/angles-linux.txt" "$work/angles-win.txt" | head >&2
  fail "the turns differ from Linux's"
fi

echo "== wine: the window shows the title"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
fresh_root "$work/window"
cp "$win"/dat/*.wav "$work/window/dat/"
timeout -k 10 300 wine "$win/valkana6.exe" --root "$work/window" >"$work/window.log" 2>&1 &
window_run=$!
wid=
for _ in $(seq 600); do # a minute at most for wine to open it
  wid=$(xdotool search --name 'Interval' 2>/dev/null | head -n1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
if [ -z "$wid" ]; then
  cat "$work/window.log" >&2
  fail "no window appeared"
else
  sleep 3 # a few dozen frames of the title
  import -window "$wid" "$win/wine-title.png"
  # The native headless host's pictures of the same title over its first 120 frames: the
  # window's picture is to be one of them, but for the title's pictures and the flying cat,
  # which change as it runs; its logo, buttons and records' lines are compared.
  fresh_root "$work/title-root"
  : >"$work/title.txt"
  for n in $(seq 2 2 120); do printf 'tick 2\nshot %s/title-%03d.png\n' "$work" "$n" >>"$work/title.txt"; done
  timeout 120 "$native/valkana6" --root "$work/title-root" --seed 1 --headless "$work/title.txt" >/dev/null 2>&1
  best=999999
  for shot in "$work"/title-*.png; do
    differing=0
    for place in 620x210+0+0 185x70+0+455 300x35+0+533; do
      convert "$win/wine-title.png" -crop "$place" +repage "$work/a.png"
      convert "$shot" -crop "$place" +repage "$work/b.png"
      n=$(compare -metric AE -fuzz 10% "$work/a.png" "$work/b.png" null: 2>&1 || true)
      [[ "$n" =~ ^[0-9]+$ ]] || n=999999
      differing=$((differing + n))
    done
    [ "$differing" -lt "$best" ] && best=$differing
    [ "$best" -eq 0 ] && break
  done
  if [ "$best" -lt 1600 ]; then
    pass "the window shows the title ($best of 153,650 pixels of its logo, buttons and records differ from the headless title's nearest frame; $win/wine-title.png)"
  else
    fail "the window's picture ($best pixels of the title's still parts differ from every headless frame; $win/wine-title.png)"
  fi
  # The close box's request (Alt+F4 under wine): the game closes in order, records written.
  xdotool windowfocus --sync "$wid" key --clearmodifiers alt+F4 2>/dev/null || true
  for _ in $(seq 300); do kill -0 "$window_run" 2>/dev/null || break; sleep 0.1; done
  if ! kill -0 "$window_run" 2>/dev/null && [ -f "$work/window/replays/last.v6r" ] &&
    [ -f "$work/window/記録.txt" ]; then
    pass "the window closed on its close request and kept the session"
  else
    fail "the window's close"
  fi
fi

echo "== wine: the zip from a folder with spaces and Japanese characters"
place="$work/遊ぶ フォルダ/ゲーム 1"
mkdir -p "$place"
python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])" \
  "$win/valkana6-windows.zip" "$place"
# The same session on Linux from a copy of the unpacked folder, whose records are the zip's.
cp -r "$place/valkana6" "$work/zip-on-linux"
{ cat "$fixtures/scenario/stage0.txt"; echo "dump $work/zip-linux.json"; } >"$work/zip-linux.txt"
timeout 120 "$native/valkana6" --root "$work/zip-on-linux" --seed 11 --headless "$work/zip-linux.txt" \
  >/dev/null 2>&1 || true
# (The script's words are split at spaces, so its dump goes to a plain name.)
{ cat "$fixtures/scenario/stage0.txt"; echo "dump $work/zip-wine.json"; } >"$place/script.txt"
if run_wine 300 "$place/valkana6/valkana6.exe" --seed 11 --headless "$place/script.txt" \
  >"$work/zip.log" 2>&1 && [ -s "$work/zip-wine.json" ] && cmp -s "$work/zip-wine.json" "$work/zip-linux.json" &&
  [ -f "$place/valkana6/記録.txt" ] && [ -f "$place/valkana6/replays/last.v6r" ] &&
  ! grep -q 'font\|music' "$work/zip.log"; then
  pass "the unpacked zip plays stage0 as Linux does, with its fonts and music, and keeps its records beside itself"
else
  cat "$work/zip.log" >&2
  fail "the zip from $place"
fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "test_wine: ${#failed[@]} failed: ${failed[*]}" >&2
  exit 1
fi
echo "test_wine: all passed"
