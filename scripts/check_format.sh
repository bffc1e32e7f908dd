#!/usr/bin/env bash
# Every C++ file of the tree is as clang-format leaves it with the repository's
# .clang-format: names the files that are not, and fails. Pinned to clang-format 14, the
# version Debian 12 ships, because each version lays some code out a little differently.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
if ! command -v "$format" >/dev/null 2>&1; then
  echo "check_format: $format not found (scripts/setup.sh installs it)" >&2
  exit 1
fi

# The files git keeps, and new ones it does not ignore; outside a checkout, every file
# outside the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' | sort -u)
else
  mapfile -t files < <(find . -path './build*' -prune -o -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) \
    -print | sed 's|^\./||' | sort)
fi
# A file deleted from the working tree but still in git's index is not there to check.
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")
done

# One run over them all; each place that would change is reported as file:line:col: error.
status=0
report=$("$format" --dry-run --Werror "${present[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ "$status" -ne 0 ] && [ "${#unformatted[@]}" -eq 0 ]; then
  printf '%s\n' "$report" >&2
  echo "check_format: $format failed (status $status)" >&2
  exit 1
fi
if [ "${#unformatted[@]}" -gt 0 ]; then
  echo "check_format: ${#unformatted[@]} file(s) not formatted by $format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check_format: fix with: $format -i ${unformatted[*]}" >&2
  exit 1
fi
echo "check_format: ${#present[@]} files formatted by $format"
