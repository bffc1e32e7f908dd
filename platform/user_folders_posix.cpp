// The XDG base folders and the home they fall back to.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/user_folders.h"

namespace v6 {
namespace {

std::string XdgBase(const char* variable, const char* under_home) {
  // A relative or empty value is passed over, so the base never depends on the working directory.
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return xdg;
  const std::string home = HomeFolder();
  // Without this test an empty home would give "/.local/share", a folder at the root.
  return home.empty() ? "" : home + under_home;
}

}  // namespace

std::string HomeFolder() {
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') return env;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  // The call also returns 0 when the user has no entry, and only a null found tells that apart.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

std::string UserDataBase() { return XdgBase("XDG_DATA_HOME", "/.local/share"); }
std::string UserConfigBase() { return XdgBase("XDG_CONFIG_HOME", "/.config"); }

}  // namespace v6
