// A soundfont cut down to one piece of music: only the presets the piece plays, only the
// zones its notes can reach, only the samples those zones use. The synthesizer reads it as
// it reads the whole font and plays the piece's notes with the very same voices, so the
// music is the same to the last sample, while it holds a small part of the font's tables
// and samples in memory instead of the whole of each instrument.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace v6 {

// The notes a piece plays, as (key, velocity) pairs, velocity 1..127.
class PlayedNotes {
 public:
  void Add(int key, int velocity) {
    if (key >= 0 && key < 128 && velocity > 0 && velocity < 128) on_.set(key * 128 + velocity);
  }
  // Whether some played note lies in the keys lo..hi and the velocities vlo..vhi (inclusive).
  bool AnyIn(int lo, int hi, int vlo, int vhi) const;
  bool empty() const { return on_.none(); }

 private:
  std::bitset<128 * 128> on_;
};

// The cut font, readable as a file through Open/Read/Seek/Tell: its tables held in memory,
// its sample data read from the whole font's file where it lies there.
struct CutSoundFont;

// Cuts the font at `font_path` down to the presets (bank, program) and the notes; null when
// it cannot be cut (a preset it lacks or holds twice, 24-bit or compressed samples, a layout
// this reader does not know), and the whole font is then to be used.
std::shared_ptr<const CutSoundFont> CutSoundFontFor(const std::string& font_path,
                                                    const std::vector<std::pair<int, int>>& presets,
                                                    const PlayedNotes& notes);

// The cut font as bytes, for checks.
std::vector<uint8_t> CutSoundFontBytes(const CutSoundFont& font);
// Its size, and how many of its bytes are sample data.
int64_t CutSoundFontSize(const CutSoundFont& font);
int64_t CutSoundFontSampleBytes(const CutSoundFont& font);

// A reader of a cut font, at a position; the synthesizer's file calls go through it.
class CutSoundFontReader {
 public:
  explicit CutSoundFontReader(std::shared_ptr<const CutSoundFont> font);
  ~CutSoundFontReader();
  CutSoundFontReader(const CutSoundFontReader&) = delete;
  CutSoundFontReader& operator=(const CutSoundFontReader&) = delete;
  // false when fewer than `count` bytes remain or the whole font's file cannot be read.
  bool Read(void* buf, int64_t count);
  // As fseek (origin SEEK_SET, SEEK_CUR or SEEK_END); false past either end.
  bool Seek(int64_t offset, int origin);
  int64_t Tell() const { return pos_; }

 private:
  std::shared_ptr<const CutSoundFont> font_;
  int64_t pos_ = 0;
  int fd_ = -1;
};

}  // namespace v6
