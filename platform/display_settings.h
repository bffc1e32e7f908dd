// The window's size and fullscreen as the player last chose them, kept between runs in a
// small key=value text file in the user's config folder.
#pragma once

#include <string>

namespace v6 {

struct DisplaySettings {
  int scale = 1;            // the window is this many times 620 x 650 (1..8)
  bool fullscreen = false;  // the whole screen, the picture enlarged by a whole factor
  bool operator==(const DisplaySettings&) const = default;
};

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
