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

// Said once, in the game's words, with nothing from a library before it (outside a desktop
// session there is no XDG_RUNTIME_DIR either, which Wayland's library would complain of).
TEST(CommandLine, NoDisplayIsSaidOnceAndEndsWith1) {
  // With a graphics card the console itself is a display the window could open on.
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a console display";
  struct Case {
    const char* env;
    const char* says;  // the whole of standard error starts so and is one line
  };
  const Case cases[] = {
      {"-u DISPLAY", "valkana6: no display to open the window on"},
      {"DISPLAY=:54321", "valkana6: the display ':54321' cannot be opened"},
  };
  for (const Case& c : cases) {
    const Result r = RunGame("--root '" + v6test::TempDir("nodisplay") + "'",
                             "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " +
                                 std::string(c.env) + " SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.exit_code, 1) << c.env;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
