#!/usr/bin/env bash
# Builds the game (Release, into build/) and starts it; every option is passed on to it,
# e.g. ./play.sh --scale 2
# ./play.sh --web [PORT] builds the web page instead (build-web/site) and serves it on
# 127.0.0.1 (port 8606 unless given), printing the address to open; Ctrl+C ends it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ "${1:-}" = "--web" ]; then
  port=${2:-8606}
  scripts/build_web.sh
  echo "play.sh: the game is at http://127.0.0.1:$port/ (Ctrl+C ends the server)"
  exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target valkana6
exec build/valkana6 "$@"
