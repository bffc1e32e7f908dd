#!/usr/bin/env bash
# Builds the libraries the Windows program links, as static libraries for 64-bit Windows,
# from Debian 12's own source packages unpacked under SRC: SDL2, FreeType (with the one
# zlib of libz-mingw-w64-dev, never its own copy), libjpeg-turbo, and libogg, opus and
# opusfile for the music rendered ahead. Each is installed into PREFIX; a library already there is not built again.
# usage: build_deps.sh SRC PREFIX WORK
set -euo pipefail
src=$1 prefix=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
jobs=${V6_JOBS:-$(nproc)}
mkdir -p "$prefix" "$work"
export V6_WIN_PREFIX=$prefix

zlib_a=/usr/x86_64-w64-mingw32/lib/libz.a
[ -f "$zlib_a" ] || { echo "build_deps: $zlib_a missing (libz-mingw-w64-dev)" >&2; exit 1; }

# One library: its unpacked source folder (the first matching SRC/NAME-*), a stamp file
# in PREFIX, and the CMake options of its own.
build() {
  local name=$1 stamp=$prefix/.built-$1
  shift
  [ -f "$stamp" ] && return 0
  local dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | sort | head -n1)
  [ -n "$dir" ] || { echo "build_deps: no unpacked source of $name under $src" >&2; exit 1; }
  echo "== windows: $name ($(basename "$dir"))"
  rm -rf "$work/$name"
  cmake -S "$dir" -B "$work/$name" -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/$name" -j"$jobs" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  touch "$stamp"
}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
  -DSDL_VULKAN=OFF
build freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  -DZLIB_LIBRARY="$zlib_a" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
build libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
  -DWITH_JAVA=OFF
build libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
# opus's release has CMake files that miss one of their parts (opus_buildtype.cmake), and
# opusfile has only autotools: both are configured the autotools way, from PREFIX's libogg.
# mingw-w64 has no checked memcpy, which opus's configure would ask for (_FORTIFY_SOURCE).
autotools() {
  local name=$1 stamp=$prefix/.built-$1
  shift
  [ -f "$stamp" ] && return 0
  local dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | sort | head -n1)
  [ -n "$dir" ] || { echo "build_deps: no unpacked source of $name under $src" >&2; exit 1; }
  echo "== windows: $name ($(basename "$dir"))"
  rm -rf "$work/$name"
  mkdir -p "$work/$name"
  (
    cd "$work/$name"
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH='' \
      CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar RANLIB=x86_64-w64-mingw32-ranlib \
      CFLAGS="-O2 -D_FORTIFY_SOURCE=0" "$dir/configure" --host=x86_64-w64-mingw32 --prefix="$prefix" \
      --disable-shared --enable-static --disable-doc "$@"
    make -j"$jobs"
    make install
  ) >"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  touch "$stamp"
}

autotools opus --disable-extra-programs --disable-stack-protector --disable-hardening
autotools opusfile --disable-http --disable-examples
