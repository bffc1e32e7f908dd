// Writing and reading Standard MIDI Files.
#include "tools/content/smf.h"

#include <algorithm>
#include <map>
#include <utility>

namespace v6::gen {
namespace {

// Big-endian: the shift runs 24, 16, 8, 0 and the cast keeps the low eight bits each time.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Collects seven-bit groups lowest first, then emits them in reverse, with the top bit set on each
// but the last. 480 (0x1E0) gives 0x60 and then 0x83, so it is written as 83 60; zero still gives
// one byte.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

std::vector<uint8_t> WriteSmf(const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(static_cast<uint8_t>(tracks.size() >> 8));
  out.push_back(static_cast<uint8_t>(tracks.size()));
  out.push_back(kTicksPerQuarter >> 8);
  out.push_back(kTicksPerQuarter & 0xFF);
  for (const MidiTrack& t : tracks) {
    // Sorting pointers leaves the caller's tracks untouched and avoids copying each event's bytes.
    std::vector<const MidiEvent*> events;
    for (const MidiEvent& e : t.events) events.push_back(&e);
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
      // The sort keeps this difference from going negative, which the unsigned cast would turn
      // into a huge delta; the first tick must not be below 0.
      PutVarLen(body, static_cast<uint32_t>(e->tick - now));
      now = e->tick;
      body.insert(body.end(), e->bytes.begin(), e->bytes.end());
    }
    // An `end_tick` earlier than the last event yields a delta of 0, so the track is extended to
    // that event.
    PutVarLen(body, static_cast<uint32_t>(std::max(t.end_tick, now) - now));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length precedes the data, hence the separate `body`.
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

namespace {

// Reads past the end return 0 and set `failed`, which stays set, so a caller can do several reads
// and check once.
struct Cursor {
  std::span<const uint8_t> b;
  size_t pos = 0;
  bool failed = false;
  uint8_t Byte() {
    if (pos >= b.size()) {
      failed = true;
      return 0;
    }
    return b[pos++];
  }
  uint32_t Be(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | Byte();
    return v;
  }
  // Inverse of PutVarLen: 83 60 becomes 3 * 128 + 96 = 480. A fourth byte that still has its top
  // bit set is a failure.
  uint32_t VarLen() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = Byte();
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    failed = true;
    return v;
  }
};

SmfInfo Fail(SmfInfo info, std::string why) {
  info.ok = false;
  info.error = std::move(why);
  return info;
}

}  // namespace

SmfInfo ReadSmf(std::span<const uint8_t> bytes) {
  SmfInfo info;
  Cursor c{bytes};
  if (c.Be(4) != 0x4D546864 || c.Be(4) != 6) return Fail(info, "no MThd header");
  info.format = static_cast<int>(c.Be(2));
  int declared = static_cast<int>(c.Be(2));
  info.division = static_cast<int>(c.Be(2));
  // A set top bit means SMPTE time rather than ticks a quarter, and zero would break the division
  // in the seconds sum.
  if (c.failed || info.division <= 0 || (info.division & 0x8000)) {
    return Fail(info, "bad header");
  }
  // Shared by all tracks and ordered by tick; a later event on the same tick replaces the earlier
  // one.
  std::map<int64_t, uint32_t> tempos;  // tick -> microseconds a quarter
  for (int t = 0; t < declared; ++t) {
    if (c.Be(4) != 0x4D54726B) return Fail(info, "missing MTrk chunk " + std::to_string(t));
    uint32_t len = c.Be(4);
    size_t end = c.pos + len;
    if (c.failed || end > bytes.size()) return Fail(info, "track chunk runs past the file");
    int64_t tick = 0;
    uint8_t status = 0;
    bool ended = false;
    std::map<int, int> sounding;  // channel*128+key -> open note-ons
    while (c.pos < end && !ended) {
      tick += c.VarLen();
      uint8_t first = c.Byte();
      if (first == 0xFF) {
        uint8_t type = c.Byte();
        uint32_t n = c.VarLen();
        // Must come before the tempo branch, which indexes `bytes` directly. There 07 A1 20 gives
        // 500000.
        if (c.pos + n > end) return Fail(info, "meta event runs past its track");
        if (type == 0x51 && n == 3) {
          tempos[tick] =
              (uint32_t{bytes[c.pos]} << 16) | (bytes[c.pos + 1] << 8) | bytes[c.pos + 2];
        }
        c.pos += n;
        if (type == 0x2F) ended = true;
        continue;
      }
      if (first == 0xF0 || first == 0xF7) {
        // The length is read before `pos` is advanced. A jump beyond the track ends the loop
        // without an end event, which is rejected below.
        c.pos += c.VarLen();
        continue;
      }
      uint8_t d1;
      if (first & 0x80) {
        status = first;
        d1 = c.Byte();
      } else {
        if (!status) return Fail(info, "running status without a status");
        // Running status: this byte is already the first data byte, and the previous status
        // applies.
        d1 = first;
      }
      int kind = status >> 4, ch = status & 15;
      uint8_t d2 = (kind == 0xC || kind == 0xD) ? 0 : c.Byte();
      if (ch == 9 && (kind == 8 || kind == 9)) info.uses_drum_channel = true;
      if (kind == 9 && d2 > 0) {
        ++info.notes;
        ++sounding[ch * 128 + d1];
      } else if (kind == 8 || kind == 9) {
        // A note-on with velocity 0 counts as a note-off; one with nothing open is ignored.
        int& open = sounding[ch * 128 + d1];
        if (open > 0) --open;
      } else if (kind == 0xC) {
        info.programs.push_back(d1);
      }
    }
    if (c.failed || !ended) return Fail(info, "track " + std::to_string(t) + " has no end");
    // Skips whatever follows the end event, so the next chunk header is read from the right place.
    c.pos = end;
    for (const auto& [key, open] : sounding) info.unmatched_notes += open;
    info.track_end_ticks.push_back(tick);
    info.end_tick = std::max(info.end_tick, tick);
    ++info.track_count;
  }
  // Seconds through the tempo map (120 beats a minute until the first tempo event).
  double seconds = 0;
  int64_t at = 0;
  uint32_t us = 500000;
  for (const auto& [tick, tempo] : tempos) {
    // Tempos from the end onwards affect nothing; the stretch after the last one used is added
    // below the loop.
    if (tick >= info.end_tick) break;
    // With division 480, 960 ticks at 500000 last 1 second; 960 more at 250000 add 0.5.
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
