// The display settings file: found in the user's config folder, read line by line with
// every value checked, and written whole through a temporary file.
#include "platform/display_settings.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/os.h"
#include "platform/user_folders.h"
#include "platform/whole_file.h"

namespace v6 {
namespace {

// A settings file is a few lines; anything larger is not one.
constexpr std::streamsize kMaxBytes = 4096;

// The result is a view into the caller's characters, so it lasts only as long as they do. Carriage
// returns are stripped at the end only: the file is read in binary, so a Windows line ending
// leaves one on each line.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Takes plain digits only: no sign, no inner space. `out` is left alone when the text is refused.
bool ParseInt(std::string_view s, int lo, int hi, int* out) {
  // Nine digits make at most 999999999, which a 32-bit int holds, so the sum below cannot overflow
  // before the range is checked.
  if (s.empty() || s.size() > 9) return false;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < lo || n > hi) return false;
  *out = n;
  return true;
}

// The window's own keys, which no game key may take.
bool WindowsOwnPlace(int place) {
  return place == SDL_SCANCODE_F1 || place == SDL_SCANCODE_F10 || place == SDL_SCANCODE_F11 ||
         place == SDL_SCANCODE_ESCAPE;
}

}  // namespace

// A key's row here is also its index in DisplaySettings::keys, so reordering the rows changes
// which key each held place belongs to. The text in each row is what follows "key." in the
// settings file.
const std::array<BindableKey, kBindableKeys> kBindableKeyTable = {{
    {"left", 37, SDL_SCANCODE_LEFT},
    {"up", 38, SDL_SCANCODE_UP},
    {"right", 39, SDL_SCANCODE_RIGHT},
    {"down", 40, SDL_SCANCODE_DOWN},
    {"shout", 90, SDL_SCANCODE_Z},
    {"shot", 88, SDL_SCANCODE_X},
    {"bomb", 67, SDL_SCANCODE_C},
    {"pause", 32, SDL_SCANCODE_SPACE},
    {"start", 13, SDL_SCANCODE_RETURN},
}};

std::array<int, kBindableKeys> DisplaySettings::DefaultKeyPlaces() {
  std::array<int, kBindableKeys> places{};
  for (int i = 0; i < kBindableKeys; ++i) places[i] = kBindableKeyTable[i].default_place;
  return places;
}

std::string KeyPlaceName(int place) {
  // The range is checked before the cast; a place outside it has the empty name, which
  // KeyPlaceNamed turns into -1.
  if (place <= SDL_SCANCODE_UNKNOWN || place >= SDL_NUM_SCANCODES) return "";
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(place));
}

int KeyPlaceNamed(const std::string& name) {
  if (name.empty()) return -1;
  // SDL compares names without regard to case, so a hand-written "left" finds the same key as
  // "Left".
  const SDL_Scancode place = SDL_GetScancodeFromName(name.c_str());
  return place == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(place);
}

// Goes from the game's key code to the row, then to the place now bound there: 37 is row 0, so the
// name is that of settings.keys[0]. A code not in the table gives "".
std::string GameKeyName(const DisplaySettings& settings, int vk) {
  for (int i = 0; i < kBindableKeys; ++i) {
    if (kBindableKeyTable[i].vk == vk) return KeyPlaceName(settings.keys[i]);
  }
  return "";
}

// Both the writer and SetLookChoice use these words, so what is written can be read back. The
// digits "0" and "1" are therefore refused for popups; only "none" and "all" stand for them.
std::string PopupsName(int popups) {
  if (popups == 1) return "all";
  if (popups == 0) return "none";
  return std::to_string(popups);
}

// Changes `look` only when it returns true, and fills `why`, which may be null, only when it
// returns false.
bool SetLookChoice(LookChoices& look, std::string_view name, std::string_view value,
                   std::string* why) {
  auto fail = [&](const std::string& what) {
    if (why) *why = what;
    return false;
  };
  if (name == "popups") {
    for (int n : kPopupChoices) {
      if (value == PopupsName(n)) {
        look.popups = n;
        return true;
      }
    }
    return fail("look.popups must be all, 2, 3, 4 or none");
  }
  if (name != "outline" && name != "banners")
    return fail("no look is named '" + std::string(name) + "'");
  if (value != "0" && value != "1") return fail("look." + std::string(name) + " must be 0 or 1");
  (name == "outline" ? look.outline : look.banners) = value == "1";
  return true;
}

std::string DisplaySettingsPath() {
  const std::string base = UserConfigBase();
  // Without a base folder the path stays empty; joining anyway would give
  // "/valkana6/settings.txt", at the root of the disk.
  return base.empty() ? "" : base + "/valkana6/settings.txt";
}

// All or nothing: one bad line gives back the defaults, not the settings read so far. `problem`
// may be null and is written only when a file is there but refused.
DisplaySettings ReadDisplaySettings(const std::string& path, std::string* problem) {
  const DisplaySettings defaults;
  auto broken = [&](const std::string& why) {
    if (problem) *problem = path + ": " + why + "; the window starts as by default";
    return defaults;
  };
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(FsPath(path), ec);
  // Tested before `ec`, because status may set an error for a missing file too, and a first start
  // would then be reported as a problem.
  if (st.type() == fs::file_type::not_found) return defaults;  // nothing chosen yet
  if (ec) return broken(ec.message());
  // Only a plain file of a settings file's size: a pipe or a device could hang the start.
  if (st.type() != fs::file_type::regular) return broken("not a plain file");
  const std::uintmax_t size = fs::file_size(FsPath(path), ec);
  if (ec) return broken(ec.message());
  if (size > static_cast<std::uintmax_t>(kMaxBytes))
    return broken("too large to be a settings file");
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return broken(std::strerror(errno));
  // Room for one byte over the limit: should the file have grown since its size was taken, the
  // extra byte shows it.
  std::string text(static_cast<size_t>(kMaxBytes) + 1, '\0');
  in.read(text.data(), kMaxBytes + 1);
  text.resize(static_cast<size_t>(in.gcount()));
  // A file shorter than the buffer ends the read with the fail and end-of-file bits set, so only
  // bad() tells a real error.
  if (in.bad()) return broken("cannot be read");
  if (text.size() > static_cast<size_t>(kMaxBytes))
    return broken("too large to be a settings file");

  // A setting the file does not mention keeps its default, and of two lines with the same key the
  // later one wins.
  DisplaySettings s;
  std::istringstream lines(text);
  int number = 0;
  for (std::string raw; std::getline(lines, raw);) {
    // Blank lines and remarks are counted too, so the number matches the one an editor shows.
    ++number;
    const std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(number);
    // Split at the first '=' so that the value may hold one: "key.shot==" binds the key named "=".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return broken(where + " is not key=value");
    const std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    int n = 0;
    if (key == "scale") {
      if (value == "largest") {
        // The scale is put at 1 beside the flag; the writer looks at the flag first and then
        // writes "largest" without the number.
        s.scale = 1, s.largest = true;
      } else if (!ParseInt(value, 1, 8, &n)) {
        return broken(where + ": scale must be 1 to 8 or largest");
      } else {
        s.scale = n, s.largest = false;
      }
    } else if (key == "scaling") {
      if (value != "fit" && value != "whole")
        return broken(where + ": scaling must be fit or whole");
      s.fit = value == "fit";
    } else if (key == "language") {
      if (value != "ja" && value != "en") return broken(where + ": language must be ja or en");
      s.language = std::string(value);
    } else if (key == "volume.music" || key == "volume.effects") {
      if (!ParseInt(value, 0, 100, &n)) return broken(where + ": a volume must be 0 to 100");
      (key == "volume.music" ? s.music_volume : s.effects_volume) = n;
    } else if (key.starts_with("key.")) {
      int i = 0;
      while (i < kBindableKeys && key.substr(4) != kBindableKeyTable[i].setting) ++i;
      if (i == kBindableKeys) continue;  // a key a later version binds
      const int place = KeyPlaceNamed(std::string(value));
      if (place < 0) return broken(where + ": no key is named '" + std::string(value) + "'");
      if (WindowsOwnPlace(place)) {
        return broken(where + ": " + std::string(value) + " belongs to the window");
      }
      s.keys[i] = place;
    } else if (key.starts_with("look.")) {
      std::string why;
      const std::string_view name = key.substr(5);
      // Sorted out here because SetLookChoice fails on an unknown name, and that would cost the
      // user the whole file.
      if (name != "outline" && name != "popups" && name != "banners") continue;  // a later one
      if (!SetLookChoice(s.look, name, value, &why)) return broken(where + ": " + why);
    } else if (key == "fullscreen") {
      if (!ParseInt(value, 0, 1, &n)) return broken(where + ": fullscreen must be 0 or 1");
      s.fullscreen = n == 1;
    } else if (key.empty()) {
      // Other unknown keys match no branch and are passed over without a message.
      return broken(where + " has no key");
    }
  }
  // One place, one key: the game could not tell which of two a press meant.
  for (int i = 0; i < kBindableKeys; ++i) {
    // Compared only after the last line, so "key.shout=X" and "key.shot=Z" can swap two keys in
    // either order.
    for (int j = i + 1; j < kBindableKeys; ++j) {
      if (s.keys[i] == s.keys[j]) {
        return broken(std::string("key.") + kBindableKeyTable[i].setting + " and key." +
                      kBindableKeyTable[j].setting + " are both " + KeyPlaceName(s.keys[i]));
      }
    }
  }
  return s;
}

// Values are written unchecked, so callers must keep to the ranges the reader accepts: a scale of
// 9 would make it refuse the whole file next time.
bool WriteDisplaySettings(const std::string& path, const DisplaySettings& settings,
                          std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(FsPath(path).parent_path(), ec);
  // create_directories also returns false when the folder already exists, so only `ec` tells a
  // failure.
  if (ec) return fail(ec.message());
  std::string text =
      "# valkana6: the window as last chosen (F10 steps the size, F11 or Alt+Enter fullscreen,\n"
      "# F1 opens the window's menu); keys are named by their place on a US keyboard\n";
  text += "scale=" + (settings.largest ? std::string("largest") : std::to_string(settings.scale));
  text += std::string("\nfullscreen=") + (settings.fullscreen ? "1" : "0") + "\n";
  text += std::string("scaling=") + (settings.fit ? "fit" : "whole") + "\n";
  text += "language=" + settings.language + "\n";
  text += "volume.music=" + std::to_string(settings.music_volume) + "\n";
  text += "volume.effects=" + std::to_string(settings.effects_volume) + "\n";
  for (int i = 0; i < kBindableKeys; ++i) {
    text += std::string("key.") + kBindableKeyTable[i].setting + "=" +
            KeyPlaceName(settings.keys[i]) + "\n";
  }
  text += std::string("look.outline=") + (settings.look.outline ? "1" : "0") + "\n";
  text += "look.popups=" + PopupsName(settings.look.popups) + "\n";
  text += std::string("look.banners=") + (settings.look.banners ? "1" : "0") + "\n";
  if (auto err = WriteFileWhole(path, text)) {
    // This message is passed on as it comes, without the "cannot write" that `fail` puts in front.
    if (error) *error = *err;
    return false;
  }
  return true;
}

}  // namespace v6
