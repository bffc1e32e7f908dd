// Standard MIDI Files read for the music: checked to their end, their events put in playing
// order on a clock of output frames, and how a piece rendered ahead is played. Shared by the
// synthesizer's player and the player of pieces rendered at build time.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/midi_piece.h"
#include "platform/midi_player.h"

namespace v6 {

namespace {

// Pieces shorter than this repeat by a plain jump back to their start.
constexpr int kShortestTailedSeconds = 1;
// The longest stretch of a piece that is rendered (the game's pieces last about a minute):
// a longer one, from a damaged or foreign file, plays this much of itself as if it ended
// there, instead of taking memory without bound.
constexpr int kLongestSeconds = 180;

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

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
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

// One event of a track as read: its tick, its status and data, or a meta or system-exclusive
// event's bytes.
struct TrackEvent {
  int64_t tick;
  uint8_t status, a, b;
  const uint8_t* data;
  uint32_t size;
};

// Walks one track's events; returns its length in ticks or -1 when an event is malformed or
// the track has no end marker. With `events`, also hands out every event in order.
int64_t MeasureTrack(const uint8_t* p, const uint8_t* end,
                     std::vector<TrackEvent>* events = nullptr) {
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

namespace {

// MeasureSmf, handing out each track's events too.
int64_t ReadSmf(std::span<const uint8_t> bytes, int* division_out,
                std::vector<std::vector<TrackEvent>>* tracks_out) {
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  if (bytes.size() < 14 || std::memcmp(p, "MThd", 4) != 0) return -1;
  // The header is six bytes long: the player reads six and looks for the first track
  // right after them, whatever length the header gives.
  const uint32_t header = Be32(p + 4);
  if (header != 6) return -1;
  const int format = p[8] << 8 | p[9];
  const int declared = p[10] << 8 | p[11];
  const int division = p[12] << 8 | p[13];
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
    std::vector<TrackEvent>* events = nullptr;
    if (tracks_out) events = &tracks_out->emplace_back();
    const int64_t t = MeasureTrack(p + 8, p + 8 + size, events);
    if (t < 0) return -1;
    length = std::max(length, t);
    ++tracks;
    p += 8 + size;
  }
  if (division_out) *division_out = division;
  // A piece that lasts no time at all would start again at once, for ever: it is refused
  // like a broken one.
  return tracks == declared && length > 0 ? length : -1;
}

}  // namespace

int64_t MeasureSmf(std::span<const uint8_t> bytes) { return ReadSmf(bytes, nullptr, nullptr); }

std::shared_ptr<const MidiPiece> ReadPiece(std::span<const uint8_t> bytes, int rate) {
  int division = 0;
  std::vector<std::vector<TrackEvent>> tracks;
  const int64_t length = ReadSmf(bytes, &division, &tracks);
  if (length < 0 || rate <= 0) return nullptr;
  // Every track's events on one list; at the same tick, the earlier track goes first.
  std::vector<TrackEvent> all;
  for (const auto& t : tracks) all.insert(all.end(), t.begin(), t.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const TrackEvent& x, const TrackEvent& y) { return x.tick < y.tick; });
  // Ticks to frames through the tempo changes, which take effect from their tick on.
  double seconds = 0, seconds_per_tick = 0.5 / division;  // 120 beats a minute until told
  int64_t last_tick = 0;
  auto frame_at = [&](int64_t tick) {
    seconds += double(tick - last_tick) * seconds_per_tick;
    last_tick = tick;
    return int64_t(std::llround(seconds * rate));
  };
  auto piece = std::make_shared<MidiPiece>();
  // What each channel plays: a fresh synthesizer's first instrument (the first drum kit on
  // the drum channel) until a program change chooses another from the bank selected then.
  int bank[kPieceChannels] = {};
  std::pair<int, int> chosen[kPieceChannels];
  bool changed[kPieceChannels] = {};
  for (int ch = 0; ch < kPieceChannels; ++ch) chosen[ch] = {ch == kDrumChannel ? kDrumBank : 0, 0};
  std::set<std::pair<int, int>> presets;
  for (const TrackEvent& e : all) {
    const int64_t frame = frame_at(e.tick);
    if (e.status == 0xFF) {
      if (e.a == 0x51) {
        const uint32_t us = uint32_t(e.data[0]) << 16 | uint32_t(e.data[1]) << 8 | e.data[2];
        seconds_per_tick = us * 1e-6 / division;
      }
      continue;
    }
    MidiEventAt m{frame, e.status, e.a, e.b};
    if (e.status == 0xF0) {
      uint32_t size = e.size;
      if (size > 0 && e.data[size - 1] == 0xF7) --size;
      m.data = uint32_t(piece->sysex.size());
      m.size = size;
      piece->sysex.insert(piece->sysex.end(), e.data, e.data + size);
    } else {
      const int ch = e.status & 0x0F;
      switch (e.status & 0xF0) {
        case 0xB0:
          if (e.a == 0) bank[ch] = e.b;  // bank select
          break;
        case 0xC0:
          chosen[ch] = {ch == kDrumChannel ? kDrumBank : bank[ch], e.a};
          changed[ch] = true;
          break;
        case 0x90:
          if (e.b > 0) {
            presets.insert(chosen[ch]);
            if (!changed[ch]) piece->default_channels.insert(ch);
          }
          break;
      }
    }
    piece->events.push_back(m);
  }
  piece->frames = frame_at(length);
  piece->presets.assign(presets.begin(), presets.end());
  return piece;
}

int64_t PieceFrames(const MidiPiece& piece) { return piece.frames; }
std::vector<std::pair<int, int>> PiecePresets(const MidiPiece& piece) { return piece.presets; }

PieceShape ShapeOfPiece(const MidiPiece& piece, bool repeat, int rate) {
  PieceShape shape;
  if (piece.frames <= 0) return shape;
  const int64_t one = std::min(piece.frames, int64_t(kLongestSeconds) * rate);
  const bool tailed = one >= int64_t(kShortestTailedSeconds) * rate;
  const int64_t tail = tailed ? int64_t(kPieceTailSeconds) * rate : 0;
  if (repeat) {
    shape.loop = one;
    shape.length = one + tail + (tailed ? kPieceJoinFrames : 0);
  } else {
    shape.length = one + int64_t(kPieceTailSeconds) * rate;  // played once, its last notes die away
  }
  return shape;
}

}  // namespace v6
