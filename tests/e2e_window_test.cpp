// The real game in a real window under a private X server: the window appears at its size
// and shows a picture, takes a key, and closes in order on SIGTERM and SIGINT, writing the
// record file as it goes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Starts a program with extra environment variables; its output goes to `out_fd` (standard
// output) and `err_fd` (standard error), -1 meaning /dev/null. `keep_fd` stays open in it.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int out_fd, int err_fd, int keep_fd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // In the child: only async-signal-safe work until exec. Its own process group, so that
  // stopping it stops whatever it started too.
  setpgid(0, 0);
  // It ends with this program too, however that ends: an X server left behind would keep
  // its display for ever.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keep_fd) close(fd);
  }
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits for a child to end, up to `bound`; true with its status when it did.
bool WaitExit(pid_t pid, std::chrono::milliseconds bound, int* status) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    const pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Ends a child that is still running: SIGTERM, then SIGKILL if it does not go.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  int status = 0;
  kill(-pid, SIGTERM);
  if (!WaitExit(pid, std::chrono::seconds(5), &status)) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  kill(-pid, SIGKILL);  // anything of its group still left
  pid = -1;
}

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
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                   "2000x1600x24"},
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

  void StartGame(const std::string& root) {
    std::map<std::string, std::string> env = env_;
    // No sound card is needed, and none is touched.
    env["SDL_AUDIODRIVER"] = "dummy";
    // Under the sanitizers, leaks that the system's libraries keep are not the game's.
    const std::string supp = std::string(V6_TEST_FIXTURES) + "/../../scripts/lsan.supp";
    if (!std::getenv("LSAN_OPTIONS")) env["LSAN_OPTIONS"] = "suppressions=" + supp;
    const int log = open((work_ + "/game.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    game_ = Spawn({V6_GAME_EXE, "--root", root, "--seed", "1"}, env, log, log);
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
  void OnKeyUp(int) override {}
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
      [&] { field.canvas.FillRect({10, 10, 30, 300}, 0x00FF00); },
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
  form.script = [&](int) {
    if (in_box) return;  // ticks go on under the open box
    // What the last tick's paint showed must be the whole picture of the state now.
    v6::Bitmap shown;
    if (!host.ReadShownFrame(&shown)) return;
    v6::Canvas full(v6::kClientWidth, v6::kClientHeight);
    t.Paint(full);
    EXPECT_TRUE(shown == full.bitmap()) << "after change " << next;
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

}  // namespace
