// Writing and reading Standard MIDI Files.
#include "tools/content/smf.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/byte_order.h"
#include "platform/smf_file.h"

namespace v6::gen {
namespace {

// Turns track lists into a format 1 file and measures such files when they are read back. The
// writer builds each track body in its own buffer, because the chunk length has to go out ahead of
// the events. The reader leaves parsing to ReadSmfFile, counts notes track by track and pools
// tempo events from all tracks, so the length in seconds can be worked out only after the last
// track.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  // Groups of seven bits are collected lowest first and then emitted in reverse; all but the last
  // byte written carry the 0x80 flag. 480 gives 0x60, then 0x83, and goes out as 83 60.
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

std::vector<uint8_t> WriteSmf(const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  AppendBe16(out, static_cast<uint32_t>(tracks.size()));
  AppendBe16(out, kTicksPerQuarter);
  for (const MidiTrack& t : tracks) {
    std::vector<const MidiEvent*> events;
    for (const MidiEvent& e : t.events) events.push_back(&e);
    // Deltas are unsigned, so ticks must not go backwards. Events equal in both tick and order
    // keep their order in the list.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent* a, const MidiEvent* b) {
      return a->tick != b->tick ? a->tick < b->tick : a->order < b->order;
    });
    std::vector<uint8_t> body;
    int64_t now = 0;
    if (!t.name.empty()) {
      PutVarLen(body, 0);
      body.insert(body.end(), {0xFF, 0x03});
      PutVarLen(body, static_cast<uint32_t>(t.name.size()));
      body.insert(body.end(), t.name.begin(), t.name.end());
    }
    for (const MidiEvent* e : events) {
      PutVarLen(body, static_cast<uint32_t>(e->tick - now));
      now = e->tick;
      body.insert(body.end(), e->bytes.begin(), e->bytes.end());
    }
    // An end_tick before the last event gives a delta of 0 here, so the track never ends ahead of
    // its own events.
    PutVarLen(body, static_cast<uint32_t>(std::max(t.end_tick, now) - now));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    AppendBe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

SmfInfo ReadSmf(std::span<const uint8_t> bytes) {
  SmfInfo info;
  SmfFile file;
  if (ReadSmfFile(bytes, &file) < 0) {
    info.error = "not a MIDI file the game's player takes";
    return info;
  }
  info.format = file.format;
  info.division = file.division;
  // Shared by all tracks and sorted by tick; when two tempo events fall on one tick, the one read
  // later wins.
  std::map<int64_t, uint32_t> tempos;  // tick -> microseconds a quarter
  for (const SmfTrack& track : file.tracks) {
    std::map<int, int> sounding;  // channel*128+key -> open note-ons
    for (const SmfEvent& e : track.events) {
      if (e.status == 0xFF) {
        if (e.a == 0x51) tempos[e.tick] = Be24(e.data);
        continue;
      }
      if (e.status == 0xF0) continue;
      const int kind = e.status >> 4, ch = e.status & 15;
      if (ch == 9 && (kind == 8 || kind == 9)) info.uses_drum_channel = true;
      if (kind == 9 && e.b > 0) {
        ++info.notes;
        ++sounding[ch * 128 + e.a];
      } else if (kind == 8 || kind == 9) {
        // A note-on with velocity 0 lands here too and counts as a note-off. One with nothing open
        // is ignored, so the count can't go negative and hide a later hanging note.
        int& open = sounding[ch * 128 + e.a];
        if (open > 0) --open;
      } else if (kind == 0xC) {
        info.programs.push_back(e.a);
      }
    }
    for (const auto& [key, open] : sounding) info.unmatched_notes += open;
    info.track_end_ticks.push_back(track.end_tick);
    info.end_tick = std::max(info.end_tick, track.end_tick);
    ++info.track_count;
  }
  // Seconds through the tempo map (120 beats a minute until the first tempo event).
  double seconds = 0;
  int64_t at = 0;
  uint32_t us = 500000;
  for (const auto& [tick, tempo] : tempos) {
    if (tick >= info.end_tick) break;
    // Each stretch is charged at the tempo in force before this event: 960 ticks at 500000 us and
    // division 480 make 1 second.
    seconds += static_cast<double>(tick - at) * us / 1e6 / info.division;
    at = tick;
    us = tempo;
  }
  seconds += static_cast<double>(info.end_tick - at) * us / 1e6 / info.division;
  info.seconds = seconds;
  info.ok = true;
  return info;
}

}  // namespace v6::gen
