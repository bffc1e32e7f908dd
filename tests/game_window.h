// The real game in a window under a private X server: a fresh program folder, the game
// started and stopped, a window manager where a test wants one, the game's window found,
// measured and shot, what shows that a key was taken (the cat panel, the pause banner), and
// the status column's share of its frames' colour, which tells a run from the title.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/child_process.h"
#include "tests/test_support.h"
#include "tests/x_display.h"

namespace v6test {

namespace fs = std::filesystem;

class GameWindow : public PrivateDisplay, public ::testing::WithParamInterface<int> {
 protected:
  void StopChildren() override {
    Stop(game_);
    if (HasFailure() && !work_.empty()) {
      std::cerr << "--- game output ---\n" << v6test::ReadText(work_ + "/game.log");
    }
    Stop(wm_);
  }

  // Starts openbox on the private display, with `args`, and waits for it within the bound:
  // it is up once it answers for the desktops it keeps. Its own files stay in the work
  // folder.
  void StartWindowManager(const std::vector<std::string>& args) {
    std::map<std::string, std::string> env = env_;
    env["XDG_CONFIG_HOME"] = env["XDG_CACHE_HOME"] = env["XDG_DATA_HOME"] = work_ + "/wm";
    std::vector<std::string> argv = {"openbox"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int log = open((work_ + "/wm.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    wm_ = Spawn(argv, env, log, log);
    close(log);
    const auto deadline = Clock::now() + kWaitBound;
    while (!RunCommand({"xdotool", "get_num_desktops"}, env_).ok()) {
      ASSERT_LT(Clock::now(), deadline) << "the window manager did not start";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // A fresh program folder with the game's pictures and data, when the build has made them.
  // dat/ is always there: the game writes its records into it.
  std::string MakeRoot() {
    std::string root = v6test::TempDir("e2e_root");
    for (const char* sub : {"cg", "dat"}) {
      const fs::path from = fs::path(V6_BUILD_DIR) / sub;
      std::error_code ec;
      if (fs::is_directory(from, ec)) {
        fs::copy(from, fs::path(root) / sub, fs::copy_options::recursive, ec);
        EXPECT_FALSE(ec) << "copying " << from << ": " << ec.message();
      }
    }
    fs::create_directories(fs::path(root) / "dat");
    return root;
  }

  void StartGame(const std::string& root, const std::vector<std::string>& extra = {}) {
    std::map<std::string, std::string> env = env_;
    // No sound card is needed, and none is touched, unless a test clears the driver.
    if (!sdl_audio_driver_.empty()) env["SDL_AUDIODRIVER"] = sdl_audio_driver_;
    // The window's remembered size comes from the test's own settings file, never from the
    // settings of whoever runs the tests.
    env["XDG_CONFIG_HOME"] = work_ + "/config";
    // Under the sanitizers, leaks that the system's libraries keep are not the game's.
    const std::string supp = std::string(V6_TEST_FIXTURES) + "/../../scripts/lsan.supp";
    if (!std::getenv("LSAN_OPTIONS")) env["LSAN_OPTIONS"] = "suppressions=" + supp;
    const int log = open((work_ + "/game.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv = {V6_GAME_EXE, "--root", root, "--seed", "1"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    game_ = Spawn(argv, env, log, log);
    close(log);
  }

  // SDL_AUDIODRIVER for the game; empty: none set, and the game finds its own output.
  std::string sdl_audio_driver_ = "dummy";

  bool GameRunning() {
    int status = 0;
    if (waitpid(game_, &status, WNOHANG) == game_) {
      game_ = -1;
      return false;
    }
    return true;
  }

  // The game's window once it is mapped: its id, or "" at the bound.
  std::string WaitForWindow() {
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline && GameRunning()) {
      CommandResult r =
          RunCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(game_)}, env_);
      std::istringstream ids(r.out);
      std::string id;
      if (ids >> id) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }

  Geometry WindowGeometry(const std::string& id) {
    Geometry g;
    CommandResult r = RunCommand({"xdotool", "getwindowgeometry", "--shell", id}, env_);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") g.x = value;
      if (key == "Y") g.y = value;
      if (key == "WIDTH") g.width = value;
      if (key == "HEIGHT") g.height = value;
    }
    return g;
  }

  // Screenshots of the whole screen until the window's area shows a picture (at least 1% of
  // its pixels not black), within the bound. False when it stays black.
  bool WaitForPicture(const Geometry& g, std::string* why) {
    const std::string shot = work_ + "/screen.png";
    const std::string crop = work_ + "/window.ppm";
    const std::string area = std::to_string(g.width) + "x" + std::to_string(g.height) + "+" +
                             std::to_string(g.x) + "+" + std::to_string(g.y);
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline) {
      fs::remove(shot), fs::remove(crop);
      if (!RunCommand({"import", "-window", "root", shot}, env_).ok()) {
        *why = "import failed";
      } else if (v6test::ReadText(shot).rfind("\x89PNG\r\n\x1a\n", 0) != 0) {
        *why = "the screenshot is not a PNG";
        return false;
      } else if (!RunCommand({"convert", shot, "-crop", area, "+repage", "ppm:" + crop}, env_)
                      .ok()) {
        *why = "convert failed";
      } else {
        long total = 0;
        const long lit = NonBlackPixels(v6test::ReadText(crop), &total);
        if (lit < 0) {
          *why = "unreadable crop";
          return false;
        }
        *why = std::to_string(lit) + " of " + std::to_string(total) + " pixels not black";
        if (lit * 100 >= total) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  }

  // The share of an area of the window (w x h from (x, y) in the game's pixels) in the
  // colour `rgb`, from a shot of the screen; -1 when no shot could be read.
  double AreaShare(const Geometry& g, int x, int y, int w, int h, uint32_t rgb) {
    const std::string shot = work_ + "/area.png", crop = work_ + "/area.ppm";
    fs::remove(shot), fs::remove(crop);
    const std::string area = std::to_string(w) + "x" + std::to_string(h) + "+" +
                             std::to_string(g.x + x) + "+" + std::to_string(g.y + y);
    if (!RunCommand({"import", "-window", "root", shot}, env_).ok()) return -1;
    if (!RunCommand({"convert", shot, "-crop", area, "+repage", "ppm:" + crop}, env_).ok()) {
      return -1;
    }
    const Picture p = ReadPpm(v6test::ReadText(crop));
    if (!p.ok()) return -1;
    long found = 0;
    for (int row = 0; row < p.h; ++row) {
      for (int col = 0; col < p.w; ++col) found += p.At(col, row) == rgb;
    }
    return static_cast<double>(found) / (static_cast<double>(p.w) * p.h);
  }

  // Polls an area of the window until at least `share` of it is `rgb`, within `bound`.
  bool WaitForArea(const Geometry& g, int x, int y, int w, int h, uint32_t rgb, double share,
                   std::chrono::seconds bound = kWaitBound) {
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline && GameRunning()) {
      if (AreaShare(g, x, y, w, h, rgb) >= share) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The title's Enter has been taken once the cat panel shows: its description box fills
  // (130, 465, 360 x 50) with its green, where the title has its picture and labels.
  bool WaitForCatPanel(const Geometry& g) {
    return WaitForArea(g, 130, 465, 360, 50, 0x004600, 0.9);
  }

  // Starts the game in `root` and waits for its window to show a picture: the window's id
  // and geometry.
  void StartShowing(const std::string& root, std::string* id, Geometry* g) {
    StartGame(root);
    *id = WaitForWindow();
    ASSERT_FALSE(id->empty()) << "no window appeared";
    *g = WindowGeometry(*id);
    std::string why;
    ASSERT_TRUE(WaitForPicture(*g, &why)) << why;
  }

  // Waits for the game, asked to close, to end in order: a zero exit status, and the
  // records written in `root`.
  void ExpectOrderlyClose(const std::string& root) {
    int status = 0;
    ASSERT_TRUE(WaitExit(game_, kWaitBound, &status)) << "the game did not close";
    game_ = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::path(root) / "dat" / "my.dat"))
        << "the orderly close did not write the records";
  }

  pid_t game_ = -1;
  pid_t wm_ = -1;  // the window manager, for the tests that start one
};

// The game in a window, watched through its status column: the column's frames fill its
// area with their dark green during a run and are hidden on the title.
class WholeRun : public GameWindow {
 protected:
  // The frames' colour, which the pause banner's band shares.
  static constexpr uint32_t kFrames = 0x102914;

  // The share of the status column's area (452, 4, 165 x 289) in the frames' colour, or -1.
  double StatusColumnShare(const Geometry& g) { return AreaShare(g, 452, 4, 165, 289, kFrames); }

  // Polls the status column until `want` holds for its share, within `bound`.
  bool WaitForColumn(const Geometry& g, std::chrono::seconds bound,
                     const std::function<bool(double)>& want, double* last) {
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline && GameRunning()) {
      *last = StatusColumnShare(g);
      if (*last >= 0 && want(*last)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }

  // With the window's banners on (look.banners=1), a pause or a game over lays a band in the
  // frames' colour across the field's middle: its rows above the text, (8, 284, 432 x 5).
  bool WaitForBanner(const Geometry& g, std::chrono::seconds bound = kWaitBound) {
    return WaitForArea(g, 8, 284, 432, 5, kFrames, 0.9, bound);
  }

  // From the title into a run with the first cat: Enter opens the cat panel, Enter again,
  // once the panel shows, chooses the first cat, and the status column shows.
  void StartFirstCat(const std::string& id, const Geometry& g) {
    ASSERT_TRUE(RunCommand({"xdotool", "windowfocus", "--sync", id}, env_).ok());
    ASSERT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());  // the cat panel
    ASSERT_TRUE(WaitForCatPanel(g)) << "the cat panel did not open";
    ASSERT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());  // the first cat
    double share = -1;
    ASSERT_TRUE(WaitForColumn(
        g, kWaitBound, [](double s) { return s > 0.5; }, &share))
        << "the run did not start: " << share;
  }
};

}  // namespace v6test
