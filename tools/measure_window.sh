#!/usr/bin/env bash
# Measures the game's window against a bare SDL window started the same way
# (build/v6_bare_window): start-up to the first frame shown, peak memory through the title,
# the cat panel and a run, CPU on the title and in a run, and the frames of each second with
# the timer's interval on the title and in a run, each as a median of several runs or
# readings. The game runs twice: as on a machine without a sound card (SDL's dummy driver,
# which the game falls back to) and with SDL's disk driver standing in for one. The music
# plays in both; its share of the CPU is the sound thread's, given apart from the main
# thread's (the form, painting and presenting).
# usage: tools/measure_window.sh [GAME_EXE [CPU_SECONDS [PACE_SECONDS [STARTS]]]]
#        (defaults build/valkana6, 10, 60, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/valkana6}
cpu_seconds=${2:-10}
pace_seconds=${3:-60}
starts=${4:-5}
bare=$(dirname "$exe")/v6_bare_window
for prog in "$exe" "$bare"; do
  [ -x "$prog" ] || { echo "measure_window: no program at $prog (build it first)" >&2; exit 1; }
done
for tool in Xvfb xdotool awk; do
  command -v "$tool" >/dev/null || { echo "measure_window: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
stop_app() {
  [ -n "$app_pid" ] || return 0
  kill -TERM "$app_pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}
cleanup() {
  stop_app
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server on a free display, reported by the server itself.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "measure_window: the X server did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# A fresh program folder with the build's pictures and data for each start of the game, so
# that every start reads the same records.
exe_dir=$(dirname "$exe")
fresh_root() {
  rm -rf "$work/root"
  mkdir -p "$work/root/dat"
  for sub in cg dat; do
    [ -d "$exe_dir/$sub" ] && cp -r "$exe_dir/$sub/." "$work/root/$sub/"
  done
  return 0
}

# start WHAT AUDIO: starts the game (with SDL_AUDIODRIVER=AUDIO) or the bare window, with
# the instant of the start handed over for its first-frame report.
start() {
  local what=$1 audio=$2
  : >"$work/app.log"
  if [ "$what" = game ]; then
    fresh_root
    V6_FIRST_FRAME_SINCE=$(date +%s%N) SDL_AUDIODRIVER="$audio" \
      SDL_DISKAUDIOFILE=/dev/null "$exe" --root "$work/root" >"$work/app.log" 2>&1 &
  else
    V6_FIRST_FRAME_SINCE=$(date +%s%N) "$bare" >"$work/app.log" 2>&1 &
  fi
  app_pid=$!
}

# The first frame's milliseconds from the running program's report (waits up to 10 s).
first_frame_ms() {
  for _ in $(seq 100); do
    if grep -q "first frame after" "$work/app.log"; then
      sed -n 's/.*first frame after \([0-9.]*\) ms.*/\1/p' "$work/app.log" | head -n1
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "measure_window: no first frame reported:" >&2
  cat "$work/app.log" >&2
  return 1
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

window_id() {
  for _ in $(seq 100); do
    local id
    id=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "measure_window: the window did not show" >&2
  return 1
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# Each thread's CPU ticks: "tid name ticks" (the name may not hold spaces here).
thread_ticks() {
  for t in /proc/"$app_pid"/task/*; do
    awk -v tid="${t##*/}" '{ sub(/^[^)]*\) /, ""); print tid, $12 + $13 }' "$t/stat" 2>/dev/null |
      while read -r tid ticks; do echo "$tid $(tr ' ' '_' <"$t/comm") $ticks"; done
  done
}
# CPU as a share of one core over $cpu_seconds: the whole process, then the main thread
# and the others by name.
cpu_share() {
  local hz t0 t1
  hz=$(getconf CLK_TCK)
  thread_ticks >"$work/ticks0"; t0=$(date +%s%N)
  sleep "$cpu_seconds"
  thread_ticks >"$work/ticks1"; t1=$(date +%s%N)
  awk -v hz="$hz" -v ns="$((t1 - t0))" -v main="$app_pid" '
    NR == FNR { before[$1] = $3; next }
    { d = $3 - before[$1]; total += d; name = $1 == main ? "main" : $2; share[name] += d }
    END {
      s = ns / 1e9; printf "%.1f (", 100 * total / hz / s
      sep = ""; for (n in share) { printf "%s%s %.1f", sep, n, 100 * share[n] / hz / s; sep = ", " }
      printf ")"
    }' "$work/ticks0" "$work/ticks1"
}
peak_rss_mb() { awk '/VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$app_pid/status"; }

# The caption read once a second for $pace_seconds: "frames a second median (range),
# timer interval median (range)".
pace() {
  local id=$1 n
  : >"$work/pace"
  for ((n = 0; n < pace_seconds; n++)); do
    sleep 1
    xdotool getwindowname "$id" 2>/dev/null |
      sed -n 's/^Flm:\([0-9]*\)\/sec Interval:\([0-9]*\).*/\1 \2/p' >>"$work/pace" || true
  done
  local fps_med fps_rng gap_med gap_rng
  fps_med=$(awk '{ print $1 }' "$work/pace" | median); fps_rng=$(awk '{ print $1 }' "$work/pace" | range)
  gap_med=$(awk '{ print $2 }' "$work/pace" | median); gap_rng=$(awk '{ print $2 }' "$work/pace" | range)
  echo "$fps_med frames/s ($fps_rng), interval $gap_med ms ($gap_rng)"
}

key() { xdotool windowfocus --sync "$1" >/dev/null 2>&1 || true; xdotool key "$2"; }

echo "display $DISPLAY; CPU over ${cpu_seconds} s, pace over ${pace_seconds} s, ${starts} starts each"

# Start-up to the first frame, median of $starts starts.
for what in "game dummy" "game disk" "bare -"; do
  set -- $what
  : >"$work/starts"
  for ((i = 0; i < starts; i++)); do
    start "$1" "$2"
    first_frame_ms >>"$work/starts"
    stop_app
  done
  label=$1; [ "$1" = game ] && label="game, audio $2"
  echo "start-up to the first frame ($label): median $(median <"$work/starts") ms ($(range <"$work/starts"))"
done

# One session each: the title, then (the game) the cat panel and a run with both fire keys
# held and the cat weaving.
for what in "game dummy" "game disk" "bare -"; do
  set -- $what
  label=$1; [ "$1" = game ] && label="game, audio $2"
  start "$1" "$2"
  id=$(window_id)
  sleep 3  # settle: the soundfont loads, the timer retunes
  echo "[$label] title: CPU $(cpu_share) % of a core, peak RSS $(peak_rss_mb) MB"
  echo "[$label] title pace: $(pace "$id")"
  if [ "$1" = game ]; then
    key "$id" Return  # the cat panel
    sleep 2
    echo "[$label] cat panel: peak RSS $(peak_rss_mb) MB"
    key "$id" Return  # the first cat: the run starts
    sleep 1
    xdotool keydown x keydown z
    (
      while kill -0 "$app_pid" 2>/dev/null; do
        xdotool keydown Left; sleep 2; xdotool keyup Left
        xdotool keydown Right; sleep 2; xdotool keyup Right
      done
    ) >/dev/null 2>&1 &
    weaver=$!
    echo "[$label] run: CPU $(cpu_share) % of a core, peak RSS $(peak_rss_mb) MB"
    echo "[$label] run pace: $(pace "$id")"
    kill "$weaver" 2>/dev/null || true
    wait "$weaver" 2>/dev/null || true
    xdotool keyup x keyup z keyup Left keyup Right || true
    echo "[$label] after the run: peak RSS $(peak_rss_mb) MB"
  fi
  stop_app
done
