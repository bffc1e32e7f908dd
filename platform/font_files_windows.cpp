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

std::optional<FontFile> Read(const std::string& path) {
  FontFile file;
  if (!ReadOutsideFile(path, kMaxFontFileBytes, file.bytes, nullptr) || file.bytes.empty()) {
    return std::nullopt;
  }
  file.path = path;
  return file;
}

// The folder of fonts the game looks in: fonts/ beside the program.
std::string BundledFontFolder() {
  return Utf8Path(FsPath(ExecutablePath("")).parent_path() / "fonts");
}

}  // namespace

FontFiles FindFontFiles() {
  const std::string folder = BundledFontFolder();
  FontFiles files;
  files.proportional = Read(folder + "/ipagp.ttf");
  files.fixed = Read(folder + "/ipag.ttf");
  return files;
}

void ReleaseFontFinder() {}

}  // namespace v6
