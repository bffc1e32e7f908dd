// The start-up check of the game's surroundings. Each lack has its own line saying what the
// player will miss and, where a package gives it, which one; the game never stops for them.
#include "app/surroundings.h"

#include <filesystem>

#include "audio/device_sound.h"
#include "platform/fonts.h"
#include "platform/os.h"
#include "records/records.h"

namespace v6 {

std::vector<std::string> CheckSurroundings(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  std::error_code ec;
  if (!FontsAvailable()) {
    lines.push_back(
        "no font with Japanese characters was found (install fonts-ipafont-gothic): "
        "texts are not drawn");
  }
  if (ChooseSoundFont().empty()) {
    lines.push_back(
        "no General MIDI soundfont was found (install fluid-soundfont-gm): the music is "
        "silent");
  }
  if (!fs::is_directory(FsPath(root + "/cg"), ec)) {
    lines.push_back("the picture folder " + root +
                    "/cg is missing: the title pictures and sprites are not shown");
  }
  const bool has_dat = fs::is_directory(FsPath(root + "/dat"), ec);
  if (!has_dat) {
    lines.push_back("the data folder " + root +
                    "/dat is missing: no sounds or music, and the records cannot be read");
  }
  // An installed copy keeps its records in the user's folder as a matter of course; any
  // other copy does so only when it cannot write its own, which deserves a word.
  if (!IsInstalledCopy(root)) {
    const std::string writable = has_dat ? root + "/dat" : root;
    if (!CanWriteFolder(writable)) {
      std::string problem;
      const std::string kept = RecordsFolder(root, &problem);
      lines.push_back(kept == root ? "the program folder " + root + " cannot be written and " +
                                         problem + ": the records cannot be saved"
                                   : "the program folder " + root +
                                         " cannot be written: the records are kept in " + kept +
                                         (problem.empty() ? "" : " (" + problem + ")"));
    }
  }
  return lines;
}

}  // namespace v6
