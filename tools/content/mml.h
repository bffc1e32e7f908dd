// The music notation: a small MML dialect compiled into the tracks of a format-1 Standard
// MIDI File (first track: tempo map; then one track per part).
//
//   # comment to the end of the line
//   track NAME [ch=N] [drums]   starts a part; parts take channels 1, 2, ... (10 skipped)
//                               unless ch= is given; `drums` puts the part on channel 10
//   c d e f g a b   notes, then + or # (sharp) or - (flat), a length and dots: c+8.
//   r               rest, with a length          n60,8  a note by its MIDI key number
//   l4  o4  > <     default length, octave (o4 c is key 60), octave up and down
//   &               tie (same key: one longer note; another key: slurred)
//   (ceg)2          chord: the notes sound together for the length after the bracket
//   [ ... : ... ]3  loop, three times; after the colon only on the way round, not the last
//   t140 v100 V90 p64 q7 @81   tempo, velocity, channel volume, pan, gate in eighths,
//                               GM program (0-based)
//   In a `drums` part the letters are drums: k kick, s snare, h closed hat, o open hat,
//   c crash, d ride, x clap, i rim, a low tom, m mid tom, u high tom.
//   Lengths are fractions of a whole note (1920 ticks): 4 is a quarter, 6 a quarter
//   triplet, 16 a sixteenth. `|` and blanks are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content/smf.h"

namespace v6::gen {

struct MmlResult {
  bool ok = false;
  std::string error;  // "line N: what is wrong"
  std::vector<MidiTrack> tracks;
  int64_t end_tick = 0;
};

MmlResult CompileMml(std::string_view source, const std::string& title);

// The bytes of the Standard MIDI File, empty with `error` set on a notation error.
std::vector<uint8_t> MmlToSmf(std::string_view source, const std::string& title,
                              std::string* error = nullptr);

}  // namespace v6::gen
