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

tool=measure_title_cpu
# shellcheck source=tools/private_x.sh
. tools/private_x.sh
start_private_x

make_private_root "$(dirname "$exe")"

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
