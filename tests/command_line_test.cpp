// The program's command line: --help, options it does not know or values it cannot use,
// --audio-out with the headless host, and a start without any display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace {

struct Result {
  int exit_code = -1;
  std::string out, err;
};

// Runs the game with `args` (and `env` before it), bounded in time; no window is meant to
// open in any of these cases.
Result RunGame(const std::string& args, const std::string& env = "") {
  const std::string dir = v6test::TempDir("cli");
  const std::string cmd = env + " timeout 20 " + std::string(V6_GAME_EXE) + " " + args + " > '" +
                          dir + "/out.txt' 2> '" + dir + "/err.txt' < /dev/null";
  const int status = std::system(cmd.c_str());
  Result r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = v6test::ReadText(dir + "/out.txt");
  r.err = v6test::ReadText(dir + "/err.txt");
  return r;
}

TEST(CommandLine, HelpListsTheOptionsAndEndsWell) {
  for (const char* flag : {"--help", "-h"}) {
    const Result r = RunGame(flag);
    EXPECT_EQ(r.exit_code, 0) << flag;
    for (const char* option : {"--root", "--seed", "--scale", "--audio-out", "--headless", "--log",
                               "--replay", "--verify-replay", "--lang"}) {
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
  }
}

TEST(CommandLine, WhatItCannotUseIsNamedAndEndsWith2) {
  struct Case {
    std::string args, named;
  };
  const Case cases[] = {
      {"--bogus", "'--bogus'"},
      {"--scale 9", "--scale"},
      {"--scale x", "--scale"},
      {"--seed -1", "--seed"},
      {"--seed 4294967296", "--seed"},
      {"--root", "--root needs a value"},
      {"--headless - --audio-out out.wav", "--audio-out"},
      {"--replay x.v6r --seed 3", "its own seed"},
      {"--headless - --verify-replay x.v6r", "one at a time"},
      {"--verify-replay", "--verify-replay needs a value"},
      {"--lang de", "--lang takes en or ja, not 'de'"},
  };
  for (const Case& c : cases) {
    const Result r = RunGame(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << c.args;
  }
}

// Said once, in the game's words: outside a Wayland session nothing from Wayland's library
// (which complains of XDG_RUNTIME_DIR) comes before it.
TEST(CommandLine, NoDisplayIsSaidTrulyAndEndsWith1) {
  // With a graphics card the console itself is a display the window could open on.
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a console display";
  // A display number no X server here answers at: no socket file of that name, and no
  // abstract socket either, which servers with a /tmp of their own share with this one.
  const std::string sockets = v6test::ReadText("/proc/net/unix");
  auto taken = [&sockets](const std::string& number) {
    const std::string name = "/tmp/.X11-unix/X" + number;
    return std::filesystem::exists(name) || sockets.find("@" + name + "\n") != std::string::npos;
  };
  std::string silent = ":999";
  while (taken(silent.substr(1))) silent += "9";
  struct Case {
    std::string env, says;
  };
  const Case cases[] = {
      {"", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"DISPLAY=" + silent, "none answers at DISPLAY=" + silent},
      {"WAYLAND_DISPLAY=v6-none", "none answers at WAYLAND_DISPLAY=v6-none"},
      // Set but empty asks for no driver by name: no window that no one can see.
      {"SDL_VIDEODRIVER=", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    // Settings and records of the test's own: the window's settings are read before the
    // display is looked for, and the runner's (a line the game complains of) are not ours.
    const std::string home = v6test::TempDir("nodisplay_home");
    const Result r = RunGame("--root '" + v6test::TempDir("nodisplay") + "'",
                             "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                             "XDG_RUNTIME_DIR=/nonexistent SDL_AUDIODRIVER=dummy HOME='" +
                                 home + "' XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" +
                                 home + "/data' " + c.env);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.env.find("WAYLAND") == std::string::npos) {
      EXPECT_EQ(r.err.rfind("valkana6: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

}  // namespace
