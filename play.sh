#!/usr/bin/env bash
# Builds the game (Release, into build/) and starts it; every option is passed on to it,
# e.g. ./play.sh --scale 2
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target valkana6
exec build/valkana6 "$@"
