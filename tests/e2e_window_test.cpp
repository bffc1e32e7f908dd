// The real game in a real window under a private X server: the window appears at its size
// and shows a picture, takes a key, and closes in order on SIGTERM and SIGINT, writing the
// record file as it goes.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "platform/controls.h"
#include "platform/modal_box.h"
#include "platform/sdl_host.h"
#include "tests/child_process.h"
#include "tests/test_support.h"

// Last, so that Xlib's macros (None, Bool, Status, ...) reach none of the headers above.
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#define V6_TEST_XLIB 1
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every wait in this file is bounded by this, so a broken game fails instead of hanging.
constexpr auto kWaitBound = std::chrono::seconds(20);

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

using v6test::Spawn;
using v6test::Stop;
using v6test::WaitExit;

struct CommandResult {
  bool finished = false;  // false: killed at the bound
  int status = -1;
  std::string out;
  bool ok() const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs a helper program (xdotool, import, convert) to its end, within the wait bound.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env) {
  CommandResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  pid_t pid = Spawn(argv, env, fds[1], -1);
  close(fds[1]);
  const auto deadline = Clock::now() + kWaitBound;
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  result.finished = WaitExit(pid, std::max(left, std::chrono::milliseconds(0)), &result.status);
  if (!result.finished) Stop(pid);
  return result;
}

// Counts the pixels of a binary PPM (P6, 8 bits) that are not black; -1 if it is not one.
long NonBlackPixels(const std::string& ppm, long* total) {
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255) return -1;
  in.get();  // the one white-space byte before the samples
  const size_t offset = static_cast<size_t>(in.tellg());
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  if (ppm.size() < offset + bytes) return -1;
  long lit = 0;
  for (size_t i = offset; i < offset + bytes; i += 3) {
    if (ppm[i] != 0 || ppm[i + 1] != 0 || ppm[i + 2] != 0) ++lit;
  }
  *total = static_cast<long>(w) * h;
  return lit;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// A private X server on a free display for each test, and a work folder for its files.
class PrivateDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    work_ = v6test::TempDir("e2e_work");
    StartDisplay();
  }

  void TearDown() override {
    StopChildren();
    Stop(xvfb_);
    if (HasFailure() && !work_.empty()) {
      std::cerr << "--- X server output ---\n" << v6test::ReadText(work_ + "/xvfb.log");
    }
  }

  virtual void StopChildren() {}

  // The server reports the display it took through -displayfd.
  void StartDisplay() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int log = open((work_ + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // -noreset: by default the server starts over whenever its last client leaves, and a
    // window opened just then (the next session of a test) finds no display.
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset",
                   "-screen", "0", "2000x1600x24"},
                  {}, log, log, fds[1]);
    close(fds[1]);
    close(log);
    std::string number;
    const auto deadline = Clock::now() + kWaitBound;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) < 0) break;
      char c;
      if ((p.revents & POLLIN) && read(fds[0], &c, 1) == 1) {
        number += c;
      } else if (p.revents & (POLLHUP | POLLERR)) {
        break;
      }
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "the X server did not start";
    number.pop_back();
    display_ = ":" + number;
    env_ = {{"DISPLAY", display_}};
  }

  std::string work_, display_;
  std::map<std::string, std::string> env_;
  pid_t xvfb_ = -1;
};

class GameWindow : public PrivateDisplay, public ::testing::WithParamInterface<int> {
 protected:
  void StopChildren() override {
    Stop(game_);
    if (HasFailure() && !work_.empty()) {
      std::cerr << "--- game output ---\n" << v6test::ReadText(work_ + "/game.log");
    }
  }

  // A fresh program folder with the game's pictures and data, when the build has made them.
  // dat/ is always there: the game writes its records into it.
  std::string MakeRoot() {
    const std::string root = v6test::TempDir("e2e_root");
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
    // No sound card is needed, and none is touched.
    env["SDL_AUDIODRIVER"] = "dummy";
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

  pid_t game_ = -1;
};

TEST_P(GameWindow, OpensShowsTakesAKeyAndClosesInOrderOnSignal) {
  const int signal_number = GetParam();
  const std::string root = MakeRoot();
  StartGame(root);

  const std::string id = WaitForWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared" << (GameRunning() ? "" : " (the game ended)");
  const Geometry g = WindowGeometry(id);
  EXPECT_EQ(g.width, 620);
  EXPECT_EQ(g.height, 650);

  std::string why;
  EXPECT_TRUE(WaitForPicture(g, &why)) << "the window stays black: " << why;

  EXPECT_TRUE(RunCommand({"xdotool", "windowfocus", "--sync", id}, env_).ok());
  EXPECT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(GameRunning()) << "the game ended after a key";

  ASSERT_EQ(kill(game_, signal_number), 0);
  int status = 0;
  ASSERT_TRUE(WaitExit(game_, kWaitBound, &status)) << "the game did not close";
  game_ = -1;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::path(root) / "dat" / "my.dat"))
      << "the orderly close did not write the records";
  // On the silent stand-in driver the game says, once, that nothing is heard.
  const std::string said = v6test::ReadText(work_ + "/game.log");
  const std::string silent = "valkana6: no sound device was found: sounds and music are not heard";
  EXPECT_NE(said.find(silent), std::string::npos) << said;
  EXPECT_EQ(said.find(silent), said.rfind(silent)) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, GameWindow, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// A whole run in the window: the title, the first cat chosen with Enter, the run until the
// cat, left where it starts, is shot down, and X back to the title. The status column's
// frames fill its area with their dark green during a run and are hidden on the title.
class WholeRun : public GameWindow {
 protected:
  // The share of the status column's area (452, 4, 165 x 289) in the frames' colour, or -1.
  double StatusColumnShare(const Geometry& g) {
    const std::string shot = work_ + "/run.png", crop = work_ + "/column.ppm";
    fs::remove(shot), fs::remove(crop);
    const std::string area = "165x289+" + std::to_string(g.x + 452) + "+" + std::to_string(g.y + 4);
    if (!RunCommand({"import", "-window", "root", shot}, env_).ok()) return -1;
    if (!RunCommand({"convert", shot, "-crop", area, "+repage", "ppm:" + crop}, env_).ok()) {
      return -1;
    }
    const std::string ppm = v6test::ReadText(crop);
    std::istringstream in(ppm);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    const size_t offset = static_cast<size_t>(in.tellg());
    if (magic != "P6" || ppm.size() < offset + static_cast<size_t>(w) * h * 3) return -1;
    long framed = 0;
    for (size_t i = offset; i + 2 < ppm.size(); i += 3) {
      framed += ppm[i] == 16 && ppm[i + 1] == 41 && ppm[i + 2] == 20;
    }
    return static_cast<double>(framed) / (static_cast<double>(w) * h);
  }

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
};

TEST_F(WholeRun, ACatIsChosenFliesIsShotDownAndXReturnsToTheTitle) {
  if (!OnPath("import") || !OnPath("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string root = MakeRoot();
  StartGame(root);
  const std::string id = WaitForWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  const Geometry g = WindowGeometry(id);
  std::string why;
  ASSERT_TRUE(WaitForPicture(g, &why)) << why;
  double share = -1;
  ASSERT_TRUE(WaitForColumn(
      g, std::chrono::seconds(5), [](double s) { return s < 0.1; }, &share))
      << "the title shows the status column: " << share;

  ASSERT_TRUE(RunCommand({"xdotool", "windowfocus", "--sync", id}, env_).ok());
  ASSERT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());  // the cat panel
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());  // the first cat
  ASSERT_TRUE(WaitForColumn(
      g, kWaitBound, [](double s) { return s > 0.5; }, &share))
      << "the run did not start: " << share;

  // Left where it starts, the first cat is shot down within the first 240 frames of stage
  // 0 (about 20 seconds); X before that would raise its barrier, so it waits first.
  std::this_thread::sleep_for(std::chrono::seconds(30));
  // The run depends on the frame the keys landed in; give the cat time to be hit.
  const auto deadline = Clock::now() + std::chrono::seconds(150);
  bool title = false;
  while (!title && Clock::now() < deadline && GameRunning()) {
    ASSERT_TRUE(RunCommand({"xdotool", "key", "x"}, env_).ok());
    title = WaitForColumn(
        g, std::chrono::seconds(2), [](double s) { return s < 0.1; }, &share);
  }
  EXPECT_TRUE(title) << "X did not return to the title: " << share;
  ASSERT_TRUE(GameRunning()) << "the game ended";
}

// The picture at 1x, 2x and on the whole screen, clicks at each size, and the size the
// window starts with from the settings file. A window manager runs on the private display:
// without one no window can go fullscreen. It draws no frames, so that a window's
// geometry is that of its client area.
struct Shot {
  int w = 0, h = 0;
  std::string rgb;  // w * h * 3 bytes
  bool ok() const { return w > 0 && h > 0; }
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + 1])) << 8 |
           static_cast<uint8_t>(rgb[i + 2]);
  }
  bool operator==(const Shot&) const = default;
};

Shot ReadPpm(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  Shot s;
  int maxval = 0;
  in >> magic >> s.w >> s.h >> maxval;
  in.get();
  const size_t offset = static_cast<size_t>(in.tellg());
  const size_t bytes = static_cast<size_t>(s.w) * s.h * 3;
  if (magic != "P6" || maxval != 255 || s.w <= 0 || s.h <= 0 || ppm.size() < offset + bytes) {
    return {};
  }
  s.rgb = ppm.substr(offset, bytes);
  return s;
}

// Where `big` shows `small` enlarged `k` times with its corner at (ox, oy) and black all
// around: "" when every pixel agrees, else the first that does not and how many.
std::string CompareEnlarged(const Shot& big, int k, int ox, int oy, const Shot& small) {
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
    std::map<std::string, std::string> env = env_;
    env["XDG_CONFIG_HOME"] = env["XDG_CACHE_HOME"] = env["XDG_DATA_HOME"] = work_ + "/wm";
    const int log = open((work_ + "/wm.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    wm_ = Spawn({"openbox", "--config-file", rc}, env, log, log);
    close(log);
    // The manager is up once it answers for the desktops it keeps.
    const auto deadline = Clock::now() + kWaitBound;
    while (!RunCommand({"xdotool", "get_num_desktops"}, env_).ok()) {
      ASSERT_LT(Clock::now(), deadline) << "the window manager did not start";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  void StopChildren() override {
    GameWindow::StopChildren();
    Stop(wm_);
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
  Shot Capture(const std::string& id) {
    const std::string shot = work_ + "/scaled.ppm";
    fs::remove(shot);
    const std::vector<std::string> import = {"import", "-window", id, "-depth", "8", "ppm:" + shot};
    if (!RunCommand(import, env_).ok()) return {};
    return ReadPpm(v6test::ReadText(shot));
  }

  // The window's picture once it has stopped changing: two shots in a row alike.
  Shot CaptureSteady(const std::string& id) {
    Shot last = Capture(id);
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Shot next = Capture(id);
      if (next.ok() && next == last) return next;
      last = std::move(next);
    }
    return {};
  }

  // The share of the encyclopedia page's area (10, 10, 597 x 629 in the game's pixels) in
  // its background colour, in a shot of the picture enlarged k times from (ox, oy).
  double PageShare(const Shot& s, int k, int ox, int oy) {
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
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      const double share = PageShare(Capture(id), k, ox, oy);
      if (page_shows ? share > 0.7 : (share >= 0 && share < 0.3)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  bool Key(const std::string& key) { return RunCommand({"xdotool", "key", key}, env_).ok(); }

  pid_t wm_ = -1;
};

// The score line opens the encyclopedia page; its BACK button closes it.
constexpr int kScoreLineX = 196, kScoreLineY = 550, kBackX = 502, kBackY = 620;

TEST_F(ScaledWindow, TheSamePictureAtEverySizeAndClicksLandOnTheirControls) {
  const std::string root = MakeRoot();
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

  // A run, paused at once: a picture that holds still, to be shot at each size.
  ASSERT_TRUE(Key("Return"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Key("Return"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(Key("space"));
  const Shot full = CaptureSteady(id);
  ASSERT_TRUE(full.ok()) << "the fullscreen picture did not hold still";
  // Alt+Enter back to the window at 2x, then F10 round to 1x: the screen has no room for 3x.
  ASSERT_TRUE(Key("alt+Return"));
  ASSERT_TRUE(WaitForSize(id, 1240, 1300, &g)) << g.width << "x" << g.height;
  const Shot two = CaptureSteady(id);
  ASSERT_TRUE(Key("F10"));
  ASSERT_TRUE(WaitForSize(id, 620, 650, &g)) << g.width << "x" << g.height;
  const Shot one = CaptureSteady(id);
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

// Asks the game's window to close as a window manager would: WM_DELETE_WINDOW. False when
// Xlib is not there to send it.
bool SendWindowClose(const std::string& display, const std::string& window_id) {
#ifdef V6_TEST_XLIB
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
  if (!xlib) return false;
  auto open_display = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(xlib, "XOpenDisplay"));
  auto intern_atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(xlib, "XInternAtom"));
  auto send_event = reinterpret_cast<decltype(&XSendEvent)>(dlsym(xlib, "XSendEvent"));
  auto flush = reinterpret_cast<decltype(&XFlush)>(dlsym(xlib, "XFlush"));
  auto close_display = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(xlib, "XCloseDisplay"));
  if (!open_display || !intern_atom || !send_event || !flush || !close_display) return false;
  Display* link = open_display(display.c_str());
  if (!link) return false;
  const Window window = std::stoul(window_id);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = intern_atom(link, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(intern_atom(link, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  const bool sent = send_event(link, window, False, NoEventMask, &message) != 0;
  flush(link);
  close_display(link);
  return sent;
#else
  (void)display, (void)window_id;
  return false;
#endif
}

// Damaged music files (made from the game's end.mid, one of each kind that once froze the
// game) in every place a session plays music: the title, the cat panel and the first stage,
// each session meeting three kinds. The title goes on, the cat panel opens, the run starts
// and plays, and the game closes in order: by its window in even sessions, by SIGTERM in odd
// ones, so that every kind meets both.
class DamagedMusic : public WholeRun {};

TEST_P(DamagedMusic, TheGameGoesOnAndClosesInOrder) {
  const int session = GetParam();
  std::vector<fs::path> kinds;
  for (const auto& entry : fs::directory_iterator(v6test::FixturePath("audio/damaged"))) {
    kinds.push_back(entry.path());
  }
  std::sort(kinds.begin(), kinds.end());
  ASSERT_EQ(kinds.size(), 5u);
  const std::string root = MakeRoot();
  const char* const places[] = {"teon.mid", "cats.mid", "1.mid"};
  for (int i = 0; i < 3; ++i) {
    fs::copy_file(kinds[(session + i) % kinds.size()], fs::path(root) / "dat" / places[i],
                  fs::copy_options::overwrite_existing);
  }
  const bool by_window = session % 2 == 0;
#ifndef V6_TEST_XLIB
  if (by_window) GTEST_SKIP() << "no Xlib to ask the window to close";
#endif
  StartGame(root);
  const std::string id = WaitForWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  const Geometry g = WindowGeometry(id);
  std::string why;
  ASSERT_TRUE(WaitForPicture(g, &why)) << why;

  // The title's timer runs: its once-a-second retune writes the caption.
  std::string caption;
  const auto deadline = Clock::now() + kWaitBound;
  while (Clock::now() < deadline && GameRunning() && caption.rfind("Flm:", 0) != 0) {
    caption = RunCommand({"xdotool", "getwindowname", id}, env_).out;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(caption.rfind("Flm:", 0), 0u) << "the title's timer does not run: " << caption;

  ASSERT_TRUE(RunCommand({"xdotool", "windowfocus", "--sync", id}, env_).ok());
  ASSERT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());  // the cat panel
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());  // the first cat
  double share = -1;
  ASSERT_TRUE(WaitForColumn(
      g, kWaitBound, [](double s) { return s > 0.5; }, &share))
      << "the run did not start: " << share;
  ASSERT_TRUE(GameRunning()) << "the game ended";

  if (by_window) {
    ASSERT_TRUE(SendWindowClose(display_, id));
  } else {
    ASSERT_EQ(kill(game_, SIGTERM), 0);
  }
  int status = 0;
  ASSERT_TRUE(WaitExit(game_, kWaitBound, &status)) << "the game did not close";
  game_ = -1;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::path(root) / "dat" / "my.dat"))
      << "the orderly close did not write the records";
}

INSTANTIATE_TEST_SUITE_P(Sessions, DamagedMusic, ::testing::Range(0, 5));

// The window host itself, driven by a small scripted form in this process: keys and clicks
// come from xdotool, started from a tick, and each session ends with a signal to ourselves.
// Every session's window has a caption of its own, so that a search never meets the
// window of the session before, which the X server may not have destroyed yet.
std::string g_caption = "host test 0";
int g_sessions = 0;

class HostWindow : public PrivateDisplay {
 protected:
  void SetUp() override {
    PrivateDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void StopChildren() override {
    // xdotool is let finish what it sends: stopped between a key's press and its release,
    // it would leave the key held in the X server for the next session.
    for (pid_t& pid : helpers_) {
      int status = 0;
      if (pid > 0 && WaitExit(pid, std::chrono::seconds(3), &status)) pid = -1;
    }
    for (pid_t& pid : helpers_) Stop(pid);
    helpers_.clear();
    if (HasFailure() && !work_.empty()) {
      std::cerr << "--- xdotool output ---\n" << v6test::ReadText(work_ + "/xdotool.log");
    }
  }

  // Starts xdotool without waiting for it: after `pause` seconds it focuses this process's
  // window and runs `commands`.
  void Xdotool(const std::string& pause, const std::vector<std::string>& commands) {
    // The caption is search's pattern: without one it would take the next word for it.
    std::vector<std::string> argv = {"xdotool",     "sleep",
                                     pause,         "search",
                                     "--sync",      "--onlyvisible",
                                     "--pid",       std::to_string(getpid()),
                                     "--name",      "^" + g_caption + "$",
                                     "windowfocus", "--sync"};
    argv.insert(argv.end(), commands.begin(), commands.end());
    // The search can meet a window that is being destroyed, and xdotool then stops on
    // BadWindow before it sends anything: try again until one run gets through (bounded).
    std::string line = "xdotool";
    for (size_t i = 1; i < argv.size(); ++i) line += " '" + argv[i] + "'";
    argv = {"sh", "-c", "for i in $(seq 20); do " + line + " && exit 0; sleep 0.2; done; exit 1"};
    const int log = open((work_ + "/xdotool.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    helpers_.push_back(Spawn(argv, {}, log, log));
    close(log);
  }

  // The picture the X server holds for this session's window at the game's size, asked of
  // the server itself: what the host sent it, not what the host keeps. False without Xlib
  // or before the window shows.
  bool ReadWindowFromX(v6::Bitmap* out) {
#ifdef V6_TEST_XLIB
    if (x_window_.empty()) {
      const CommandResult r =
          RunCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(getpid()),
                      "--name", "^" + g_caption + "$"},
                     {});
      if (!r.ok()) return false;
      x_window_ = r.out.substr(0, r.out.find('\n'));
    }
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!xlib) return false;
    auto open_display = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(xlib, "XOpenDisplay"));
    auto get_image = reinterpret_cast<decltype(&XGetImage)>(dlsym(xlib, "XGetImage"));
    auto close_display = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(xlib, "XCloseDisplay"));
    if (!open_display || !get_image || !close_display) return false;
    Display* link = open_display(display_.c_str());
    if (!link) return false;
    XImage* image = get_image(link, std::stoul(x_window_), 0, 0, v6::kClientWidth,
                              v6::kClientHeight, AllPlanes, ZPixmap);
    if (image) {
      out->Resize(v6::kClientWidth, v6::kClientHeight);
      for (int y = 0; y < v6::kClientHeight; ++y) {
        for (int x = 0; x < v6::kClientWidth; ++x) {
          const unsigned long p = image->f.get_pixel(image, x, y);  // 0xRRGGBB at depth 24
          out->SetPixel(
              x, y,
              static_cast<v6::Colour>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)));
        }
      }
      image->f.destroy_image(image);
    }
    close_display(link);
    return image != nullptr;
#else
    (void)out;
    return false;
#endif
  }
  std::string x_window_;  // this session's window, once found

  // A new X server for the next session, so that nothing an earlier session left in the
  // server (focus, a key still held) can reach it.
  void FreshDisplay() {
    StopChildren();
    Stop(xvfb_);
    StartDisplay();
    setenv("DISPLAY", display_.c_str(), 1);
  }

  std::vector<pid_t> helpers_;
};

// Records what the host delivers; `script` runs at each tick with the tick's number.
struct ScriptedForm final : v6::WindowClient {
  v6::SdlHost* host = nullptr;
  std::function<void(int)> script;
  int ticks = 0;
  std::vector<int> key_downs;
  std::vector<int> key_ups;
  std::vector<std::string> events;  // mouse presses and the close steps, in order
  bool ran_out = false;             // the session was ended by the bound, not by the test

  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  void OnTimer() override {
    ++ticks;
    // A bound on every session: whatever goes wrong, it ends (generous, for slow machines).
    if (!ran_out && std::chrono::steady_clock::now() - started > std::chrono::seconds(30)) {
      ran_out = true;
      raise(SIGTERM);
    }
    if (script) script(ticks);
  }
  void OnKeyDown(int vk) override { key_downs.push_back(vk); }
  void OnKeyUp(int vk) override { key_ups.push_back(vk); }
  void OnMouseDown(int x, int y, v6::MouseButton b) override {
    events.push_back("down " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(static_cast<int>(b)));
  }
  void OnMouseUp(int, int, v6::MouseButton) override { events.push_back("up"); }
  void OnMouseMove(int, int) override {}
  void OnClose() override { events.push_back("close"); }
  void OnDestroy() override { events.push_back("destroy"); }
  void Paint(v6::Canvas& c) override { c.bitmap().Fill(v6::Rgb(0, 0, 0x80)); }
};

struct Session {
  std::unique_ptr<v6::SdlHost> host;
  ScriptedForm form;
};

std::unique_ptr<Session> OpenSession(int scale) {
  auto s = std::make_unique<Session>();
  v6::SdlHostOptions options;
  options.scale = scale;
  g_caption = "host test " + std::to_string(++g_sessions);
  options.caption = g_caption;
  options.timer_interval = 20;
  s->host = std::make_unique<v6::SdlHost>(options);
  std::string error;
  if (!s->host->Open(&error)) {
    ADD_FAILURE() << "the window did not open: " << error;
    return nullptr;
  }
  s->form.host = s->host.get();
  s->host->SetClient(&s->form);
  return s;
}

v6::ModalBox TestBox(v6::ModalBox::Kind kind) {
  v6::ModalBox box;
  box.kind = kind;
  box.caption = "確認";
  box.text = "一行目\r二行目";
  return box;
}

// xdotool commands that click the middle of one of the test box's buttons.
std::vector<std::string> ClickOn(v6::ModalBox::Kind kind, int button) {
  const v6::ModalBox box = TestBox(kind);
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < v6::kClientHeight; ++y) {
    for (int x = 0; x < v6::kClientWidth; ++x) {
      if (v6::ModalButtonAt(box, x, y) == button) sx += x, sy += y, ++n;
    }
  }
  if (n == 0) return {"mousemove", "--window", "%1", "0", "0"};  // no such button: no answer
  return {"mousemove", "--window", "%1", std::to_string(sx / n), std::to_string(sy / n),
          "click",     "1"};
}

TEST_F(HostWindow, BoxesAreAnsweredByTheirKeysAndButtonsWhileTheTimerGoesOn) {
  using Kind = v6::ModalBox::Kind;
  using Reply = v6::ModalReply;
  struct Case {
    Kind kind;
    std::vector<std::string> keys;
    Reply reply;
  };
  const Case cases[] = {
      {Kind::YesNo, {"y"}, Reply::Yes},
      {Kind::YesNo, {"n"}, Reply::No},
      {Kind::YesNo, {"Escape"}, Reply::No},
      {Kind::YesNo, {"Return"}, Reply::Yes},
      {Kind::YesNo, {"Right", "Return"}, Reply::No},
      {Kind::Ok, {"Escape"}, Reply::Ok},
      {Kind::Ok, {"KP_Enter"}, Reply::Ok},
      {Kind::YesNo, ClickOn(Kind::YesNo, 1), Reply::Yes},
      {Kind::YesNo, ClickOn(Kind::YesNo, 2), Reply::No},
      {Kind::Ok, ClickOn(Kind::Ok, 1), Reply::Ok},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& k : c.keys) trace += k + " ";
    SCOPED_TRACE(trace);
    FreshDisplay();
    auto s = OpenSession(1);
    ASSERT_TRUE(s);
    const v6::ModalBox box = TestBox(c.kind);
    std::optional<Reply> reply;
    int ticks_in_box = 0;
    s->form.script = [&](int tick) {
      if (tick != 3) return;
      std::vector<std::string> commands = c.keys;
      if (commands[0] != "mousemove") commands.insert(commands.begin(), {"key", "--delay", "100"});
      Xdotool("0.3", commands);
      reply = s->host->ShowModal(box);
      ticks_in_box = s->form.ticks - tick;
      raise(SIGTERM);
    };
    EXPECT_EQ(s->host->Run(), 0);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, c.reply);
    EXPECT_FALSE(s->form.ran_out) << "the box was not answered";
    EXPECT_GT(ticks_in_box, 0) << "the timer stopped while the box was open";
    EXPECT_TRUE(s->form.key_downs.empty()) << "a key meant for the box reached the form";
    EXPECT_EQ(s->form.events, (std::vector<std::string>{"close", "destroy"}));
    StopChildren();
  }
}

// A form made of real controls, painted through the control tree as the game's form is.
struct TreeForm final : v6::WindowClient {
  v6::ControlTree tree;
  std::function<void(int)> script;
  int ticks = 0;
  void OnTimer() override {
    ++ticks;
    if (script) script(ticks);
  }
  void OnKeyDown(int) override {}
  void OnKeyUp(int) override {}
  void OnMouseDown(int, int, v6::MouseButton) override {}
  void OnMouseUp(int, int, v6::MouseButton) override {}
  void OnMouseMove(int, int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void Paint(v6::Canvas& c) override { tree.Paint(c); }
  void PaintChanges(v6::Canvas& c, std::vector<v6::Rect>& changed) override {
    tree.PaintChanges(c, &changed);
  }
  void Invalidate() override { tree.Invalidate(); }
};

// The window copies only what the controls repainted and shows a frame only when something
// changed; after every change of a sequence (panels hidden and shown, texts, pictures drawn
// on, controls moved, a box opened and closed over them) it must show what painting the
// whole client area gives.
TEST_F(HostWindow, ShowsAfterEveryChangeWhatAFullRepaintGives) {
  v6::SdlHostOptions options;
  g_caption = "host test " + std::to_string(++g_sessions);
  options.caption = g_caption;
  options.timer_interval = 20;
  v6::SdlHost host(options);
  std::string error;
  ASSERT_TRUE(host.Open(&error)) << error;
  TreeForm form;
  v6::ControlTree& t = form.tree;
  t.root().colour = 0x000010;
  v6::Label& text = t.Add<v6::Label>(t.root(), "text");
  text.SetBounds(310, 10, 140, 40);
  text.colour = 0x142910;
  text.text = "HP:3";
  v6::ImageControl& field = t.Add<v6::ImageControl>(t.root(), "field");
  field.SetBounds(0, 0, 300, 400);
  field.canvas.SetSize(300, 400);
  v6::Gauge& gauge = t.Add<v6::Gauge>(t.root(), "gauge");
  gauge.SetBounds(310, 60, 100, 8);
  gauge.fore = 0x00C600;
  v6::Panel& cover = t.Add<v6::Panel>(t.root(), "cover");
  cover.SetBounds(0, 0, 620, 650);
  cover.colour = 0x402000;
  v6::ModalBox box = TestBox(v6::ModalBox::Kind::Ok);
  bool in_box = false;
  const std::vector<std::function<void()>> changes = {
      [&] { cover.visible = false; },
      [&] { text.text = "HP:2\rMP:1"; },
      [&] {
        field.canvas.FillRect({10, 10, 30, 300}, 0x00FF00);
      },
      [&] { gauge.SetProgress(40); },
      [] {},  // nothing changed: nothing is shown anew
      [&] { text.SetPos(320, 500); },
      [&] { field.canvas.bitmap().SetPixel(299, 399, 0x0000FF); },
      [&] {  // a box over everything, answered with Enter from xdotool
        Xdotool("0.2", {"key", "Return"});
        in_box = true;
        host.ShowModal(box);
        in_box = false;
      },
      [&] { cover.visible = true; },
  };
  size_t next = 0;
  int compared = 0;
  int read_from_x = 0;
  form.script = [&](int) {
    if (in_box) return;  // ticks go on under the open box
    // What the last tick's paint showed must be the whole picture of the state now.
    v6::Bitmap shown;
    if (!host.ReadShownFrame(&shown)) return;
    v6::Canvas full(v6::kClientWidth, v6::kClientHeight);
    t.Paint(full);
    EXPECT_TRUE(shown == full.bitmap()) << "after change " << next;
    // Only the changed places are sent to the display: it must hold the same picture.
    v6::Bitmap on_display;
    if (ReadWindowFromX(&on_display)) {
      EXPECT_TRUE(on_display == full.bitmap()) << "on the display after change " << next;
      ++read_from_x;
    }
    ++compared;
    if (next == changes.size()) {
      raise(SIGTERM);
      return;
    }
    changes[next++]();
  };
  host.SetClient(&form);
  EXPECT_EQ(host.Run(), 0);
  EXPECT_GE(compared, 8) << "the frames shown were read back";
#ifdef V6_TEST_XLIB
  EXPECT_GE(read_from_x, 8) << "the frames shown were read back from the display";
#endif
}

TEST_F(HostWindow, CloseRequestAnswersTheOpenBoxThenClosesTheWindow) {
  struct Case {
    bool before_run;  // the box opens while the form is being created
    int signal_number;
    v6::ModalBox::Kind kind;
    v6::ModalReply reply;
  };
  const Case cases[] = {
      {false, SIGTERM, v6::ModalBox::Kind::YesNo, v6::ModalReply::No},
      {true, SIGINT, v6::ModalBox::Kind::Ok, v6::ModalReply::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before_run ? "before Run" : "from a tick");
    auto s = OpenSession(1);
    ASSERT_TRUE(s);
    v6::ModalBox box;
    box.kind = c.kind;
    box.caption = "valkana6";
    box.text = "message";
    int opened_at = -1;
    std::optional<v6::ModalReply> reply;
    auto show = [&] {
      opened_at = s->form.ticks;
      reply = s->host->ShowModal(box);
      s->form.events.push_back("answered");
    };
    s->form.script = [&](int tick) {
      if (opened_at >= 0 && tick == opened_at + 3) raise(c.signal_number);
      if (!c.before_run && tick == 2) show();
    };
    if (c.before_run) show();
    EXPECT_EQ(s->host->Run(), 0);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, c.reply);
    EXPECT_EQ(s->form.events, (std::vector<std::string>{"answered", "close", "destroy"}));
  }
}

#ifdef V6_TEST_XLIB
// Xlib as SDL has it loaded, for a link of the test's own to the X server.
struct XlibCalls {
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCreateSimpleWindow) create_simple_window = nullptr;
  decltype(&XDestroyWindow) destroy_window = nullptr;
  decltype(&XMapWindow) map_window = nullptr;
  decltype(&XSendEvent) send_event = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;

  bool ok() const {
    return open_display && create_simple_window && destroy_window && map_window && send_event &&
           flush && close_display;
  }
};

XlibCalls LoadXlib() {
  XlibCalls x;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
  if (!xlib) return x;
  auto get = [xlib](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(xlib, name));
  };
  get(x.open_display, "XOpenDisplay");
  get(x.create_simple_window, "XCreateSimpleWindow");
  get(x.destroy_window, "XDestroyWindow");
  get(x.map_window, "XMapWindow");
  get(x.send_event, "XSendEvent");
  get(x.flush, "XFlush");
  get(x.close_display, "XCloseDisplay");
  return x;
}

// Death tests fork: their suite goes first, before any other test has left threads behind.
using HostWindowDeathTest = HostWindow;

// SDL ends its wait for events with a message to the window over a second link to the X
// server. When the window has just closed, the server may answer that message with
// BadWindow, which SDL reads as it shuts down: that must not end the program, and any other
// error still must. Each case runs in a child process and asks the same of the server on a
// link of its own, for a window that is gone, and reads the answer after SDL has shut down.
TEST_F(HostWindowDeathTest, OnlyAMessageToAWindowThatHasGoneIsForgiven) {
  struct Case {
    const char* request;
    bool message;  // a message to the window; otherwise a request to show it
    int exit_code;
    const char* output;  // what the child's standard error must show
  };
  const Case cases[] = {
      {"a message", true, 0, ""},
      {"a request to show it", false, 1, "BadWindow.*X_MapWindow"},
  };
  const XlibCalls x = LoadXlib();
  ASSERT_TRUE(x.ok()) << "Xlib is not there to be asked";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EXIT(
        {
          // SDL's software renderer: the child starts no GL of its own.
          setenv("SDL_RENDER_DRIVER", "software", 1);
          auto s = OpenSession(1);
          Display* link = x.open_display(display_.c_str());
          if (!s || !link) std::_Exit(2);
          const Window gone =
              x.create_simple_window(link, DefaultRootWindow(link), 0, 0, 1, 1, 0, 0, 0);
          x.destroy_window(link, gone);
          if (c.message) {
            XEvent message{};
            message.xclient.type = ClientMessage;
            message.xclient.window = gone;
            message.xclient.format = 8;
            x.send_event(link, gone, False, NoEventMask, &message);
          } else {
            x.map_window(link, gone);
          }
          x.flush(link);
          s.reset();              // SDL's video shuts down, as when the game ends,
          x.close_display(link);  // and the server's answer is read here
          // Not exit(), which would clear the work folders that the parent still keeps (as
          // Xlib's default handler does when it ends the child over an error).
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(c.exit_code), c.output);
  }
}
#endif  // V6_TEST_XLIB

TEST_F(HostWindow, KeysAndMouseReachTheFormInGameTermsAtScale2) {
  auto s = OpenSession(2);
  ASSERT_TRUE(s);
  const std::vector<int> want_keys = {'Z', 37, 13, 13, 27, 32, '5', 'C'};
  s->form.script = [&](int tick) {
    if (tick == 2) {
      Xdotool("0.2", {"key", "--delay", "50", "z", "Left", "Return", "KP_Enter", "Escape", "space",
                      "5", "F1", "c", "mousemove", "--window", "%1", "201", "101", "click", "3"});
    }
    if (s->form.key_downs.size() >= want_keys.size() && s->form.events.size() >= 2) {
      raise(SIGTERM);
    }
  };
  EXPECT_EQ(s->host->Run(), 0);
  EXPECT_EQ(s->form.key_downs, want_keys);
  EXPECT_EQ(s->form.events, (std::vector<std::string>{"down 100 50 1", "up", "close", "destroy"}));
}

// The window's own keys change the window and reach neither the form nor, as a release,
// its key-up handler: Enter with Alt down would otherwise open the cat panel.
TEST_F(HostWindow, TheWindowsOwnKeysNeverReachTheForm) {
  auto s = OpenSession(1);
  ASSERT_TRUE(s);
  s->form.script = [&](int tick) {
    if (tick == 2) {
      Xdotool("0.2", {"key", "--delay", "80", "alt+Return", "alt+KP_Enter", "alt+Return", "F10",
                      "F10", "F11", "F11", "alt+KP_Enter", "z"});
    }
    if (!s->form.key_ups.empty()) raise(SIGTERM);
  };
  EXPECT_EQ(s->host->Run(), 0);
  EXPECT_FALSE(s->form.ran_out) << "the last key never arrived";
  EXPECT_EQ(s->form.key_downs, std::vector<int>{'Z'});
  EXPECT_EQ(s->form.key_ups, std::vector<int>{'Z'});
}

// SDL's virtual pad with every button and axis of a game controller, which SDL reports
// like a real pad.
SDL_VirtualJoystickDesc VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  return desc;
}

// An open box takes the pad as it takes the keys: the D-pad moves the focus, Start answers
// with the focused button, and nothing reaches the form.
TEST_F(HostWindow, APadAnswersAnOpenBox) {
  auto s = OpenSession(1);
  ASSERT_TRUE(s);
  const SDL_VirtualJoystickDesc desc = VirtualPad();
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  SDL_Joystick* pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
  ASSERT_TRUE(pad) << "no virtual pad: " << SDL_GetError();
  const v6::ModalBox box = TestBox(v6::ModalBox::Kind::YesNo);
  std::optional<v6::ModalReply> reply;
  // One press or release every few ticks, counted from the box's opening.
  const std::vector<std::pair<int, bool>> presses = {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true},
                                                     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false},
                                                     {SDL_CONTROLLER_BUTTON_START, true},
                                                     {SDL_CONTROLLER_BUTTON_START, false}};
  int opened = -1;
  s->form.script = [&](int tick) {
    if (tick == 3) {
      opened = tick;
      reply = s->host->ShowModal(box);
      raise(SIGTERM);
      return;
    }
    const int step = opened < 0 ? -1 : (tick - opened) / 3 - 1;
    if (step >= 0 && step < static_cast<int>(presses.size()) && (tick - opened) % 3 == 0) {
      SDL_JoystickSetVirtualButton(pad, presses[step].first,
                                   presses[step].second ? SDL_PRESSED : SDL_RELEASED);
    }
  };
  EXPECT_EQ(s->host->Run(), 0);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, v6::ModalReply::No) << "the focus did not move to No, or Start did not answer";
  EXPECT_FALSE(s->form.ran_out) << "the box was not answered";
  EXPECT_TRUE(s->form.key_downs.empty()) << "the pad's keys reached the form under the box";
}

// A pad plugged in while the window is open plays at once, and pulled out with its buttons
// held lets go of them. The pad is SDL's virtual one, which SDL reports like a real one.
TEST_F(HostWindow, APadPluggedInWhileTheWindowIsOpenPlaysAndLetsGoWhenPulledOut) {
  auto s = OpenSession(1);
  ASSERT_TRUE(s);
  const SDL_VirtualJoystickDesc desc = VirtualPad();
  int device = -1;
  SDL_Joystick* pad = nullptr;
  bool plugged = false, unplugged = false;
  s->form.script = [&](int tick) {
    if (tick == 2) {
      device = SDL_JoystickAttachVirtualEx(&desc);
      pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
      plugged = pad != nullptr;
      if (!plugged) raise(SIGTERM);
    }
    if (tick == 5) {
      SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    }
    // Pulled out once both keys are down, however long that took.
    if (tick > 5 && !unplugged && s->form.key_downs.size() >= 2) {
      SDL_JoystickClose(pad);
      SDL_JoystickDetachVirtual(device);
      unplugged = true;
    }
    if (unplugged && s->form.key_ups.size() >= 2) raise(SIGTERM);
  };
  EXPECT_EQ(s->host->Run(), 0);
  ASSERT_TRUE(plugged) << "no virtual pad: " << SDL_GetError();
  EXPECT_FALSE(s->form.ran_out) << "the pad's keys did not all arrive";
  // A is X and the stick pushed left is Left; a held key may repeat before the pad goes.
  std::vector<int> downs = s->form.key_downs, ups = s->form.key_ups;
  std::sort(ups.begin(), ups.end());
  EXPECT_EQ(ups, (std::vector<int>{v6::vk::Left, v6::vk::X}));
  ASSERT_GE(downs.size(), 2u);
  for (int vk : downs) EXPECT_TRUE(vk == v6::vk::Left || vk == v6::vk::X) << vk;
  EXPECT_NE(std::find(downs.begin(), downs.end(), v6::vk::Left), downs.end());
  EXPECT_NE(std::find(downs.begin(), downs.end(), v6::vk::X), downs.end());
}

}  // namespace
