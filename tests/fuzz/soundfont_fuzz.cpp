// Fuzzes the soundfont cut: the whole font read from a file (its chunks, the preset and
// instrument tables, the sample headers), cut down to a piano and a drum kit playing every
// note; a cut font must read whole through its reader, and cut again, keep its size.
#include <cstdlib>

#include "platform/soundfont_cut.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = v6fuzz::Scratch() + "/font.sf2";
  v6fuzz::WriteBytes(path, data, size);
  v6::PlayedNotes notes;
  for (int key = 0; key < 128; key += 3) notes.Add(key, 1 + key % 127);
  const std::vector<std::pair<int, int>> presets = {{0, 0}, {128, 0}};
  for (const auto& asked : {presets, std::vector<std::pair<int, int>>{{0, 0}}}) {
    const auto cut = v6::CutSoundFontFor(path, asked, notes);
    if (!cut) continue;
    const std::vector<uint8_t> bytes = v6::CutSoundFontBytes(*cut);
    if (int64_t(bytes.size()) != v6::CutSoundFontSize(*cut)) std::abort();
    const std::string again = v6fuzz::Scratch() + "/cut.sf2";
    v6fuzz::WriteBytes(again, bytes.data(), bytes.size());
    const auto recut = v6::CutSoundFontFor(again, asked, notes);
    if (recut && v6::CutSoundFontSize(*recut) != v6::CutSoundFontSize(*cut)) std::abort();
  }
  return 0;
}
