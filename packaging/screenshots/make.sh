#!/usr/bin/env bash
# Makes the metainfo's screenshots: the title screen as the installed game shows it to a
# new player (fresh records), in English and in Japanese, shot by the headless host after
# 40 ticks with the seed 1. These PNG files are what the metainfo's image URLs must serve;
# tests/install_test.cpp checks that they are still what the game makes.
#
# usage: packaging/screenshots/make.sh [BUILD_DIR]   (default build; built already)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for lang in en ja; do
  printf 'tick 40\nshot %s\n' "$PWD/packaging/screenshots/title-$lang.png" >"$work/shot.txt"
  XDG_DATA_HOME="$work/data" HOME="$work" "$work/prefix/bin/valkana6" --seed 1 --lang "$lang" \
    --headless "$work/shot.txt"
done
