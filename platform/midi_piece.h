// A Standard MIDI File's events put in playing order on a clock of output frames, shared by
// the file reader (midi_file.cpp) and the synthesizer's player (midi_player.cpp).
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace v6 {

// A repeated piece is rendered this far into its second time round, so that the notes and
// echoes still sounding at its end ring on into its start, as in an endless play...
constexpr int kPieceTailSeconds = 4;
// ...and its repeat joins the first time round by a cross-fade this long.
constexpr int kPieceJoinFrames = 1024;
// MIDI channels of a piece; the drum channel and the drum kits' bank.
constexpr int kPieceChannels = 16;
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;

// One event on the piece's clock of output frames. System-exclusive data lies in `sysex`
// (without its leading F0 and closing F7).
struct MidiEventAt {
  int64_t frame;
  uint8_t status, a, b;
  uint32_t data = 0, size = 0;
};

struct MidiPiece {
  std::vector<MidiEventAt> events;  // in playing order
  std::vector<uint8_t> sysex;
  int64_t frames = 0;                        // one time through, to the latest track's end
  std::vector<std::pair<int, int>> presets;  // (bank, program) of every note played
  std::set<int> default_channels;  // channels that play notes before choosing an instrument
};

}  // namespace v6
