// Standard MIDI Files as the game's player takes them: the header, the track chunks and
// each track's events, checked to their end. The player and the content generator's checks
// read them the same way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace v6 {

// One event of a track at its tick: a channel message's status and data bytes, or a meta
// event (status FF, its type in `a`) or a system-exclusive one (status F0) with its body,
// which lies inside the bytes that were read.
struct SmfEvent {
  int64_t tick;
  uint8_t status, a, b;
  const uint8_t* data;
  uint32_t size;
};

struct SmfTrack {
  std::vector<SmfEvent> events;  // in file order
  int64_t end_tick = 0;          // the tick of its end marker
};

struct SmfFile {
  int format = 0;
  int division = 0;  // ticks a quarter note
  std::vector<SmfTrack> tracks;
};

// Checks that `bytes` hold a Standard MIDI File whose tracks all parse to their end, and
// returns the length of the piece in ticks (the latest end of a track); -1 when it does not,
// or when the piece would stall the player (it lasts no time, a track has no end marker,
// it holds an escaped event, or a meta event of a fixed length has another). With `file`,
// also hands out the header's values and every track's events.
int64_t ReadSmfFile(std::span<const uint8_t> bytes, SmfFile* file = nullptr);

inline int64_t MeasureSmf(std::span<const uint8_t> bytes) { return ReadSmfFile(bytes); }

}  // namespace v6
