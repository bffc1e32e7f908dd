#!/usr/bin/env bash
# Builds the game for 64-bit Windows on this Linux machine with Debian's mingw-w64 (its
# posix-threads variant): SDL2, FreeType, libjpeg-turbo, libogg, opus and opusfile from
# Debian 12's source packages (scripts/deb_sources.sh), zlib from libz-mingw-w64-dev, all
# linked statically into one valkana6.exe that needs only Windows' own DLLs. The content
# generator and the list of the build machine's turns run from the native build; the music
# comes rendered ahead (scripts/render_music.sh) and the IPA Gothic faces travel along.
#
# usage: scripts/build_windows.sh [--tests]
#   writes build-win/valkana6.exe and build-win/valkana6-windows.zip; with --tests also the
#   test programs that need no window (build-win/tests/*.exe, run by
#   scripts/windows/test_wine.sh). V6_JOBS sets the build's jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${V6_JOBS:-$(nproc)}
export V6_JOBS=$jobs
native=$root/build
out=$root/build-win
deps=$out/deps

die() {
  echo "build_windows: $*" >&2
  exit 1
}
for tool in x86_64-w64-mingw32-g++-posix cmake python3; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
done

# The test programs that need no window and no POSIX process control.
port_tests=(angle bosses bullets canvas content_fit content_prose controls cp932 effects enemy_loop
  enemy_scripts field fonts frame_copy gamepad hits items line_break mixer mml modal_box
  play random run_start schedule score screens soak stage_flow stages text_box
  tick_schedule title weapons)
with_tests=OFF
[ "${1:-}" = "--tests" ] && with_tests=ON

# The native build's tools: the content generator and the list of the turns where the build
# machine's cosine and sine round otherwise than exactly.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" -j"$jobs" --target v6gen v6_turn_fixes v6_angle_table v6content_files \
  >/dev/null || die "building the native tools in $native failed"

# Debian 12's sources, each at its pinned version.
mapfile -t src < <(scripts/deb_sources.sh libsdl2=2.26.5+dfsg-1 freetype=2.12.1+dfsg-5+deb12u4 \
  libjpeg-turbo=1:2.1.5-2 libogg=1.3.5-3 opus=1.3.1-3 opusfile=0.12-4)
[ "${#src[@]}" -eq 6 ] || die "fetching the sources failed"
scripts/windows/build_deps.sh "$deps/prefix" "$deps/work" "${src[@]}"

# The music rendered ahead, shared with the web page, and the Gothic faces Linux draws with,
# whole: the faces cut down for the web page draw some glyphs a few pixels otherwise.
scripts/render_music.sh "$root/build-music" "$native"
ipa=/usr/share/fonts/opentype/ipafont-gothic
mkdir -p "$out/fonts"
for face in ipagp.ttf ipag.ttf; do
  [ -f "$ipa/$face" ] || die "$ipa/$face is missing (package fonts-ipafont-gothic)"
  cp "$ipa/$face" "$out/fonts/"
done
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$out/fonts/IPA-FONT-LICENCE.txt"

export V6_WIN_PREFIX=$deps/prefix
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$deps/prefix" -DV6_HOST_BUILD="$native" \
  -DV6_TESTS=$with_tests "-DV6_PORT_TESTS=$(printf '%s_test;' "${port_tests[@]}")" >/dev/null ||
  die "configuring $out failed"
cmake --build "$out" -j"$jobs" || die "building $out failed"
mkdir -p "$out/music"
cp "$root"/build-music/*.opus "$root/build-music/pieces.txt" "$out/music/"
if [ "$with_tests" = ON ]; then
  mkdir -p "$out/tests/fonts"
  cp "$out"/fonts/*.ttf "$out/tests/fonts/"
fi

# Only Windows' own DLLs may be asked for.
allowed='^(advapi32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|setupapi|shell32|user32|version|winmm)\.dll$'
while read -r dll; do
  echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$allowed" || die "valkana6.exe needs $dll, not one of Windows' own"
done < <(x86_64-w64-mingw32-objdump -p "$out/valkana6.exe" | awk '/DLL Name:/ { print $3 }')

# The zip: one folder valkana6/ with the program, its pictures, sounds, music, fresh records,
# fonts, the licences and a short README.
stage=$out/zip/valkana6
rm -rf "$out/zip"
mkdir -p "$stage/cg" "$stage/dat" "$stage/music" "$stage/fonts" "$stage/licences"
cp "$out/valkana6.exe" "$stage/"
cp "$out"/cg/*.bmp "$out"/cg/*.jpg "$stage/cg/"
cp "$out"/dat/*.wav "$stage/dat/"
cp "$out"/music/* "$stage/music/"
cp "$native/install/my.dat" "$native/install/name.dat" "$stage/dat/"
cp "$out"/fonts/*.ttf "$out/fonts/IPA-FONT-LICENCE.txt" "$stage/fonts/"
cp scripts/windows/README-windows.txt "$stage/README.txt"
lic() { cp "$1" "$stage/licences/$2"; }
lic "${src[0]}/LICENSE.txt" SDL2.txt
lic "${src[1]}/docs/FTL.TXT" FreeType.txt
lic "${src[2]}/LICENSE.md" libjpeg-turbo.txt
lic "${src[3]}/COPYING" libogg.txt
lic "${src[4]}/COPYING" opus.txt
lic "${src[5]}/COPYING" opusfile.txt
lic /usr/share/doc/libz-mingw-w64-dev/copyright zlib.txt
lic /usr/share/doc/mingw-w64-common/copyright mingw-w64-runtime.txt
lic /usr/share/doc/gcc-mingw-w64-base/copyright gcc-runtime.txt
python3 - "$out/zip" "$out/valkana6-windows.zip" <<'PY'
import os, sys, zipfile
base, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target + ".new", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(base):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            info = zipfile.ZipInfo(os.path.relpath(path, base), date_time=(2027, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(info, f.read())
os.replace(target + ".new", target)
PY
rm -rf "$out/zip"
echo "build_windows: $out/valkana6.exe ($(du -h "$out/valkana6.exe" | cut -f1)), $out/valkana6-windows.zip ($(du -h "$out/valkana6-windows.zip" | cut -f1))"
