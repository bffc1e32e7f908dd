// The user's own folders, where the game keeps what belongs to the player rather than to
// the program: the records and replays (data) and the window's settings (config). Linux's
// are user_folders_posix.cpp, Windows' (%APPDATA% for both) user_folders_windows.cpp.
#pragma once

#include <string>

namespace v6 {

// The home folder: $HOME when it is an absolute path, else the password database's home of
// this user; "" when neither names one.
std::string HomeFolder();

// The base folders of the XDG layout, both found the same way: the variable when it holds
// an absolute path, else the folder under the home; "" when there is no home either.
// $XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME, else ~/.config. The game keeps its
// own under "valkana6" in each.
std::string UserDataBase();
std::string UserConfigBase();

}  // namespace v6
