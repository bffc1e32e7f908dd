#!/usr/bin/env bash
# Builds the game as a web page into build-web/site/ (index.html at its top, everything else
# beside it), servable by any static file server. Everything comes from Debian's packages:
# emscripten compiles; SDL2, FreeType, libjpeg-turbo and zlib are built for the browser from
# Debian 12's source packages (scripts/deb_sources.sh, versions pinned below); the content,
# the music rendered ahead (scripts/render_music.sh) and the cut fonts
# (scripts/subset_font.py) come from a native build. Each step is skipped while its inputs
# are unchanged.
#
# usage: scripts/build_web.sh [OUT_DIR]   (default build-web; the page lands in OUT_DIR/site)
#   V6_HOST_BUILD  the native build to take the content from (default build)
#   V6_JOBS        parallel jobs (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
out=${1:-build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
host_build=${V6_HOST_BUILD:-build}
jobs=${V6_JOBS:-4}

# The libraries' Debian 12 source packages.
sources=(
  libsdl2=2.26.5+dfsg-1
  freetype=2.12.1+dfsg-5+deb12u4
  libjpeg-turbo=1:2.1.5-2
  zlib=1:1.2.13.dfsg-1+deb12u1
)

die() {
  echo "build_web: $*" >&2
  exit 1
}
for tool in emcc emcmake emar cmake /usr/bin/python3; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
done
# Debian's emscripten finds its own node modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
file_packager=/usr/share/emscripten/tools/file_packager.py
[ -f "$file_packager" ] || die "no $file_packager (package emscripten)"

# 1. The native build's content, and the music rendered ahead with it.
if [ ! -f "$host_build/CMakeCache.txt" ]; then
  cmake -S . -B "$host_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$host_build" -j"$jobs" --target v6content_files >/dev/null || die "the native content failed"
host_build=$(cd "$host_build" && pwd)
V6_JOBS=$jobs scripts/render_music.sh "$out/music" "$host_build" >/dev/null
/usr/bin/python3 scripts/subset_font.py "$out/fonts" >/dev/null

# 2. The libraries, each built once per version into one prefix.
mapfile -t src < <(scripts/deb_sources.sh "${sources[@]}")
sdl_src=${src[0]} ft_src=${src[1]} jpeg_src=${src[2]} zlib_src=${src[3]}
deps=$out/deps
prefix=$deps/prefix
mkdir -p "$prefix/lib" "$prefix/include"
built() { [ -f "$deps/$1.done" ] && [ "$(cat "$deps/$1.done")" = "$2" ]; }

if ! built zlib "$zlib_src"; then
  # Only the compression itself: the gz* file functions are not needed.
  rm -rf "$deps/zlib" && mkdir -p "$deps/zlib"
  cp "$zlib_src/zconf.h.in" "$prefix/include/zconf.h"
  cp "$zlib_src/zlib.h" "$prefix/include/"
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    echo "emcc -O2 -I$prefix/include -c $zlib_src/$f.c -o $deps/zlib/$f.o"
  done | xargs -P "$jobs" -I{} sh -c {}
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "$deps"/zlib/*.o
  echo "$zlib_src" >"$deps/zlib.done"
fi

if ! built jpeg "$jpeg_src"; then
  emcmake cmake -S "$jpeg_src" -B "$deps/jpeg" -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=0 \
    -DWITH_TURBOJPEG=0 -DENABLE_SHARED=0 -DWITH_JAVA=0 >"$deps/jpeg.log" 2>&1 ||
    die "configuring libjpeg-turbo failed ($deps/jpeg.log)"
  # Its configure step finds no size for size_t under emscripten; WebAssembly's is 4.
  sed -i 's/^#define SIZEOF_SIZE_T.*/#define SIZEOF_SIZE_T 4/' "$deps/jpeg/jconfigint.h"
  cmake --build "$deps/jpeg" -j"$jobs" --target jpeg-static >>"$deps/jpeg.log" 2>&1 ||
    die "building libjpeg-turbo failed ($deps/jpeg.log)"
  cp "$deps/jpeg/libjpeg.a" "$prefix/lib/"
  cp "$jpeg_src"/{jpeglib.h,jmorecfg.h,jerror.h} "$deps/jpeg/jconfig.h" "$prefix/include/"
  echo "$jpeg_src" >"$deps/jpeg.done"
fi

if ! built freetype "$ft_src"; then
  # With the real zlib, not FreeType's own copy, whose names would clash with it.
  emcmake cmake -S "$ft_src" -B "$deps/freetype" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    >"$deps/freetype.log" 2>&1 || die "configuring FreeType failed ($deps/freetype.log)"
  cmake --build "$deps/freetype" -j"$jobs" >>"$deps/freetype.log" 2>&1 &&
    cmake --install "$deps/freetype" >>"$deps/freetype.log" 2>&1 ||
    die "building FreeType failed ($deps/freetype.log)"
  echo "$ft_src" >"$deps/freetype.done"
fi

if ! built sdl2 "$sdl_src"; then
  # No threads (the page needs no shared memory) and none of what the page cannot use.
  emcmake cmake -S "$sdl_src" -B "$deps/sdl2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF >"$deps/sdl2.log" 2>&1 ||
    die "configuring SDL2 failed ($deps/sdl2.log)"
  cmake --build "$deps/sdl2" -j"$jobs" >>"$deps/sdl2.log" 2>&1 &&
    cmake --install "$deps/sdl2" >>"$deps/sdl2.log" 2>&1 || die "building SDL2 failed ($deps/sdl2.log)"
  echo "$sdl_src" >"$deps/sdl2.done"
fi

# 3. The game, from the same sources.
if [ ! -f "$out/game/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DV6_WEB_DEPS="$prefix" \
    -DV6_HOST_BUILD="$host_build" >"$out/game.log" 2>&1 || die "configuring the page failed ($out/game.log)"
fi
cmake --build "$out/game" -j"$jobs" >"$out/game.log" 2>&1 || die "building the page failed ($out/game.log)"

# 4. The site: the program, its files packed into one download (the installed copy's
# cg/ and dat/ with fresh records, the fonts, the music's list), the page and the music.
stage=$out/stage
rm -rf "$stage" && mkdir -p "$stage/game/cg" "$stage/game/dat" "$stage/fonts" "$stage/music"
cp "$host_build"/cg/*.bmp "$host_build"/cg/*.jpg "$stage/game/cg/"
cp "$host_build"/dat/*.wav "$host_build"/dat/*.mid "$host_build"/install/my.dat \
  "$host_build"/install/name.dat "$stage/game/dat/"
cp packaging/installed "$stage/game/"
cp "$out"/fonts/*.ttf "$stage/fonts/"
cp "$out/music/pieces.txt" "$stage/music/"
site=$out/site
rm -rf "$site.new" && mkdir -p "$site.new/music"
/usr/bin/python3 "$file_packager" "$site.new/game.data" --preload "$stage/game@/game" \
  "$stage/fonts@/fonts" "$stage/music@/music" --js-output="$site.new/game.data.js" \
  >"$out/pack.log" 2>&1 || die "packing the page's files failed ($out/pack.log)"
cp web/index.html web/page.js "$out/game/valkana6.js" "$out/game/valkana6.wasm" "$site.new/"
cp "$out/fonts/FONT-LICENCE.txt" "$site.new/"
cp "$out"/music/*.opus "$site.new/music/"
rm -rf "$site" && mv "$site.new" "$site"
echo "build_web: the page is in $site ($(du -sh "$site" | cut -f1))"
