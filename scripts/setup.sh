#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, playing and testing the game need,
# only those still missing (a second run asks no network and returns at once).
set -euo pipefail

die() {
  echo "setup: $*" >&2
  exit 1
}

command -v dpkg-query >/dev/null 2>&1 || die "dpkg-query not found: this script needs Debian or Ubuntu"

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = "installed" ]
}

# The JPEG library's -dev package has another name on Ubuntu: keep whichever is installed,
# otherwise take the one apt knows.
jpeg_dev=libjpeg62-turbo-dev
if installed libjpeg-turbo8-dev; then
  jpeg_dev=libjpeg-turbo8-dev
elif ! installed libjpeg62-turbo-dev && ! apt-cache show libjpeg62-turbo-dev >/dev/null 2>&1 &&
  apt-cache show libjpeg-turbo8-dev >/dev/null 2>&1; then
  jpeg_dev=libjpeg-turbo8-dev
fi

# The fuzz targets: clang with libFuzzer, whose runtime is a package of its own on Debian 12
# (only recommended by the compiler, and apt installs no recommends).
# Left out only where apt knows clang but not that package (the runtime then comes with it).
fuzz_runtime=(libclang-rt-14-dev)
if ! installed libclang-rt-14-dev && ! apt-cache show libclang-rt-14-dev >/dev/null 2>&1 &&
  apt-cache show clang >/dev/null 2>&1; then
  fuzz_runtime=()
fi

packages=(
  # build tools (CMake's Unix Makefiles generator runs make; apt installs no recommends)
  g++ cmake make pkg-config
  # the fuzz targets' compiler and libFuzzer
  clang "${fuzz_runtime[@]}"
  # libraries
  libsdl2-dev libfreetype-dev libfontconfig-dev "$jpeg_dev" libfluidsynth-dev zlib1g-dev
  # the declarations of libpulse, which the game opens itself for its stream to a sound server
  libpulse-dev
  # the General MIDI soundfont and the Japanese fonts the game draws with
  fluid-soundfont-gm fonts-ipafont-gothic
  # the check of the build's graph (scripts/check_links.py)
  python3
  # tests and benchmarks
  libgtest-dev libbenchmark-dev xvfb xdotool imagemagick x11-xserver-utils
  # the sound server's test and tools/measure_sound_server.sh: a private sound server and its
  # client commands
  pulseaudio pulseaudio-utils
  # the install's checkers of the AppStream metainfo and the desktop entry
  appstream desktop-file-utils
  # a window manager for the fullscreen test: without one no window goes fullscreen
  openbox
  # the checks of the code's layout and of its common faults, pinned to one version
  clang-format-14 clang-tidy-14
  # the web page: Debian's source packages of its libraries (scripts/deb_sources.sh), the
  # compiler, the music compressed and checked, the fonts cut down, and the browser and
  # DevTools client of its test
  dpkg-dev debian-archive-keyring emscripten opus-tools python3-fonttools chromium
  python3-websocket python3-pil
  # the Windows program: the cross compiler (posix threads), zlib for it, and wine to test it
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
)

# One query for all of them; a package dpkg has never heard of prints no line.
declare -A have=()
while read -r name status; do
  [ "$status" = "installed" ] && have["${name%%:*}"]=1
done < <(dpkg-query -W -f='${binary:Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${have[$p]:-}" ] || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || die "not root and sudo is not installed; install as root: ${missing[*]}"
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update || die "apt-get update failed"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "${missing[@]}" || die "apt-get install failed for: ${missing[*]}"

for p in "${missing[@]}"; do
  installed "$p" || die "package $p is still not installed"
done
echo "setup: done"
