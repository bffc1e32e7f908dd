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
db=$(mktemp -d)
trap 'rm -rf "$log" "$db"' EXIT
# One compile command a file: the tests' shared sources are built into every test program,
# and clang-tidy would read them once for each.
python3 - "$build/compile_commands.json" "$db/compile_commands.json" <<'PY'
import json, sys
seen, kept = set(), []
for entry in json.load(open(sys.argv[1])):
    if entry["file"] not in seen:
        seen.add(entry["file"])
        kept.append(entry)
json.dump(kept, open(sys.argv[2], "w"))
PY
status=0
# The flags are GCC's: clang passes over the warning options it does not know, and its
# -Wmissing-braces is off as in the clang builds (.clang-tidy).
"$tidy" -clang-tidy-binary clang-tidy-14 -p "$db" -j "$jobs" -quiet \
  -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-missing-braces "$files" \
  >"$log" 2>&1 || status=$?
# Only the findings, each once (a header's finding comes back with every file that includes it).
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^(/.*: )?(warning|error): ' | sort -u || true)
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
