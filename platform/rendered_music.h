// The music of a build without the synthesizer: each piece was rendered ahead at build time
// by the game's own player (scripts/render_music.sh), and the build's port hands its samples
// to the MIDI player when the game asks for it. The player plays them exactly as the
// synthesizer's player plays its own rendering: the whole once, then again and again from
// where the repeat starts.
#pragma once

#include <cstdint>
#include <string>

namespace v6 {

// Each port defines these two. The list of the rendered pieces (scripts/render_music.sh's
// pieces.txt), which stands in for the soundfont: without it the music is silent.
std::string RenderedPiecesList();

// Asks for the rendered piece NAME (the stem of the .mid file the
// game loaded, "teon"). The port answers later, on the game's thread, through
// DeliverRenderedPiece with the same serial, or never when it has no such piece (the
// music then stays silent).
void RequestRenderedPiece(const std::string& name, uint64_t serial);

// Hands over a piece asked for: `frames` interleaved stereo frames at the player's rate,
// 16-bit, allocated with malloc (the player takes them and frees them); the repeat goes on
// from `loop_start`. A piece for a request that is no longer the latest is freed at once.
void DeliverRenderedPiece(uint64_t serial, int16_t* samples, int64_t frames, int64_t loop_start);

}  // namespace v6
