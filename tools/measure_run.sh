#!/usr/bin/env bash
# Measures the game through a title, the cat panel and the start of a run: starts a private X
# server and the game, waits on the title, opens the cat panel with Enter, chooses the first
# cat with Enter and lets the run play. Prints the CPU of the run (from /proc, over 10 s after
# 5 s of play, as a share of one core), then the peak resident size (VmHWM) and the resident
# size at the end (VmRSS).
# usage: tools/measure_run.sh [GAME_EXE [RUN_SECONDS]]   (default build/valkana6, 20; at least 15)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/valkana6}
run_seconds=${2:-20}
[ "$run_seconds" -ge 15 ] || { echo "measure_run: the run needs at least 15 s" >&2; exit 2; }
[ -x "$exe" ] || { echo "measure_run: no game at $exe (build it first)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure_run: $tool is not installed" >&2; exit 1; }
done

tool=measure_run
# shellcheck source=tools/private_x.sh
. tools/private_x.sh
start_private_x

make_private_root "$(dirname "$exe")"

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$exe" --root "$root" --seed 1 >"$work/game.log" 2>&1 &
game_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "measure_run: no window appeared" >&2; cat "$work/game.log" >&2; exit 1; }
field() { awk -v f="$1:" '$1 == f { print $2 }' "/proc/$game_pid/status"; }

sleep 4                                  # the title with its music
title_hwm=$(field VmHWM)
xdotool windowfocus --sync "$window" key Return   # the cat panel
sleep 3
xdotool key Return                       # the first cat: the run starts
sleep 5
ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
start=$(ticks)
start_ns=$(date +%s%N)
sleep 10
end=$(ticks)
end_ns=$(date +%s%N)
sleep $((run_seconds - 15))
kill -0 "$game_pid" 2>/dev/null || { echo "measure_run: the game ended" >&2; exit 1; }
awk -v c="$((end - start))" -v hz="$hz" -v ns="$((end_ns - start_ns))" \
  'BEGIN { printf "CPU in the run: %.1f%% of one core (%.2f s CPU in %.1f s)\n", 100 * c / hz / (ns / 1e9), c / hz, ns / 1e9 }'
echo "peak resident on the title: $((title_hwm / 1024)) MB"
echo "peak resident through title, cat panel and ${run_seconds} s of a run: $(($(field VmHWM) / 1024)) MB (now $(($(field VmRSS) / 1024)) MB)"
