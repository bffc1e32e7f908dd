#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: the Release build in build/ (and
# beside it the Windows program in build-win/, tested under wine), then an
# AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/. Last, the fuzz
# targets of the readers of outside files are built with clang in build-fuzz/ and each runs
# a few seconds over its stored corpus. Then the web page is built into build-web/ and
# driven in headless chromium.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
scripts/setup.sh
scripts/check_tools.sh

jobs=$(nproc)
# Leaks inside the system's own libraries (X11, fontconfig, ...) are not ours to fix.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

failed=()
# Each folder links the libraries of what it includes, and no two libraries link each other.
scripts/check_links.py || failed+=("check_links")

run_suite() {
  local dir=$1
  shift
  echo "== $dir: configure and build"
  if ! cmake -S . -B "$dir" "$@" >/dev/null || ! cmake --build "$dir" -j"$jobs"; then
    failed+=("$dir (build)")
    return
  fi
  echo "== $dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j2 || failed+=("$dir (tests)")
}

run_suite build -DCMAKE_BUILD_TYPE=Release
# The Windows program, cross-built beside the Release build (whose content generator it
# uses), and its test programs and the program itself under wine.
echo "== build-win: the Windows program (scripts/build_windows.sh --tests)"
if V6_JOBS=$jobs scripts/build_windows.sh --tests; then
  echo "== build-win: under wine"
  scripts/windows/test_wine.sh || failed+=("build-win (wine)")
else
  failed+=("build-win (build)")
fi
run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DV6_SANITIZE=ON
CC=clang CXX=clang++ run_suite build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DV6_FUZZ=ON \
  -DV6_TESTS=OFF

# The web page: built from Debian's sources with emscripten and driven in headless chromium.
echo "== build-web: the page and its test in chromium"
if V6_JOBS=$jobs scripts/build_web.sh; then
  timeout 600 /usr/bin/python3 tests/web/page_test.py build-web/site build || failed+=("build-web (tests)")
else
  failed+=("build-web (build)")
fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "test.sh: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "test.sh: all passed"
