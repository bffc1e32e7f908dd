#!/usr/bin/env bash
# clang-tidy 14 with the repository's .clang-tidy over every source file of the game, its
# tools and its tests, from the compile database of a configured and built folder (the
# generated headers must be there). Fails on any finding.
#   scripts/check_tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:?usage: check_tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}

tidy=run-clang-tidy-14
if ! command -v "$tidy" >/dev/null 2>&1; then
  echo "check_tidy: $tidy not found (scripts/setup.sh installs clang-tidy-14)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check_tidy: no $build/compile_commands.json (configure with" \
    "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
  exit 1
fi

# The tree's own folders only: nothing the build generates, nothing of the system's.
files="^$root/(app|audio|bench|content|packaging|platform|records|render|sim|tests|tools|web)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# The flags are GCC's; clang's -Wmissing-braces is off as in the clang builds (.clang-tidy).
"$tidy" -clang-tidy-binary clang-tidy-14 -p "$build" -j "$jobs" -quiet \
  -extra-arg=-Wno-missing-braces "$files" >"$log" 2>&1 || status=$?
# Only the findings, each once (a header's finding comes back with every file that includes it).
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  if [ -n "$findings" ]; then
    printf '%s\n' "$findings" >&2
  else
    cat "$log" >&2
  fi
  echo "check_tidy: clang-tidy found $(printf '%s' "$findings" | grep -c . || true) problem(s)" >&2
  exit 1
fi
echo "check_tidy: $(grep -c '^clang-tidy-14' "$log" || true) files clean"
