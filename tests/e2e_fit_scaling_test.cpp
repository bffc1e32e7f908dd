// Fit scaling on the most common screen, 1920 x 1080, under a window manager that frames
// its windows: fullscreen fills the screen's height with the picture, --scale 2 is taken
// down so that the window stays on the screen, F10 offers a size between 1x and 2x, and
// clicks land on their controls at those sizes.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/child_process.h"
#include "tests/game_window.h"

namespace {

namespace fs = std::filesystem;
using v6test::Clock;
using v6test::Geometry;
using v6test::kWaitBound;
using v6test::RunCommand;

class FitScaling : public v6test::GameWindow {
 protected:
  void SetUp() override {
    screen_ = "1920x1080x24";
    GameWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"openbox", "import", "xprop"}) {
      if (!v6test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    StartWindowManager({});
  }

  void Start(const std::string& settings, const std::vector<std::string>& args) {
    fs::create_directories(work_ + "/config/valkana6");
    v6test::WriteText(work_ + "/config/valkana6/settings.txt", settings);
    StartGame(MakeRoot(), args);
    id_ = WaitForWindow();
    ASSERT_FALSE(id_.empty()) << "no window appeared";
  }

  // The window's size once it holds still (the manager places and sizes it a little after
  // it shows), within the bound.
  Geometry SteadyGeometry() {
    Geometry last = WindowGeometry(id_);
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const Geometry g = WindowGeometry(id_);
      if (g.width == last.width && g.height == last.height && g.x == last.x && g.y == last.y &&
          g.width > 0) {
        return g;
      }
      last = g;
    }
    return last;
  }

  // The rows of the window's picture, in its column x, that show the encyclopedia page's
  // colour: the first and one past the last, or {-1, -1}.
  std::pair<int, int> PageRows(int x, int height) {
    const std::string shot = work_ + "/fit.ppm";
    fs::remove(shot);
    if (!RunCommand({"import", "-window", id_, "-depth", "8", "ppm:" + shot}, env_).ok()) {
      return {-1, -1};
    }
    const v6test::Picture p = v6test::ReadPpm(v6test::ReadText(shot));
    if (!p.ok() || p.h != height || x >= p.w) return {-1, -1};
    int first = -1, end = -1;
    for (int y = 0; y < p.h; ++y) {
      if (p.At(x, y) == 0x002000) {
        if (first < 0) first = y;
        end = y + 1;
      }
    }
    return {first, end};
  }

  // Clicks the score line (at the game's 196, 550) in a picture `ph` pixels high whose
  // corner is at (ox, oy), and waits for the encyclopedia page (10..639 of the game's 650
  // rows) to show: its rows in the window, or {-1, -1} at the bound.
  std::pair<int, int> OpenPage(int ox, int oy, int pw, int ph) {
    const int x = ox + 196 * pw / 620, y = oy + 550 * ph / 650;
    if (!RunCommand({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y),
                     "click", "1"},
                    env_)
             .ok()) {
      return {-1, -1};
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      const auto rows = PageRows(ox + 300 * pw / 620, oy * 2 + ph);
      if (rows.first >= 0 && rows.second - rows.first > ph / 2) return rows;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {-1, -1};
  }

  // Where the window's picture lies on the screen, as the X server says (xdotool's answer
  // counts the manager's frame in).
  Geometry OnScreen() {
    const std::string out = RunCommand({"xwininfo", "-id", id_}, env_).out;
    Geometry g;
    auto value = [&](const char* label) {
      const size_t at = out.find(label);
      return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(label));
    };
    g.x = value("Absolute upper-left X:"), g.y = value("Absolute upper-left Y:");
    g.width = value("Width:"), g.height = value("Height:");
    return g;
  }

  // The frame the manager keeps around the window: left, right, top, bottom.
  std::vector<int> FrameExtents() {
    const std::string out = RunCommand({"xprop", "-id", id_, "_NET_FRAME_EXTENTS"}, env_).out;
    std::vector<int> e;
    const size_t eq = out.find('=');
    if (eq == std::string::npos) return e;
    std::istringstream in(out.substr(eq + 1));
    for (std::string n; std::getline(in, n, ',');) e.push_back(std::atoi(n.c_str()));
    return e;
  }

  void Close() {
    ASSERT_EQ(kill(game_, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(v6test::WaitExit(game_, kWaitBound, &status)) << "the game did not close";
    game_ = -1;
  }

  std::string id_;
};

TEST_F(FitScaling, FullscreenFillsTheScreensHeightAndClicksLand) {
  if (!fs::exists(std::string(V6_BUILD_DIR) + "/cg/my.bmp")) GTEST_SKIP() << "no pictures";
  Start("fullscreen=1\n", {});
  const Geometry g = SteadyGeometry();
  ASSERT_EQ(g.width, 1920);
  ASSERT_EQ(g.height, 1080);
  // The picture fills the height: 1080 / 650 times larger, centred across.
  const int pw = 620 * 1080 / 650, ox = (1920 - pw) / 2;
  const auto rows = OpenPage(ox, 0, pw, 1080);
  ASSERT_GE(rows.first, 0) << "a click on the score line did not open the page";
  // The page spans the game's rows 10 to 639: the picture's own height follows from it.
  const double picture = (rows.second - rows.first) * 650.0 / 629.0;
  EXPECT_NEAR(picture, 1080, 2) << rows.first << ".." << rows.second;
  EXPECT_NEAR(rows.first, 10 * 1080.0 / 650, 2);
  Close();
}

TEST_F(FitScaling, Scale2IsTakenDownToStayOnTheScreenAndF10OffersASizeBetween) {
  if (!fs::exists(std::string(V6_BUILD_DIR) + "/cg/my.bmp")) GTEST_SKIP() << "no pictures";
  Start("", {"--scale", "2"});
  SteadyGeometry();
  Geometry g = OnScreen();
  std::vector<int> frame = FrameExtents();
  ASSERT_EQ(frame.size(), 4u) << "no frame extents";
  SCOPED_TRACE(std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) +
               "x" + std::to_string(g.height));
  EXPECT_GT(g.height, 650);
  EXPECT_LT(g.height, 1300);
  EXPECT_GE(g.x - frame[0], 0);
  EXPECT_GE(g.y - frame[2], 0);
  EXPECT_LE(g.x + g.width + frame[1], 1920);
  EXPECT_LE(g.y + g.height + frame[3], 1080);
  const std::string err = v6test::ReadText(work_ + "/game.log");
  EXPECT_NE(err.find("no room for the window 2 times larger"), std::string::npos) << err;
  Close();

  // From 1x, F10 steps to a size between 1x and 2x (and clicks land on it), then back to 1x.
  Start("", {});
  g = SteadyGeometry();
  ASSERT_EQ(g.height, 650);
  ASSERT_TRUE(RunCommand({"xdotool", "windowfocus", "--sync", id_, "key", "F10"}, env_).ok());
  g = SteadyGeometry();
  EXPECT_GT(g.height, 650);
  EXPECT_LT(g.height, 1300);
  const auto rows = OpenPage(0, 0, g.width, g.height);
  EXPECT_GE(rows.first, 0) << "a click at " << g.height << " rows did not open the page";
  EXPECT_NE(v6test::ReadText(work_ + "/config/valkana6/settings.txt").find("scale=largest\n"),
            std::string::npos);
  ASSERT_TRUE(RunCommand({"xdotool", "key", "F10"}, env_).ok());
  g = SteadyGeometry();
  EXPECT_EQ(g.height, 650);
  Close();
}

}  // namespace
