// Where the game's two faces are found as files: on a desktop through fontconfig, in the web
// page from the cut-down fonts it carries. Each system has its own file (font_files_*.cpp).
#pragma once

#include <string>

namespace v6 {

struct FontFile {
  std::string path;
  int index = 0;  // the face within the file
};

enum class GameFace { Proportional, Fixed };

// The file of that face; false when there is none.
bool FindGameFace(GameFace which, FontFile& out);
// Gives back what the lookup holds, once the faces are closed.
void ReleaseFontLookup();

}  // namespace v6
