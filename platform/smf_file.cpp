// Reading Standard MIDI Files: the header, the track chunks and their events, with the
// checks that keep a damaged or foreign file from stalling the player.
#include "platform/smf_file.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace v6 {
namespace {

// Reads a variable-length quantity; false when it runs past `end` or exceeds four bytes.
bool ReadVarLen(const uint8_t*& p, const uint8_t* end, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return false;
    const uint8_t b = *p++;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// The meta events of a fixed length: the track's end, tempo, time-code offset, time and
// key signature.
bool FixedMetaLengthFits(uint8_t type, uint32_t len) {
  switch (type) {
    case 0x2F:
      return len == 0;
    case 0x51:
      return len == 3;
    case 0x54:
      return len == 5;
    case 0x58:
      return len == 4;
    case 0x59:
      return len == 2;
    default:
      return true;
  }
}

// Walks one track's events; returns its length in ticks or -1 when an event is malformed or
// the track has no end marker. With `events`, also hands out every event in order.
int64_t MeasureTrack(const uint8_t* p, const uint8_t* end,
                     std::vector<SmfEvent>* events = nullptr) {
  int64_t tick = 0;
  uint8_t running = 0;
  while (p < end) {
    uint32_t delta;
    if (!ReadVarLen(p, end, &delta)) return -1;
    tick += delta;
    if (p >= end) return -1;
    uint8_t status = *p;
    if (status & 0x80) {
      ++p;
    } else if (running) {
      status = running;
    } else {
      return -1;  // data byte with no running status
    }
    if (status == 0xFF) {
      if (p >= end) return -1;
      const uint8_t type = *p++;
      uint32_t len;
      if (!ReadVarLen(p, end, &len) || len > uint32_t(end - p)) return -1;
      // A track end, tempo, time-code offset, time signature or key signature not of its
      // fixed length marks a broken file (one that stalled FluidSynth's own file player).
      if (!FixedMetaLengthFits(type, len)) return -1;
      if (events) events->push_back({tick, 0xFF, type, 0, p, len});
      p += len;
      if (type == 0x2F) return tick;  // end of track
      running = 0;
    } else if (status == 0xF7) {
      return -1;  // an escaped event: the player cannot load a file that holds one
    } else if (status == 0xF0) {
      uint32_t len;
      if (!ReadVarLen(p, end, &len) || len > uint32_t(end - p)) return -1;
      if (events) events->push_back({tick, 0xF0, 0, 0, p, len});
      p += len;
      running = 0;
    } else if (status >= 0xF0) {
      return -1;  // system messages have no place in a file
    } else {
      const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (end - p < data) return -1;
      for (int i = 0; i < data; ++i) {
        if (p[i] & 0x80) return -1;
      }
      if (events) events->push_back({tick, status, p[0], data > 1 ? p[1] : uint8_t(0), nullptr, 0});
      p += data;
      running = status;
    }
  }
  // A track must close with its end marker: the player loses its way in one that simply
  // stops (one whose last event is a meta event it does not know repeats for ever).
  return -1;
}

}  // namespace

int64_t ReadSmfFile(std::span<const uint8_t> bytes, SmfFile* file) {
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  if (bytes.size() < 14 || std::memcmp(p, "MThd", 4) != 0) return -1;
  // The header is six bytes long: the player reads six and looks for the first track
  // right after them, whatever length the header gives.
  const uint32_t header = Be32(p + 4);
  if (header != 6) return -1;
  const int format = Be16(p + 8);
  const int declared = Be16(p + 10);
  const int division = Be16(p + 12);
  // What the player can play: ticks per quarter note (not frames of time code), and as
  // many track chunks as the header says and nothing else among them. Anything else is a
  // damaged file and plays nothing.
  if (format > 2 || division == 0 || (division & 0x8000) != 0) return -1;
  if (declared == 0 || (format == 0 && declared != 1)) return -1;
  p += 8 + header;
  int tracks = 0;
  int64_t length = 0;
  while (end - p >= 8) {
    const uint32_t size = Be32(p + 4);
    if (size > uint32_t(end - p - 8)) return -1;  // chunk cut short
    if (std::memcmp(p, "MTrk", 4) != 0) return -1;
    SmfTrack* track = file ? &file->tracks.emplace_back() : nullptr;
    const int64_t t = MeasureTrack(p + 8, p + 8 + size, track ? &track->events : nullptr);
    if (t < 0) return -1;
    if (track) track->end_tick = t;
    length = std::max(length, t);
    ++tracks;
    p += 8 + size;
  }
  if (file) {
    file->format = format;
    file->division = division;
  }
  // A piece that lasts no time at all would start again at once, for ever: it is refused
  // like a broken one.
  return tracks == declared && length > 0 ? length : -1;
}

}  // namespace v6
