# Shared by the measuring tools (source it, with `tool` set to the script's name): a work
# folder, a private X server and a private program folder, all gone when the script ends,
# with the game whose process id the script keeps in `game_pid`.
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

# Starts the X server on a free display, which it reports itself, and exports DISPLAY.
start_private_x() {
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "$tool: the X server did not start" >&2; exit 1; }
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

# Makes $work/root a program folder with the pictures and data of the folder FROM, so that
# the records the game writes at close land there; sets `root`.
make_private_root() {
  root="$work/root"
  mkdir -p "$root/dat"
  for sub in cg dat; do
    [ -d "$1/$sub" ] && cp -r "$1/$sub/." "$root/$sub/"
  done
  return 0
}
