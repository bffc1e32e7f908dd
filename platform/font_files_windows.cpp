// The game's faces on Windows: the IPA Gothic faces that come with it, whole and unchanged,
// in fonts/ beside the program: ipagp.ttf the proportional face, ipag.ttf the fixed one, as
// Linux's fontconfig finds them. (Windows' own Japanese fonts have other widths, which would
// move the texts; the faces cut down for the web page draw a few hundred pixels otherwise.)
// They are read whole through the wide-character API, so a program folder of any name
// serves, and FreeType reads them from memory.
#include <filesystem>

#include "platform/font_files.h"
#include "platform/os.h"
#include "platform/outside_file.h"

namespace v6 {
namespace {

constexpr uint64_t kMaxFontFileBytes = uint64_t{64} << 20;

}  // namespace

bool FindGameFace(GameFace which, FontFile& out) {
  const std::filesystem::path fonts = FsPath(ExecutablePath("")).parent_path() / "fonts";
  out.path = Utf8Path(fonts / (which == GameFace::Fixed ? "ipag.ttf" : "ipagp.ttf"));
  out.index = 0;
  return ReadOutsideFile(out.path, kMaxFontFileBytes, out.bytes, nullptr) && !out.bytes.empty();
}

void ReleaseFontLookup() {}

}  // namespace v6
