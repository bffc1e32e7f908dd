// The display settings file: where it lives, what it keeps between runs, and that a broken
// or odd file is passed over with a message instead of stopping the game.
#include "platform/display_settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/user_folders.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using v6::DisplaySettings;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The settings and the records find the user's folders the same way: the XDG variable
// when it is an absolute path, else under the home, which without $HOME is the password
// database's.
TEST(DisplaySettings, LivesInTheUsersConfigFolderFoundAsTheDataFolderIs) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_TRUE(pw && pw->pw_dir);
  const std::string own_home = pw->pw_dir;
  struct Case {
    const char* xdg;
    const char* home;
    std::string base;  // "" for none; the folder the XDG variable names, or the home
    bool under_home;
  };
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg", false},
      {nullptr, "/home/u", "/home/u", true},
      {"", "/home/u", "/home/u", true},
      {"relative/cfg", "/home/u", "/home/u", true},  // not a folder
      {nullptr, nullptr, own_home, true},
      {nullptr, "relative/home", own_home, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    ScopedEnv config("XDG_CONFIG_HOME", c.xdg), data("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    const std::string config_base = c.under_home ? c.base + "/.config" : c.base;
    const std::string data_base = c.under_home ? c.base + "/.local/share" : c.base;
    EXPECT_EQ(v6::DisplaySettingsPath(), config_base + "/valkana6/settings.txt");
    EXPECT_EQ(v6::UserConfigBase(), config_base);
    EXPECT_EQ(v6::UserDataBase(), data_base);
  }
}

// Every setting changed from its default at once: a language, volumes at both ends, whole
// scaling, the largest window, keys moved to other places and every look on.
DisplaySettings Everything() {
  DisplaySettings s{1, true};
  s.largest = true;  // which leaves the whole scale at 1
  s.fit = false;
  s.language = "en";
  s.music_volume = 0;
  s.effects_volume = 100;
  s.keys[4] = v6::KeyPlaceNamed("A");         // shout
  s.keys[5] = v6::KeyPlaceNamed("Z");         // shot where shout was
  s.keys[8] = v6::KeyPlaceNamed("Keypad 5");  // start
  s.look = {true, 0, true};                   // no pop-ups at all
  return s;
}

TEST(DisplaySettings, WhatIsWrittenIsReadBack) {
  const std::string dir = v6test::TempDir("settings");
  // The folder does not exist yet: the first write makes it.
  const std::string path = dir + "/config/valkana6/settings.txt";
  for (const DisplaySettings& s :
       {DisplaySettings{2, false}, DisplaySettings{3, true}, DisplaySettings{1, true},
        DisplaySettings{8, false}, Everything()}) {
    SCOPED_TRACE(std::to_string(s.scale) + (s.fullscreen ? " fullscreen" : ""));
    std::string error;
    ASSERT_TRUE(v6::WriteDisplaySettings(path, s, &error)) << error;
    std::string problem;
    EXPECT_EQ(v6::ReadDisplaySettings(path, &problem), s);
    EXPECT_EQ(problem, "");
  }
  // Nothing is left beside it: the fresh file took the old one's name.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir + "/config/valkana6")) files += e.exists();
  EXPECT_EQ(files, 1);
}

// A settings value changed from the defaults, for the table below.
DisplaySettings With(const std::function<void(DisplaySettings&)>& change) {
  DisplaySettings s;
  change(s);
  return s;
}

TEST(DisplaySettings, HandWrittenFilesAreReadAsMeant) {
  struct Case {
    const char* text;
    DisplaySettings want;
  };
  const int z = v6::KeyPlaceNamed("Z"), y = v6::KeyPlaceNamed("Y");
  const Case cases[] = {
      {"language=en\n", With([](DisplaySettings& s) { s.language = "en"; })},
      {"scaling=whole\nscale=largest\n",
       With([](DisplaySettings& s) { s.fit = false, s.largest = true; })},
      {"scale=largest\nscale=2\n", {2, false}},  // the last one counts
      {"volume.music=0\nvolume.effects=55\n",
       With([](DisplaySettings& s) { s.music_volume = 0, s.effects_volume = 55; })},
      // Keys by their names, in any case; a key a later version binds is passed over.
      {"key.shout=y\nkey.shot=Z\nkey.dash=Q\n",
       With([&](DisplaySettings& s) { s.keys[4] = y, s.keys[5] = z; })},
      {"key.start=Keypad Enter\n",
       With([](DisplaySettings& s) { s.keys[8] = v6::KeyPlaceNamed("Keypad Enter"); })},
      // The looks; one a later version adds is passed over.
      {"look.outline=1\nlook.popups=3\nlook.banners=1\nlook.glow=1\n", With([](DisplaySettings& s) {
         s.look = {true, 3, true};
       })},
      {"look.popups=none\n", With([](DisplaySettings& s) { s.look.popups = 0; })},
      {"look.popups=2\nlook.popups=all\n", {}},
      {"", {}},
      {"# nothing chosen\n\n", {}},
      {"scale=3\n", {3, false}},
      {"fullscreen=1", {1, true}},  // no line end at the end
      {"  scale = 2 \r\nfullscreen=1\r\n", {2, true}},
      {"scale=2\nscale=4\n", {4, false}},   // the last one counts
      {"volume=7\nscale=2\n", {2, false}},  // a later version's key is passed over
  };
  const std::string path = v6test::TempDir("settings") + "/settings.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    v6test::WriteText(path, c.text);
    std::string problem;
    EXPECT_EQ(v6::ReadDisplaySettings(path, &problem), c.want);
    EXPECT_EQ(problem, "");
  }
}

TEST(DisplaySettings, ABrokenFileIsIgnoredWithAMessage) {
  struct Case {
    std::string text;
    std::string says;  // part of the message
  };
  const Case cases[] = {
      {"scale=0\n", "scale must be 1 to 8"},
      {"scale=9\n", "scale must be 1 to 8"},
      {"scale=-2\n", "scale must be 1 to 8"},
      {"scale=two\n", "scale must be 1 to 8"},
      {"scale=\n", "scale must be 1 to 8"},
      {"scale=99999999999999999999\n", "scale must be 1 to 8"},
      {"fullscreen=2\n", "fullscreen must be 0 or 1"},
      {"fullscreen=yes\n", "fullscreen must be 0 or 1"},
      {"fullscreen=1\nscale 2\n", "line 2 is not key=value"},
      {"=3\n", "line 1 has no key"},
      {"language=de\n", "language must be ja or en"},
      {"scaling=smooth\n", "scaling must be fit or whole"},
      {"volume.music=101\n", "a volume must be 0 to 100"},
      {"volume.effects=-1\n", "a volume must be 0 to 100"},
      {"key.shout=Nothing\n", "no key is named 'Nothing'"},
      {"key.pause=F1\n", "F1 belongs to the window"},
      {"key.shout=X\n", "key.shout and key.shot are both X"},
      {"look.outline=yes\n", "look.outline must be 0 or 1"},
      {"look.banners=2\n", "look.banners must be 0 or 1"},
      {"look.popups=5\n", "look.popups must be all, 2, 3, 4 or none"},
      {"look.popups=1\n", "look.popups must be all, 2, 3, 4 or none"},
      {std::string("scale=2\0\n", 9), "scale must be 1 to 8"},
      {std::string(5000, '#'), "too large"},
  };
  const std::string path = v6test::TempDir("settings") + "/settings.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    v6test::WriteText(path, c.text);
    std::string problem;
    EXPECT_EQ(v6::ReadDisplaySettings(path, &problem), DisplaySettings{});
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
}

TEST(DisplaySettings, WhatIsNotAFileIsPassedOver) {
  const std::string dir = v6test::TempDir("settings");
  std::string problem;
  // Not there: the defaults, quietly.
  EXPECT_EQ(v6::ReadDisplaySettings(dir + "/settings.txt", &problem), DisplaySettings{});
  EXPECT_EQ(problem, "");
  // A folder, or a pipe that would never end, in its place.
  fs::create_directories(dir + "/folder");
  EXPECT_EQ(v6::ReadDisplaySettings(dir + "/folder", &problem), DisplaySettings{});
  EXPECT_NE(problem.find("not a plain file"), std::string::npos) << problem;
  problem.clear();
  EXPECT_EQ(v6::ReadDisplaySettings("/dev/zero", &problem), DisplaySettings{});
  EXPECT_NE(problem.find("not a plain file"), std::string::npos) << problem;
}

TEST(DisplaySettings, AFailedWriteSaysWhyAndLeavesTheOldFile) {
  const std::string dir = v6test::TempDir("settings");
  const std::string path = dir + "/settings.txt";
  std::string error;
  ASSERT_TRUE(v6::WriteDisplaySettings(path, {2, true}, &error)) << error;
  // Where the folder should be there is a file: nothing can be written under it.
  v6test::WriteText(dir + "/blocked", "");
  EXPECT_FALSE(v6::WriteDisplaySettings(dir + "/blocked/settings.txt", {3, false}, &error));
  EXPECT_NE(error.find(dir + "/blocked/settings.txt"), std::string::npos) << error;
  // A folder in the file's own place: the rename fails and the temporary file goes.
  fs::create_directories(dir + "/taken/settings.txt/inside");
  error.clear();
  EXPECT_FALSE(v6::WriteDisplaySettings(dir + "/taken/settings.txt", {3, false}, &error));
  EXPECT_NE(error, "");
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir + "/taken")) files += e.exists();
  EXPECT_EQ(files, 1) << "the temporary file was left behind";
  std::string problem;
  EXPECT_EQ(v6::ReadDisplaySettings(path, &problem), (DisplaySettings{2, true}));
}

}  // namespace
