// Where the game's two faces are found as files: on Linux through fontconfig, in the web
// page from the cut-down fonts it carries, on Windows from the fonts/ folder beside the
// program. Each system has its own file (font_files_*.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace v6 {

struct FontFile {
  std::string path;
  int index = 0;  // the face within the file
  // Where not empty, the file's bytes, read through the system's own names (FreeType opens
  // a path with the C library's, which on Windows cannot name every folder); they must
  // outlive the face.
  std::vector<uint8_t> bytes;
};

enum class GameFace { Proportional, Fixed };

// The file of that face; false when there is none.
bool FindGameFace(GameFace which, FontFile& out);
// Gives back what the lookup holds, once the faces are closed.
void ReleaseFontLookup();

}  // namespace v6
