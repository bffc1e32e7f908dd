#!/usr/bin/env bash
# Measures the CPU the game uses on its title screen: starts a private X server and the
# game, lets it settle, then reads the game's CPU time from /proc over 10 s and prints it as
# a share of one core.
# usage: tools/measure_title_cpu.sh [GAME_EXE [SECONDS]]   (default build/valkana6, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/valkana6}
seconds=${2:-10}
settle=3
[ -x "$exe" ] || { echo "measure_title_cpu: no game at $exe (build it first: ./play.sh or cmake)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "measure_title_cpu: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  for pid in $game_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $game_pid $xvfb_pid; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A free display, reported by the X server itself.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "measure_title_cpu: the X server did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# A private program folder with the build's pictures and data, so that the records the game
# writes at close land there.
root="$work/root"
mkdir -p "$root/dat"
exe_dir=$(dirname "$exe")
for sub in cg dat; do
  [ -d "$exe_dir/$sub" ] && cp -r "$exe_dir/$sub/." "$root/$sub/"
done

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$exe" --root "$root" >"$work/game.log" 2>&1 &
game_pid=$!
sleep "$settle"
kill -0 "$game_pid" 2>/dev/null || { echo "measure_title_cpu: the game ended:" >&2; cat "$work/game.log" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
start=$(ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end=$(ticks)
end_ns=$(date +%s%N)
awk -v c="$((end - start))" -v hz="$hz" -v ns="$((end_ns - start_ns))" \
  'BEGIN { printf "title screen CPU: %.1f%% of one core (%.2f s CPU in %.1f s)\n", 100 * c / hz / (ns / 1e9), c / hz, ns / 1e9 }'
