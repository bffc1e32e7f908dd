// Standard MIDI Files: the event lists the music compiler produces, the format-1 writer,
// and what the tests check of a written piece, read as the game's player reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace v6::gen {

constexpr int kTicksPerQuarter = 480;

// One event at an absolute tick. `bytes` is the complete message without its delta time:
// a channel message (status and data) or a meta event (FF type length data).
struct MidiEvent {
  int64_t tick = 0;
  int order = 0;  // among events of one tick: lower first (note-offs before note-ons)
  std::vector<uint8_t> bytes;
};

struct MidiTrack {
  std::string name;
  std::vector<MidiEvent> events;  // in any order; the writer sorts them stably
  int64_t end_tick = 0;           // where the end-of-track event goes
};

// Format 1, `kTicksPerQuarter` ticks a quarter note, no running status.
std::vector<uint8_t> WriteSmf(const std::vector<MidiTrack>& tracks);

// What the reader found in a file: `ok` only for a file the game's player takes.
struct SmfInfo {
  bool ok = false;
  std::string error;
  int format = 0;
  int division = 0;
  int track_count = 0;
  int notes = 0;            // note-ons with a velocity above 0
  int unmatched_notes = 0;  // note-ons without a note-off on the same channel and key
  int64_t end_tick = 0;     // the latest end-of-track
  std::vector<int64_t> track_end_ticks;
  double seconds = 0;         // `end_tick` through the tempo map
  std::vector<int> programs;  // program changes seen, in file order
  bool uses_drum_channel = false;
};

SmfInfo ReadSmf(std::span<const uint8_t> bytes);

}  // namespace v6::gen
