// The music notation compiler: parses the parts and plays them into MIDI events.
#include "tools/content/mml.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace v6::gen {
namespace {

constexpr int kWhole = 4 * kTicksPerQuarter;

// Carries the byte offset of the mistake; CompileMml catches it and turns the offset into a line
// number.
struct NotationError : std::runtime_error {
  NotationError(size_t at, const std::string& what) : std::runtime_error(what), offset(at) {}
  size_t offset;
};

// General MIDI percussion keys. The -1 for other letters doubles as the test for whether a
// character is a drum at all.
int DrumKey(char c) {
  switch (c) {
    case 'k':
      return 36;
    case 's':
      return 38;
    case 'h':
      return 42;
    case 'o':
      return 46;
    case 'c':
      return 49;
    case 'd':
      return 51;
    case 'x':
      return 39;
    case 'i':
      return 37;
    case 'a':
      return 45;
    case 'm':
      return 47;
    case 'u':
      return 50;
    default:
      return -1;
  }
}

// Semitones above c, so a and b come out as 9 and 11: the octave changes at c, not at a.
int Semitone(char c) {
  static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  return (c >= 'a' && c <= 'g') ? kSteps[c - 'a'] : -1;
}

// One part being played: its text, cursor and musical state.
class Part {
 public:
  Part(std::string_view source, int channel, bool drums, MidiTrack& track,
       std::vector<MidiEvent>& tempo_track)
      : source_(source), channel_(channel), drums_(drums), track_(track), tempos_(tempo_track) {}

  // The last Flush releases a note still held because the text ended right after its '&'.
  void Play(size_t begin, size_t end) {
    Exec(begin, end);
    Flush(true);
  }
  int64_t tick() const { return tick_; }

 private:
  // A note whose end is not yet known because a tie followed it. It becomes MIDI events only once
  // Flush runs.
  struct Held {
    int key;
    int64_t start, length;
  };

  [[noreturn]] void Fail(size_t at, const std::string& what) { throw NotationError(at, what); }

  void SkipBlank(size_t& i, size_t end) {
    while (i < end && (std::isspace(static_cast<unsigned char>(source_[i])) || source_[i] == '|')) {
      ++i;
    }
  }

  // Leaves the cursor alone when no digit is there, so callers can fall back to a default. The
  // limit is tested after each digit, which keeps v far from overflowing.
  std::optional<int> Number(size_t& i, size_t end) {
    if (i >= end || !std::isdigit(static_cast<unsigned char>(source_[i]))) return std::nullopt;
    int v = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(source_[i]))) {
      v = v * 10 + (source_[i++] - '0');
      if (v > 100000) Fail(i, "number too large");
    }
    return v;
  }

  int Required(size_t& i, size_t end, int lo, int hi, const char* what) {
    size_t at = i;
    std::optional<int> v = Number(i, end);
    if (!v || *v < lo || *v > hi) {
      Fail(at, std::string(what) + " needs a number from " + std::to_string(lo) + " to " +
                   std::to_string(hi));
    }
    return *v;
  }

  // A length (fraction of a whole note) with dots; the default when no number follows.
  int64_t Length(size_t& i, size_t end, int64_t fallback) {
    // Only exact divisors of 1920 pass: 3 gives 640 ticks, while 7 is refused because it would
    // leave a remainder and let parts drift apart.
    size_t at = i;
    int64_t ticks = fallback;
    if (std::optional<int> n = Number(i, end)) {
      if (*n < 1 || *n > kWhole || kWhole % *n != 0) Fail(at, "length does not divide a whole");
      ticks = kWhole / *n;
    }
    // Each dot adds half of what the one before added: 4. is 480 + 240 = 720 ticks and 4.. is 840.
    // Dots also work on the default length when no number is written.
    int64_t add = ticks / 2;
    while (i < end && source_[i] == '.') {
      if (add == 0) Fail(i, "too many dots");
      ticks += add;
      add /= 2;
      ++i;
    }
    return ticks;
  }

  // Signs add up, so c++ is two semitones above c.
  int Accidental(size_t& i, size_t end) {
    int shift = 0;
    while (i < end && (source_[i] == '+' || source_[i] == '#' || source_[i] == '-')) {
      shift += source_[i++] == '-' ? -1 : 1;
    }
    return shift;
  }

  // Octave 4 with semitone 0 gives 12 * 5 = 60, middle c. The '>' and '<' commands move octave_
  // without a limit, so this is where a note that has left the MIDI range is caught.
  int KeyOf(size_t at, int semitone) {
    int key = 12 * (octave_ + 1) + semitone;
    if (key < 0 || key > 127) Fail(at, "note out of range");
    return key;
  }

  // Events are appended as they are produced, not by time: in a chord the first key's note-off is
  // stored before the second key's note-on. Callers pass order 0 for note-off, 1 for settings and
  // 2 for note-on.
  void Channel(int64_t tick, int order, std::initializer_list<uint8_t> bytes) {
    track_.events.push_back({tick, order, bytes});
  }

  void Sound(int key, int64_t start, int64_t length, bool full) {
    // With the default gate of 7 a quarter sounds for 480 * 7 / 8 = 420 ticks. The minimum of 1
    // keeps note-off later than note-on for very short notes.
    int64_t gated = full ? length : std::max<int64_t>(1, length * gate_ / 8);
    uint8_t ch = static_cast<uint8_t>(channel_ - 1);
    Channel(start, 2,
            {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key),
             static_cast<uint8_t>(velocity_)});
    Channel(start + gated, 0, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key), 0});
  }

  // Ends a held (tied) note; `full` when a slur or the end of the part cuts it.
  void Flush(bool gated) {
    if (held_) Sound(held_->key, held_->start, held_->length, !gated);
    held_.reset();
  }

  // Every note passes through held_, but without a tie it is flushed at once. c4&c8 grows one held
  // note to 720 ticks and emits a single pair of events; c4&d4 emits c for its full 480 ticks,
  // then starts d.
  void Note(int key, int64_t length, bool tie) {
    if (held_ && held_->key == key && held_->start + held_->length == tick_) {
      held_->length += length;
    } else {
      if (held_) Flush(false);  // slurred into another key: the old one sounds to the end
      held_ = Held{key, tick_, length};
    }
    tick_ += length;
    if (!tie) Flush(true);
  }

  // The cursor may move past blanks even when no tie is found; that does no harm, as Exec skips
  // blanks before each command anyway.
  bool TieFollows(size_t& i, size_t end) {
    SkipBlank(i, end);
    if (i < end && source_[i] == '&') {
      ++i;
      return true;
    }
    return false;
  }

  // Starts on the opening bracket itself, which brings the depth to 1; the bracket that returns it
  // to 0 is the partner. Looking back at j - 1 stays within the text, since a '#' can only be met
  // after the bracket.
  size_t Matching(size_t open, size_t end, char up, char down) {
    int depth = 0;
    for (size_t j = open; j < end; ++j) {
      // A '#' after a blank starts a comment (a sharp always follows its note letter).
      if (source_[j] == '#' && std::isspace(static_cast<unsigned char>(source_[j - 1]))) {
        while (j < end && source_[j] != '\n') ++j;
        continue;
      }
      if (source_[j] == up) ++depth;
      if (source_[j] == down && --depth == 0) return j;
    }
    Fail(open, std::string("no closing ") + down);
  }

  // Expects the cursor on the '['. The body is run again from its text on each pass, so octave,
  // length and other settings changed inside carry over: [c>]3 climbs an octave every time.
  void Loop(size_t& i, size_t end) {
    size_t open = i;
    size_t close = Matching(open, end, '[', ']');
    size_t colon = std::string_view::npos;
    int depth = 0;
    for (size_t j = open + 1; j < close; ++j) {
      if (source_[j] == '#' && std::isspace(static_cast<unsigned char>(source_[j - 1]))) {
        while (j < close && source_[j] != '\n') ++j;
        continue;
      }
      if (source_[j] == '[') ++depth;
      if (source_[j] == ']') --depth;
      // Colons at a greater depth belong to nested loops, which find them when their own turn
      // comes.
      if (source_[j] == ':' && depth == 0) {
        if (colon != std::string_view::npos) Fail(j, "two colons in one loop");
        colon = j;
      }
    }
    i = close + 1;
    // A loop without a number plays twice.
    int times = 2;
    if (std::optional<int> n = Number(i, end)) times = *n;
    if (times < 1 || times > 999) Fail(close, "loop count out of range");
    for (int k = 0; k < times; ++k) {
      if (colon == std::string_view::npos) {
        Exec(open + 1, close);
      } else {
        Exec(open + 1, colon);
        // [c:d]3 plays c d c d c: the last pass stops at the colon.
        if (k + 1 < times) Exec(colon + 1, close);
      }
    }
  }

  void Chord(size_t& i, size_t end) {
    size_t open = i;
    size_t close = Matching(open, end, '(', ')');
    std::vector<int> keys;
    // Octave shifts inside the brackets hold for this chord only.
    int saved_octave = octave_;
    for (size_t j = open + 1; j < close;) {
      char c = source_[j];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++j;
      } else if (c == '>' || c == '<') {
        octave_ += c == '>' ? 1 : -1;
        ++j;
      } else if (drums_ && DrumKey(c) >= 0) {
        keys.push_back(DrumKey(c));
        ++j;
      } else if (!drums_ && Semitone(c) >= 0) {
        size_t at = j++;
        int shift = Accidental(j, close);
        keys.push_back(KeyOf(at, Semitone(c) + shift));
      } else {
        Fail(j, std::string("unexpected '") + c + "' in a chord");
      }
    }
    octave_ = saved_octave;
    if (keys.empty()) Fail(open, "empty chord");
    i = close + 1;
    int64_t length = Length(i, end, length_);
    // A note tied into the chord is slurred: it sounds for its full length up to the chord's
    // start.
    Flush(false);
    // All keys start at the same tick and the time moves on once: (ceg)2 emits three notes of 840
    // sounding ticks and advances by 960.
    for (int key : keys) Sound(key, tick_, length, false);
    tick_ += length;
  }

  // Runs the commands in [begin, end) against the part's current state. Loop calls it again for
  // its body, so nothing here may reset that state.
  void Exec(size_t begin, size_t end) {
    size_t i = begin;
    while (true) {
      SkipBlank(i, end);
      if (i >= end) return;
      size_t at = i;
      char c = source_[i++];
      if (c == '#') {  // sharps were taken by their note: this is a comment
        while (i < end && source_[i] != '\n') ++i;
        continue;
      }
      int key = -1;
      // Drum letters are tried before the commands, so in a drum part 'o' is the open hat and
      // never sets the octave.
      if (drums_ && DrumKey(c) >= 0) {
        key = DrumKey(c);
      } else if (!drums_ && Semitone(c) >= 0) {
        int shift = Accidental(i, end);
        key = KeyOf(at, Semitone(c) + shift);
      } else if (c == 'n') {
        key = Required(i, end, 0, 127, "n");
        // The comma separates the key number from the length, which would otherwise read as one
        // number. Without it the default length applies.
        if (i < end && source_[i] == ',') {
          ++i;
        } else {
          int64_t length = length_;
          Note(key, length, TieFollows(i, end));
          continue;
        }
      }
      if (key >= 0) {
        // Read into a variable first: the length must be consumed before TieFollows looks for '&',
        // and the order in which call arguments are evaluated is not fixed.
        int64_t length = Length(i, end, length_);
        Note(key, length, TieFollows(i, end));
        continue;
      }
      switch (c) {
        case 'r': {
          // A tie leading into a rest has nothing to join, so the held note ends here with its
          // normal gate.
          Flush(true);
          tick_ += Length(i, end, length_);
          break;
        }
        case 'l': {
          length_ = Length(i, end, length_);
          break;
        }
        case 'o':
          octave_ = Required(i, end, 0, 9, "o");
          break;
        case '>':
          ++octave_;
          break;
        case '<':
          --octave_;
          break;
        case 't': {
          int bpm = Required(i, end, 10, 400, "t");
          // MIDI stores tempo as microseconds per quarter in three bytes, high byte first: t120
          // gives 500000. The slowest tempo, 10, gives 6000000, which still fits in 24 bits.
          uint32_t us = 60000000u / static_cast<uint32_t>(bpm);
          // Goes to the shared conductor track at this part's tick, so a tempo written in one part
          // applies to all of them.
          tempos_.push_back({tick_,
                             1,
                             {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16),
                              static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)}});
          break;
        }
        // Velocity and gate only change the state used by later Sound calls; V, p and @ below emit
        // channel events at the current tick.
        case 'v':
          velocity_ = Required(i, end, 1, 127, "v");
          break;
        case 'q':
          gate_ = Required(i, end, 1, 8, "q");
          break;
        case 'V':
        case 'p': {
          int value = Required(i, end, 0, 127, c == 'V' ? "V" : "p");
          // Control change: controller 7 is channel volume, 10 is pan.
          Channel(tick_, 1,
                  {static_cast<uint8_t>(0xB0 | (channel_ - 1)),
                   static_cast<uint8_t>(c == 'V' ? 7 : 10), static_cast<uint8_t>(value)});
          break;
        }
        case '@': {
          int program = Required(i, end, 0, 127, "@");
          Channel(tick_, 1,
                  {static_cast<uint8_t>(0xC0 | (channel_ - 1)), static_cast<uint8_t>(program)});
          break;
        }
        case '[':
          // A tie does not reach into a loop from before it, though one at the end of the body can
          // join the next pass.
          Flush(true);
          Loop(--i, end);
          break;
        case '(':
          Chord(--i, end);
          break;
        // Loop and Chord consume their own brackets and colon, so one that arrives here has no
        // partner.
        case ']':
        case ')':
        case ':':
          Fail(at, std::string("unmatched '") + c + "'");
        default:
          Fail(at, std::string("unknown command '") + c + "'");
      }
    }
  }

  // The whole source, not just this part's text, so that error offsets can be turned directly into
  // line numbers.
  std::string_view source_;
  int channel_;
  bool drums_;
  MidiTrack& track_;
  std::vector<MidiEvent>& tempos_;
  // Every part starts from these defaults, as CompileMml builds a new Part for each; nothing
  // carries over from the part before.
  int64_t tick_ = 0;
  int octave_ = 4;
  int64_t length_ = kTicksPerQuarter;
  int velocity_ = 100;
  int gate_ = 7;
  std::optional<Held> held_;
};

size_t LineOf(std::string_view source, size_t offset) {
  return 1 + std::count(source.begin(), source.begin() + std::min(offset, source.size()), '\n');
}

}  // namespace

// Works in two passes: the first splits the text at the track lines and assigns channels, the
// second plays each part into its own track. A mistake in either ends the compilation with no
// tracks.
MmlResult CompileMml(std::string_view source, const std::string& title) {
  MmlResult result;
  struct PartText {
    std::string name;
    int channel;
    bool drums;
    size_t begin, end;
  };
  std::vector<PartText> parts;
  int next_channel = 1;
  size_t pos = 0;
  try {
    while (pos < source.size()) {
      size_t eol = source.find('\n', pos);
      if (eol == std::string_view::npos) eol = source.size();
      std::string_view line = source.substr(pos, eol - pos);
      if (line.starts_with("track ") || line == "track") {
        // The notes start at the end of the track line; the end is provisional until the next
        // track line or the end of the source sets it.
        PartText p{"", 0, false, eol, eol};
        size_t i = 5;
        while (i < line.size()) {
          while (i < line.size() && line[i] == ' ') ++i;
          size_t w = i;
          while (i < line.size() && line[i] != ' ' && line[i] != '\r') ++i;
          std::string_view word = line.substr(w, i - w);
          // An empty word means only blanks or a carriage return were left.
          if (word.empty() || word.starts_with("#")) break;
          if (word == "drums") {
            p.drums = true;
          } else if (word.starts_with("ch=")) {
            p.channel = std::atoi(std::string(word.substr(3)).c_str());
            // Text that is not a number reads as 0 and is refused here too.
            if (p.channel < 1 || p.channel > 16) throw NotationError(pos, "channel out of range");
          } else if (p.name.empty()) {
            p.name = word;
          } else {
            throw NotationError(pos, "unknown track option");
          }
        }
        if (p.drums && p.channel == 0) p.channel = 10;
        if (p.channel == 0) {
          // Channel 10 is the percussion channel in General MIDI, so melodic parts are numbered 1
          // to 9 and then from 11.
          if (next_channel == 10) ++next_channel;
          p.channel = next_channel++;
        }
        if (!parts.empty()) parts.back().end = pos;
        parts.push_back(p);
      } else if (parts.empty()) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line[first] != '#') {
          throw NotationError(pos, "notes before the first track line");
        }
      }
      pos = eol + 1;
    }
    if (parts.empty()) throw NotationError(0, "no tracks");
    parts.back().end = source.size();

    // Sized once before playing, because each Part keeps references into these tracks that a later
    // resize would invalidate.
    result.tracks.resize(parts.size() + 1);
    MidiTrack& conductor = result.tracks[0];
    conductor.name = title;
    // Time signature 4/4: the denominator is stored as a power of two, followed by 24 MIDI clocks
    // per metronome click and 8 thirty-seconds per quarter.
    conductor.events.push_back({0, 0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}});
    for (size_t k = 0; k < parts.size(); ++k) {
      MidiTrack& track = result.tracks[k + 1];
      track.name = parts[k].name;
      Part part(source, parts[k].channel, parts[k].drums, track, conductor.events);
      part.Play(parts[k].begin, parts[k].end);
      result.end_tick = std::max(result.end_tick, part.tick());
    }
  } catch (const NotationError& e) {
    result.error = "line " + std::to_string(LineOf(source, e.offset)) + ": " + e.what();
    result.tracks.clear();
    return result;
  }
  // Every track gets the end of the longest part, so shorter ones do not finish early.
  for (MidiTrack& t : result.tracks) t.end_tick = result.end_tick;
  result.ok = true;
  return result;
}

std::vector<uint8_t> MmlToSmf(std::string_view source, const std::string& title,
                              std::string* error) {
  MmlResult r = CompileMml(source, title);
  if (!r.ok) {
    // The caller may pass no error string; the empty result alone then signals the failure.
    if (error) *error = r.error;
    return {};
  }
  return WriteSmf(r.tracks);
}

}  // namespace v6::gen
