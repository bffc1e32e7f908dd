// Where the game's two Japanese faces come from: on Linux the system's fonts through
// fontconfig ("IPAPGothic" for the proportional face, "IPAGothic" for the fixed one, else
// any face with Japanese characters), on Windows the font files that come with the game in
// its fonts/ folder beside the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace v6 {

// A face in a font file: by its file name, or, where `bytes` is not empty, read whole into
// memory (which FreeType reads from; the bytes must outlive the face).
struct FontFile {
  std::string path;
  int index = 0;
  std::vector<uint8_t> bytes;
};

struct FontFiles {
  std::optional<FontFile> proportional, fixed;
};

// Looks both faces up; either may be missing.
FontFiles FindFontFiles();
// Gives back what the look-up keeps (fontconfig's caches), so leak checkers stay quiet.
void ReleaseFontFinder();

}  // namespace v6
