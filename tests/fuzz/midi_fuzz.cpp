// Fuzzes what the music player makes of a MIDI file: the check it passes first, then the
// reading of an accepted file onto the player's clock of output frames, with the
// instruments it will ask the soundfont for. Every file the check accepts must read, with a
// length that is not negative and instruments the soundfont can hold.
#include <cstdlib>

#include "platform/midi_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t ticks = v6::MeasureSmf({data, size});
  if (ticks < -1) std::abort();
  if (ticks < 0) return 0;

  for (int rate : {44100, 22050}) {
    const auto piece = v6::ReadPiece({data, size}, rate);
    if (!piece) std::abort();  // accepted by the check, refused by the reader
    if (v6::PieceFrames(*piece) < 0) std::abort();
    for (const auto& [bank, program] : v6::PiecePresets(*piece)) {
      if (bank < 0 || bank > 128 || program < 0 || program > 127) std::abort();
    }
  }
  return 0;
}
