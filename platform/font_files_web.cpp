// The page's faces: the cut-down Gothic faces it carries in its file system, at /fonts.
#include <unistd.h>

#include "platform/font_files.h"

namespace v6 {

bool FindGameFace(GameFace which, FontFile& out) {
  out.path = which == GameFace::Fixed ? "/fonts/gothic.ttf" : "/fonts/gothic-p.ttf";
  out.index = 0;
  return ::access(out.path.c_str(), R_OK) == 0;
}

void ReleaseFontLookup() {}

}  // namespace v6
