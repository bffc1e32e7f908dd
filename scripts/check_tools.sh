#!/usr/bin/env bash
# After the setup: every program and library the build and the tests call is there. On a
# minimal system a tool that the setup's package list misses is named here, before the
# build fails on it with a less helpful message. Keep this list in step with what
# CMakeLists.txt, test.sh and the tests run.
set -euo pipefail

missing=()
# The build: the compilers (g++; clang for the fuzz targets), CMake and its Unix Makefiles
# generator, pkg-config; python3 for the check of the build's graph.
# The tests: the game run under timeout and sh, a private X server, a private sound server
# and its recorder (pulseaudio, parec), xdotool, ImageMagick,
# the checkers of the installed metainfo and desktop entry, and a window manager that takes a
# window to fullscreen. The checks: clang-format and clang-tidy, version 14.
for tool in g++ clang cmake make pkg-config python3 sh timeout Xvfb pulseaudio parec xdotool import convert appstreamcli \
  desktop-file-validate openbox clang-format-14 clang-tidy-14 run-clang-tidy-14; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("program $tool")
done
# The Windows program: the cross compiler (posix threads) and its zlib, and wine with the
# tools of its test (ImageMagick's compare, iconv for the record text).
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-objdump \
  wine wineserver wineboot compare iconv; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("program $tool")
done
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || missing+=("zlib for Windows (libz-mingw-w64-dev)")
# The web page: emscripten, apt's source fetching, the music's encoder and decoder, the fonts'
# cutter, and headless chromium with the DevTools client of its test.
for tool in emcc emcmake emar dpkg-source opusenc opusdec chromium; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("program $tool")
done
for module in fontTools websocket PIL; do
  /usr/bin/python3 -c "import $module" 2>/dev/null || missing+=("python3 module $module")
done
# The libraries CMake asks pkg-config for.
for module in sdl2 freetype2 fontconfig libjpeg fluidsynth zlib; do
  pkg-config --exists "$module" 2>/dev/null || missing+=("library $module (pkg-config)")
done
# libpulse's declarations for the game's own stream to a sound server (the library itself
# is opened when the game runs).
[ -f /usr/include/pulse/stream.h ] || missing+=("PulseAudio client headers (libpulse-dev)")
# GoogleTest for the tests, found by CMake's own module.
[ -f /usr/include/gtest/gtest.h ] || missing+=("GoogleTest headers")
# The fuzz targets: clang and its libFuzzer runtime, tried on a target that does nothing.
if command -v clang++ >/dev/null 2>&1; then
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
    >/dev/null 2>&1 || missing+=("libFuzzer (clang -fsanitize=fuzzer)")
  rm -rf "$probe"
else
  missing+=("program clang++")
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "check_tools: missing after the setup: ${missing[*]}" >&2
  echo "check_tools: add their packages to scripts/setup.sh" >&2
  exit 1
fi
