#!/usr/bin/env bash
# Measures how loud the game sounds: every piece (through the game's own MIDI player and the
# system soundfont) and every effect, then a played run in the real window under a private X
# server, copied with --audio-out and measured the same way (RMS, gated level, peak, clipped
# samples), whole and in parts of 5 s. The run opens the cat panel, starts with the first
# cat and flies for a while, firing, shouting, raising the barrier, dropping a bomb and
# pausing once.
# usage: tools/measure_loudness.sh [BUILD_DIR [ROOT_DIR [SECONDS]]]
#   BUILD_DIR  where valkana6 and tools/measure_loudness are (default build)
#   ROOT_DIR   the program folder whose cg/ and dat/ are measured and played (default BUILD_DIR)
#   SECONDS    how long the run flies (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source_root=${2:-$build}
seconds=${3:-30}
exe=$build/valkana6
meter=$build/tools/measure_loudness
for f in "$exe" "$meter"; do
  [ -x "$f" ] || { echo "measure_loudness: no $f (build first: cmake --build $build)" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure_loudness: $tool is not installed" >&2; exit 1; }
done

echo "== every piece and every effect in $source_root/dat"
"$meter" "$source_root/dat"

tool=measure_loudness
# shellcheck source=tools/private_x.sh
. tools/private_x.sh
start_private_x

make_private_root "$source_root"
SDL_AUDIODRIVER=dummy "$exe" --root "$root" --seed 1 --audio-out "$work/run.wav" \
  >"$work/game.log" 2>&1 &
game_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "measure_loudness: the game's window did not appear:" >&2; cat "$work/game.log" >&2; exit 1; }
xdotool windowfocus --sync "$window"
key() { xdotool key "$@"; }

sleep 4                      # the title music
key Return; sleep 3          # the cat panel and its music
key Return; sleep 2          # the first cat: the run starts
end=$((SECONDS + seconds))
round=0
while [ $SECONDS -lt $end ]; do
  xdotool keydown x; sleep 0.8; xdotool keyup x
  key z; sleep 0.3
  key Left Left Right Right
  round=$((round + 1))
  case $round in
    5) key c ;;                         # the blue bomb
    9) key space; sleep 1; key space ;; # pause on and off
  esac
done
kill -TERM "$game_pid"       # closes in order, which completes the WAV copy
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
game_pid=

echo "== a played run of $seconds s in the window (--audio-out)"
"$meter" --parts 5 "$work/run.wav"
