#!/usr/bin/env bash
# Measures the game's sound through a sound server: a private PulseAudio (its own folder and
# socket, a null sink as the output, gone when the script ends) and a private X server. On
# the title, with the music playing, it reads each second what the server says a sample
# written now takes to reach the output (the stream's buffer and the sink's), how often the
# game's sound thread and the server's threads wake, and the CPU of the game and of the
# server. A sound called waits besides for the next block to be mixed: on average half a
# block, at most one (the game's block on its own stream to the server is
# kServerOutputBlockFrames of platform/sound_server.h; through SDL's driver, with
# SDL_AUDIODRIVER=pulseaudio set for the game, kServerBufferFrames of
# platform/audio_device.h).
# usage: [SDL_AUDIODRIVER=pulseaudio] tools/measure_sound_server.sh [GAME_EXE [SECONDS [BLOCK_FRAMES]]]
#        (defaults build/valkana6, 10, 256)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/valkana6}
seconds=${2:-10}
block_frames=${3:-256}
tool=measure_sound_server
for prog in pulseaudio pactl Xvfb awk; do
  command -v "$prog" >/dev/null || { echo "$tool: $prog is not installed" >&2; exit 1; }
done
[ -x "$exe" ] || { echo "$tool: no program at $exe (build it first)" >&2; exit 1; }
source tools/private_x.sh
pulse_pid=
stop_pulse() {
  [ -n "$pulse_pid" ] || return 0
  kill "$pulse_pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pulse_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pulse_pid" 2>/dev/null || true
}
trap 'stop_pulse; cleanup' EXIT

# The server in a folder of its own: no user's settings, no autospawn, nothing but a null
# sink and the socket the game is pointed at.
mkdir -p "$work/pulse"
export HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse"
export PULSE_SERVER="unix:$work/pulse/native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
  -L module-null-sink -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "$tool: the sound server did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }

start_private_x
make_private_root "$(dirname "$exe")"
"$exe" --root "$root" >"$work/game.log" 2>&1 &
game_pid=$!
sleep 3  # the window opens, the title music starts

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
sound_thread() {
  for t in /proc/"$game_pid"/task/*; do
    case "$(cat "$t/comm")" in SDLAudio* | v6sound) echo "${t##*/}"; return ;; esac
  done
}
tid=$(sound_thread)
[ -n "$tid" ] || { echo "$tool: the game has no sound thread (is it on the server?)" >&2; cat "$work/game.log" >&2; exit 1; }
wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$game_pid/task/$tid/status"; }
# The server's threads together: its main loop and the null sink's.
server_wakes() { cat /proc/"$pulse_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
# The time on a core of all of a process's threads, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { printf "%.0f", n }'; }
w0=$(wakes); sw0=$(server_wakes); g0=$(cpu_ns "$game_pid"); p0=$(cpu_ns "$pulse_pid"); t0=$(date +%s%N)
: >"$work/latency"
for ((i = 0; i < seconds; i++)); do
  sleep 1
  # The game's stream: "Buffer Latency: 17414 usec" and "Sink Latency: 1978 usec".
  pactl list sink-inputs |
    awk '/Buffer Latency:/ { b = $3 } /Sink Latency:/ { s = $3; print (b + s) / 1000; exit }' \
      >>"$work/latency"
done
w1=$(wakes); sw1=$(server_wakes); g1=$(cpu_ns "$game_pid"); p1=$(cpu_ns "$pulse_pid"); t1=$(date +%s%N)
awk -v w="$((w1 - w0))" -v sw="$((sw1 - sw0))" -v g="$((g1 - g0))" -v p="$((p1 - p0))" -v ns="$((t1 - t0))" \
  -v lat="$(median <"$work/latency")" -v frames="$block_frames" '
  BEGIN {
    s = ns / 1e9; block = 1000 * frames / 44100
    printf "sound thread: %.0f wake-ups a second; a block of %d frames is %.1f ms; the server %.0f\n", w / s, frames, block, sw / s
    printf "server latency of the stream (median of %d readings): %.1f ms\n", s, lat
    printf "call to output: %.1f ms on average, %.1f ms at most (half a block, or a whole one, waiting to be mixed)\n", lat + block / 2, lat + block
    printf "CPU on the title: game %.2f %%, sound server %.2f %% of a core\n", 100 * g / ns, 100 * p / ns
  }'
