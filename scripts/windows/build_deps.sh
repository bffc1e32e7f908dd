#!/usr/bin/env bash
# Builds the libraries the Windows program links, as static libraries for 64-bit Windows,
# from Debian 12's own source packages (unpacked by scripts/deb_sources.sh): SDL2, FreeType
# (with the one zlib of libz-mingw-w64-dev, never a copy of its own), libjpeg-turbo, and
# libogg, opus and opusfile for the music rendered ahead. Each is installed into PREFIX; one
# already built from the same source folder is not built again.
# usage: build_deps.sh PREFIX WORK SDL2 FREETYPE LIBJPEG LIBOGG OPUS OPUSFILE   (source folders)
set -euo pipefail
[ $# -eq 8 ] || { echo "usage: build_deps.sh PREFIX WORK SDL2 FREETYPE LIBJPEG LIBOGG OPUS OPUSFILE" >&2; exit 2; }
prefix=$1 work=$2
sdl=$3 freetype=$4 jpeg=$5 ogg=$6 opus=$7 opusfile=$8
here=$(cd "$(dirname "$0")" && pwd)
jobs=${V6_JOBS:-$(nproc)}
mkdir -p "$prefix" "$work"
export V6_WIN_PREFIX=$prefix

zlib_a=/usr/x86_64-w64-mingw32/lib/libz.a
[ -f "$zlib_a" ] || { echo "build_deps: $zlib_a is missing (package libz-mingw-w64-dev)" >&2; exit 1; }

fail() {
  tail -30 "$1" >&2
  echo "build_deps: building $2 failed (the whole log: $1)" >&2
  exit 1
}

# One library, built once: the way it builds (with_cmake or with_autotools, run in the
# library's own build folder), its source folder and the options of its own.
build_lib() {
  local steps=$1 dir=$2 name stamp
  shift 2
  name=$(basename "$dir")
  stamp=$prefix/.built-$name
  [ -f "$stamp" ] && return 0
  echo "== windows: $name"
  rm -rf "$work/$name"
  mkdir -p "$work/$name"
  (cd "$work/$name" && "$steps" "$dir" "$@") >"$work/$name.log" 2>&1 ||
    fail "$work/$name.log" "$name"
  touch "$stamp"
}

with_cmake() {
  local dir=$1
  shift
  cmake -S "$dir" -B . -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build . -j"$jobs" && cmake --install .
}

# opus's release has CMake files that miss one of their parts (opus_buildtype.cmake), and
# opusfile has only autotools: both are configured the autotools way, against PREFIX.
# mingw-w64 has no checked memcpy, which opus's configure would ask for (_FORTIFY_SOURCE).
with_autotools() {
  local dir=$1
  shift
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH='' \
    CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar RANLIB=x86_64-w64-mingw32-ranlib \
    CFLAGS="-O2 -D_FORTIFY_SOURCE=0" "$dir/configure" --host=x86_64-w64-mingw32 \
    --prefix="$prefix" --disable-shared --enable-static --disable-doc "$@" &&
    make -j"$jobs" && make install
}

build_lib with_cmake "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_OPENGL=OFF \
  -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF
build_lib with_cmake "$freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Without nasm there are no SIMD paths; the decoder's results are the same either way.
build_lib with_cmake "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=OFF
build_lib with_cmake "$ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build_lib with_autotools "$opus" --disable-extra-programs --disable-stack-protector \
  --disable-hardening
build_lib with_autotools "$opusfile" --disable-http --disable-examples
