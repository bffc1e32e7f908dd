#!/usr/bin/env bash
# Renders the game's music ahead for the builds that have no synthesizer (the web page,
# Windows): every piece played through the game's own MIDI player with the General MIDI
# soundfont, exactly as the native game plays it when it repeats it, then compressed to
# Ogg Opus. Each file's loudness, decoded again, is checked against the rendering's.
#
# usage: scripts/render_music.sh [OUT_DIR [BUILD_DIR]]
#   OUT_DIR    where the pieces go (default build-music): NAME.opus for each piece of dat/,
#              and pieces.txt, one line a piece: `NAME FRAMES LOOP_START GATED_DB` at 44100
#              frames a second (play FRAMES frames, then from LOOP_START to the end again and
#              again). Each .opus also carries LOOPSTART and LOOPLENGTH comments.
#   BUILD_DIR  the native build that holds the player and the pieces (default build; it is
#              configured and built as far as needed)
# Nothing is done again while the pieces, the soundfont and this script are unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-music}
build=${2:-build}
bitrate=80  # kbit/s a piece: transparent for this music, 7.5 MB for all twelve

die() {
  echo "render_music: $*" >&2
  exit 1
}
for tool in opusenc opusdec cmake; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"${V6_JOBS:-4}" --target render_music measure_loudness v6content_files >/dev/null ||
  die "building the player in $build failed"

soundfont=$(readlink -f /usr/share/sounds/sf2/default-GM.sf2 2>/dev/null || true)
[ -r "$soundfont" ] || soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
[ -r "$soundfont" ] || die "no General MIDI soundfont (package fluid-soundfont-gm)"

mids=("$build"/dat/*.mid)
[ -e "${mids[0]}" ] || die "no pieces in $build/dat"
stamp=$( (sha256sum "${mids[@]}" | sed 's| .*/| |'; echo "$soundfont $bitrate"; sha256sum "$0" | cut -d' ' -f1) | sha256sum | cut -d' ' -f1)
if [ -f "$out/stamp" ] && [ "$(cat "$out/stamp")" = "$stamp" ]; then
  exit 0
fi

mkdir -p "$out"
rm -f "$out/stamp"
work=$(mktemp -d "${TMPDIR:-/tmp}/v6-music.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/tools/render_music" --soundfont "$soundfont" "$work" "${mids[@]}" ||
  die "rendering the pieces failed"

while read -r name frames loop_start gated; do
  opusenc --quiet --bitrate "$bitrate" --comment "LOOPSTART=$loop_start" \
    --comment "LOOPLENGTH=$((frames - loop_start))" "$work/$name.wav" "$work/$name.opus"
  opusdec --quiet --rate 44100 "$work/$name.opus" "$work/$name.back.wav"
  got=$("$build/tools/measure_loudness" "$work/$name.back.wav" | awk 'NR == 2 { print $4 }')
  awk -v a="$gated" -v b="$got" 'BEGIN { d = a - b; exit !(d <= 1 && d >= -1) }' ||
    die "$name.opus is ${got} dB against ${gated} dB rendered"
  mv "$work/$name.opus" "$out/$name.opus"
  rm -f "$work/$name.wav" "$work/$name.back.wav"
done <"$work/pieces.txt"
mv "$work/pieces.txt" "$out/pieces.txt"
echo "$stamp" >"$out/stamp"
echo "render_music: $(ls "$out"/*.opus | wc -l) pieces in $out ($(du -sh "$out" | cut -f1))"
