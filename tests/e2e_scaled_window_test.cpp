// The game's picture at 1x, 2x and on the whole screen, clicks at each size, and the size
// the window starts with from the settings file.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/child_process.h"
#include "tests/game_window.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using v6test::Clock;
using v6test::GameWindow;
using v6test::Geometry;
using v6test::kWaitBound;
using v6test::OnPath;
using v6test::Picture;
using v6test::ReadPpm;
using v6test::RunCommand;
using v6test::WaitExit;

// Where `big` shows `small` enlarged `k` times with its corner at (ox, oy) and black all
// around: "" when every pixel agrees, else the first that does not and how many.
std::string CompareEnlarged(const Picture& big, int k, int ox, int oy, const Picture& small) {
  long wrong = 0;
  std::string first;
  for (int y = 0; y < big.h; ++y) {
    for (int x = 0; x < big.w; ++x) {
      const int sx = x - ox, sy = y - oy;
      const bool inside = sx >= 0 && sy >= 0 && sx < small.w * k && sy < small.h * k;
      const uint32_t want = inside ? small.At(sx / k, sy / k) : 0;
      if (big.At(x, y) == want) continue;
      if (wrong++ == 0) {
        std::ostringstream o;
        o << "at " << x << "," << y << " " << std::hex << big.At(x, y) << " instead of " << want;
        first = o.str();
      }
    }
  }
  return wrong == 0 ? "" : first + " (" + std::to_string(wrong) + " pixels differ)";
}

// The picture at 1x, 2x and on the whole screen, clicks at each size, and the size the
// window starts with from the settings file. A window manager runs on the private display:
// without one no window can go fullscreen. It draws no frames, so that a window's
// geometry is that of its client area.
class ScaledWindow : public GameWindow {
 protected:
  void SetUp() override {
    GameWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"openbox", "import", "convert"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const std::string rc = work_ + "/openbox.xml";
    v6test::WriteText(rc,
                      "<?xml version=\"1.0\"?>\n"
                      "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><applications>"
                      "<application class=\"*\"><decor>no</decor></application>"
                      "</applications></openbox_config>\n");
    StartWindowManager({"--config-file", rc});
  }

  std::string SettingsPath() const { return work_ + "/config/valkana6/settings.txt"; }

  // The window's geometry once it has the size asked for, within the bound.
  bool WaitForSize(const std::string& id, int width, int height, Geometry* g) {
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline && GameRunning()) {
      *g = WindowGeometry(id);
      if (g->width == width && g->height == height) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The window's own picture, asked of the X server for that window: a crop of the screen
  // could be off by the border the manager keeps around it.
  Picture Capture(const std::string& id) {
    const std::string shot = work_ + "/scaled.ppm";
    fs::remove(shot);
    const std::vector<std::string> import = {"import", "-window", id, "-depth", "8", "ppm:" + shot};
    if (!RunCommand(import, env_).ok()) return {};
    return ReadPpm(v6test::ReadText(shot));
  }

  // The window's picture once it has stopped changing: two shots in a row alike.
  Picture CaptureSteady(const std::string& id) {
    Picture last = Capture(id);
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Picture next = Capture(id);
      if (next.ok() && next == last) return next;
      last = std::move(next);
    }
    return {};
  }

  // The share of the encyclopedia page's area (10, 10, 597 x 629 in the game's pixels) in
  // its background colour, in a shot of the picture enlarged k times from (ox, oy).
  double PageShare(const Picture& s, int k, int ox, int oy) {
    if (!s.ok()) return -1;
    long page = 0, all = 0;
    for (int y = 10; y < 639; y += 3) {
      for (int x = 10; x < 607; x += 3) {
        ++all;
        page += s.At(ox + x * k, oy + y * k) == 0x002000;
      }
    }
    return static_cast<double>(page) / static_cast<double>(all);
  }

  // Waits, within the bound, for at least `share` of an area of the game's pixels (w x h
  // from (x, y)) to be `rgb` in the window's picture enlarged k times from (ox, oy).
  bool WaitForEnlargedArea(const std::string& id, int k, int ox, int oy, int x, int y, int w, int h,
                           uint32_t rgb, double share) {
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline && GameRunning()) {
      const Picture s = Capture(id);
      if (s.ok() && s.w >= ox + (x + w) * k && s.h >= oy + (y + h) * k) {
        long found = 0;
        for (int row = y; row < y + h; ++row) {
          for (int col = x; col < x + w; ++col) found += s.At(ox + col * k, oy + row * k) == rgb;
        }
        if (found >= share * w * h) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Clicks at the game's (x, y) in a picture enlarged k times from (ox, oy) of the window,
  // then waits for the page to show (or go): false at the bound.
  bool ClickAndWaitForPage(const std::string& id, int k, int ox, int oy, int x, int y,
                           bool page_shows) {
    if (!RunCommand({"xdotool", "mousemove", "--window", id, std::to_string(ox + x * k + k / 2),
                     std::to_string(oy + y * k + k / 2), "click", "1"},
                    env_)
             .ok()) {
      return false;
    }
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline) {
      const double share = PageShare(Capture(id), k, ox, oy);
      if (page_shows ? share > 0.7 : (share >= 0 && share < 0.3)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  bool Key(const std::string& key) { return RunCommand({"xdotool", "key", key}, env_).ok(); }
};

// The score line opens the encyclopedia page; its BACK button closes it.
constexpr int kScoreLineX = 196, kScoreLineY = 550, kBackX = 502, kBackY = 620;

// With whole scaling, every size shows each pixel as a square block of whole pixels.
TEST_F(ScaledWindow, TheSamePictureAtEverySizeAndClicksLandOnTheirControls) {
  const std::string root = MakeRoot();
  fs::create_directories(fs::path(SettingsPath()).parent_path());
  v6test::WriteText(SettingsPath(), "scaling=whole\n");
  StartGame(root);
  const std::string id = WaitForWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  Geometry g;
  ASSERT_TRUE(WaitForSize(id, 620, 650, &g)) << g.width << "x" << g.height;
  std::string why;
  ASSERT_TRUE(WaitForPicture(g, &why)) << why;
  ASSERT_TRUE(RunCommand({"xdotool", "windowfocus", "--sync", id}, env_).ok());

  // Twice the size: a click on the enlarged score line opens the page, on BACK closes it.
  ASSERT_TRUE(Key("F10"));
  ASSERT_TRUE(WaitForSize(id, 1240, 1300, &g)) << g.width << "x" << g.height;
  EXPECT_TRUE(ClickAndWaitForPage(id, 2, 0, 0, kScoreLineX, kScoreLineY, true))
      << "a click at 2x did not open the page";
  EXPECT_TRUE(ClickAndWaitForPage(id, 2, 0, 0, kBackX, kBackY, false))
      << "a click at 2x did not close the page";
  EXPECT_NE(v6test::ReadText(SettingsPath()).find("scale=2\nfullscreen=0\n"), std::string::npos)
      << v6test::ReadText(SettingsPath());

  // The whole 2000 x 1600 screen: the picture twice as large (1240 x 1300), centred.
  const int k = 2, ox = (2000 - 620 * k) / 2, oy = (1600 - 650 * k) / 2;
  ASSERT_TRUE(Key("F11"));
  ASSERT_TRUE(WaitForSize(id, 2000, 1600, &g)) << g.width << "x" << g.height;
  EXPECT_TRUE(ClickAndWaitForPage(id, k, ox, oy, kScoreLineX, kScoreLineY, true))
      << "a click in fullscreen did not open the page";
  EXPECT_TRUE(ClickAndWaitForPage(id, k, ox, oy, kBackX, kBackY, false))
      << "a click in fullscreen did not close the page";
  EXPECT_NE(v6test::ReadText(SettingsPath()).find("scale=2\nfullscreen=1\n"), std::string::npos)
      << v6test::ReadText(SettingsPath());

  // A run, paused at once: a picture that holds still, to be shot at each size. Each key
  // waits for the screen the one before opened: the cat panel's description box, then the
  // run's status column.
  ASSERT_TRUE(Key("Return"));
  ASSERT_TRUE(WaitForEnlargedArea(id, k, ox, oy, 130, 465, 360, 50, 0x004600, 0.9))
      << "the cat panel did not open";
  ASSERT_TRUE(Key("Return"));
  ASSERT_TRUE(WaitForEnlargedArea(id, k, ox, oy, 452, 4, 165, 289, 0x102914, 0.5))
      << "the run did not start";
  ASSERT_TRUE(Key("space"));
  const Picture full = CaptureSteady(id);
  ASSERT_TRUE(full.ok()) << "the fullscreen picture did not hold still";
  // Alt+Enter back to the window at 2x, then F10 round to 1x: the screen has no room for 3x.
  ASSERT_TRUE(Key("alt+Return"));
  ASSERT_TRUE(WaitForSize(id, 1240, 1300, &g)) << g.width << "x" << g.height;
  const Picture two = CaptureSteady(id);
  ASSERT_TRUE(Key("F10"));
  ASSERT_TRUE(WaitForSize(id, 620, 650, &g)) << g.width << "x" << g.height;
  const Picture one = CaptureSteady(id);
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_EQ(CompareEnlarged(two, 2, 0, 0, one), "");
  EXPECT_EQ(CompareEnlarged(full, k, ox, oy, one), "");
  // The shots show the run (the status column's frames), not a black window.
  long framed = 0;
  for (int y = 4; y < 293; ++y) framed += one.At(500, y) == 0x102914;
  EXPECT_GT(framed, 100) << "the run's status column is not in the picture";
  EXPECT_NE(v6test::ReadText(SettingsPath()).find("scale=1\nfullscreen=0\n"), std::string::npos)
      << v6test::ReadText(SettingsPath());
  ASSERT_TRUE(GameRunning()) << "the game ended";
}

TEST_F(ScaledWindow, TheWindowStartsAsTheSettingsFileSaysUnlessScaleIsGiven) {
  struct Case {
    const char* file;  // nullptr: no file
    std::vector<std::string> args;
    int width, height;
    const char* complaint;  // on standard error, or "" for none
  };
  const Case cases[] = {
      {nullptr, {}, 620, 650, ""},
      {"scale=2\n", {}, 1240, 1300, ""},
      {"scale=2\nfullscreen=1\n", {}, 2000, 1600, ""},
      {"scale=2\nfullscreen=1\n", {"--scale", "1"}, 620, 650, ""},
      {"scale=banana\n", {}, 620, 650, "scale must be 1 to 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "(no file)") + (c.args.empty() ? "" : " --scale"));
    fs::remove_all(work_ + "/config");
    if (c.file) {
      fs::create_directories(fs::path(SettingsPath()).parent_path());
      v6test::WriteText(SettingsPath(), c.file);
    }
    StartGame(MakeRoot(), c.args);
    const std::string id = WaitForWindow();
    ASSERT_FALSE(id.empty()) << "no window appeared";
    Geometry g;
    EXPECT_TRUE(WaitForSize(id, c.width, c.height, &g)) << g.width << "x" << g.height;
    ASSERT_EQ(kill(game_, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(WaitExit(game_, kWaitBound, &status)) << "the game did not close";
    game_ = -1;
    const std::string err = v6test::ReadText(work_ + "/game.log");
    if (*c.complaint) {
      EXPECT_NE(err.find(c.complaint), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.find("settings.txt"), std::string::npos) << err;
    }
    // The file changes only when a key changes the window.
    EXPECT_EQ(v6test::ReadText(SettingsPath()), c.file ? c.file : "");
  }
}

}  // namespace
