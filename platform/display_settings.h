// The window's settings as the player last chose them, kept between runs in a small
// key=value text file in the user's config folder: the window's size and fullscreen, how
// the picture is enlarged, the language, the volumes and the keys' places.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace v6 {

// The game's keys that can be put anywhere on the keyboard: the name in the settings file
// (after "key."), the game's own key code, and the place (an SDL scancode, a key's position
// whatever the layout prints on it) it has by default.
struct BindableKey {
  const char* setting;
  int vk;
  int default_place;
};
constexpr int kBindableKeys = 9;
extern const std::array<BindableKey, kBindableKeys> kBindableKeyTable;

// Looks that make the field easier to read, all off by default. They change only what is
// drawn, never a rule of play: no random draw, no effect and nothing a dump or a replay
// holds depends on them.
struct LookChoices {
  bool outline = false;  // enemy bullets drawn with a dark outline, above all else in the field
  int popups = 1;        // one score pop-up in `popups` drawn: 1 every one, 2 to 4, 0 none
  bool banners = false;  // the window's pause banner and game-over line over the field
  bool operator==(const LookChoices&) const = default;
};

// The pop-up choices in the order the menu steps through them, and their names in the
// settings file ("all", "2", "3", "4", "none").
constexpr int kPopupChoices[] = {1, 2, 3, 4, 0};
std::string PopupsName(int popups);

// One look by its name in the settings file after "look." (outline, popups, banners) and its
// value there ("0" or "1"; for popups a name above). False with what it must be in `why`.
bool SetLookChoice(LookChoices& look, std::string_view name, std::string_view value,
                   std::string* why);

struct DisplaySettings {
  int scale = 1;            // the window is this many times 620 x 650 (1..8)
  bool fullscreen = false;  // the whole screen
  // scale=largest: the window as large as the screen holds, by a fraction with fit scaling.
  bool largest = false;
  // scaling=fit: fullscreen and the largest window enlarge by the largest factor that fits,
  // fractions too, kept sharp; scaling=whole: only by whole factors.
  bool fit = true;
  std::string language = "ja";  // the texts' language: ja or en
  int music_volume = 100;       // 0 (silent) to 100 (as the music was made)
  int effects_volume = 100;     // 0 to 100, the same for the sound effects
  // The place of each bindable key, in the table's order (key.shout=Z, key.left=Left, ...).
  std::array<int, kBindableKeys> keys = DefaultKeyPlaces();
  LookChoices look{};  // look.outline, look.popups, look.banners

  static std::array<int, kBindableKeys> DefaultKeyPlaces();
  bool operator==(const DisplaySettings&) const = default;
};

// The name a key's place goes by in the settings file ("Z", "Left", "Return"), and the
// place a name stands for (-1 for none). Names are read without regard to case.
std::string KeyPlaceName(int place);
int KeyPlaceNamed(const std::string& name);

// Where the game's key `vk` (its own code: 88 for X) lies now, by its place's name ("X").
std::string GameKeyName(const DisplaySettings& settings, int vk);

// $XDG_CONFIG_HOME/valkana6/settings.txt, by default ~/.config/valkana6/settings.txt (the
// home from $HOME or the password database); "" when there is no home to keep it in.
std::string DisplaySettingsPath();

// The settings in `path`. A file that is not there gives the defaults quietly; one that
// cannot be read or understood gives the defaults too, with what is wrong in `problem`.
// Keys it does not know are passed over, so that a later version's file still reads.
DisplaySettings ReadDisplaySettings(const std::string& path, std::string* problem);

// Writes the settings whole, to a fresh file renamed over the old one, so an interrupted
// write leaves the old file as it was; creates the folder. False with `error` on failure.
bool WriteDisplaySettings(const std::string& path, const DisplaySettings& settings,
                          std::string* error);

}  // namespace v6
