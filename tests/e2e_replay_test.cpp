// A session in a real window under a private X server is recorded, then verified headless
// and played back in a window of its own: the window host's clock, keys and close reach
// the replay as the game saw them.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/replay_file.h"
#include "gtest/gtest.h"
#include "platform/bitmap.h"
#include "platform/window.h"
#include "tests/child_process.h"
#include "tests/test_support.h"
#include "tests/x_client.h"
#include "tests/x_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every wait is bounded, so a broken game fails instead of hanging.
constexpr auto kWaitBound = std::chrono::seconds(30);

using v6test::OnPath;
using v6test::Spawn;
using v6test::Stop;
using v6test::WaitExit;

// A program run to its end within the bound; its exit status, or -1 (`how` then says why).
int RunToEnd(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::string& out_file, std::string* how = nullptr) {
  return v6test::RunToEnd(argv, env, out_file, kWaitBound, how);
}

class RecordedWindow : public v6test::PrivateDisplay {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(V6_BUILD_DIR) + "/cg/my.bmp")) {
      GTEST_SKIP() << "the build has no generated pictures";
    }
    screen_ = "1280x1024x24";
    PrivateDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    env_["SDL_AUDIODRIVER"] = "dummy";
    const std::string supp = std::string(V6_TEST_FIXTURES) + "/../../scripts/lsan.supp";
    if (!std::getenv("LSAN_OPTIONS")) env_["LSAN_OPTIONS"] = "suppressions=" + supp;
  }

  void StopChildren() override { Stop(game_); }

  bool Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd(argv, env_, work_ + "/xdotool.out") == 0;
  }

  // The game's window once it is mapped: its id, or "" at the bound.
  std::string WaitForWindow() {
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(game_, &status, WNOHANG) == game_) {
        game_ = -1;
        return "";
      }
      if (RunToEnd({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(game_)}, env_,
                   work_ + "/search.out") == 0) {
        std::istringstream ids(v6test::ReadText(work_ + "/search.out"));
        std::string id;
        if (ids >> id) return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }

  // Polls the window's picture, as the X server holds it, until at least `share` of the
  // area's pixels are `colour` (or, not `shown`, fewer), within the bound: what the game
  // shows, not what it was sent.
  bool WaitForColour(const std::string& id, v6::Rect area, v6::Colour colour, double share,
                     bool shown = true) {
    const auto deadline = Clock::now() + kWaitBound;
    while (Clock::now() < deadline) {
      v6test::XLink link(display_);
      v6::Bitmap picture;
      if (link.ok() &&
          link.ReadImage(std::stoul(id), v6::kClientWidth, v6::kClientHeight, &picture)) {
        long found = 0;
        for (int y = area.top; y < area.bottom; ++y) {
          for (int x = area.left; x < area.right; ++x) found += picture.Pixel(x, y) == colour;
        }
        const long all = long(area.right - area.left) * (area.bottom - area.top);
        if ((found >= share * double(all)) == shown) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // A fresh program folder with the game's pictures and an empty dat/.
  static std::string RootWithPictures(const std::string& name) {
    const std::string root = v6test::TempDir(name);
    fs::copy(fs::path(V6_BUILD_DIR) / "cg", fs::path(root) / "cg", fs::copy_options::recursive);
    fs::create_directories(fs::path(root) / "dat");
    return root;
  }

  // Plays `script` headless in `root` from `seed`, its session kept as the folder's
  // replays/last.v6r: the game's exit status, its output in record.out of the work folder.
  int RecordHeadless(const std::string& root, const std::string& seed, const std::string& script) {
    v6test::WriteText(work_ + "/record.txt", script);
    return RunToEnd(
        {V6_GAME_EXE, "--root", root, "--seed", seed, "--headless", work_ + "/record.txt"}, {},
        work_ + "/record.out");
  }

  // Starts the game with `argv` (its output in `out_name` of the work folder) and focuses
  // its window once it is mapped: the window's id, or "" at the bound.
  std::string StartFocused(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env,
                           const std::string& out_name) {
    const int out = open((work_ + "/" + out_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    game_ = Spawn(argv, env, out, out);
    close(out);
    const std::string id = WaitForWindow();
    if (id.empty() || !Xdotool({"windowfocus", "--sync", id})) return "";
    // The focus reaches the window a little after the call returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return id;
  }

  // The title bar of the window `id` now.
  std::string Caption(const std::string& id) {
    Xdotool({"getwindowname", id});
    return v6test::ReadText(work_ + "/xdotool.out");
  }

  pid_t game_ = -1;
};

TEST_F(RecordedWindow, ARunInTheWindowVerifiesHeadlessAndPlaysBackInAWindowToItsEnd) {
  if (!v6test::XlibBuiltIn()) GTEST_SKIP() << "no Xlib to read the window's picture";
  const std::string root = v6test::TempDir("e2e_replay_root");
  for (const char* sub : {"cg", "dat"}) {
    fs::copy(fs::path(V6_BUILD_DIR) / sub, fs::path(root) / sub, fs::copy_options::recursive);
  }
  fs::remove(fs::path(root) / "dat" / "my.dat");
  const std::string exe = V6_GAME_EXE;
  game_ = Spawn({exe, "--root", root, "--seed", "1"}, env_, -1, -1);
  const std::string id = WaitForWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", id}));
  // The start-up's message box (there is no record file yet) is on screen, its caption bar
  // across the middle of the window, before Enter answers it: a key that came before the
  // box would answer it before any of its ticks.
  ASSERT_TRUE(WaitForColour(id, {0, 0, v6::kClientWidth, v6::kClientHeight},
                            v6::Rgb(0x1C, 0x3C, 0x8C), 0.005))
      << "the start-up's box did not show";
  // Then, once the box has gone, into a run with cat 0: the next Enter opens the cat panel,
  // whose description box shows before the Enter that chooses the cat, and the status
  // column's frames show once the game took that one; then held Right, a shout, a pause and
  // back, a shot.
  const std::vector<std::vector<std::string>> in_the_run = {{"keydown", "Right"}, {"key", "z"},
                                                            {"keyup", "Right"},   {"key", "space"},
                                                            {"key", "space"},     {"key", "x"}};
  EXPECT_TRUE(Xdotool({"key", "Return"})) << "the box's answer";
  ASSERT_TRUE(WaitForColour(id, {0, 0, v6::kClientWidth, v6::kClientHeight},
                            v6::Rgb(0x1C, 0x3C, 0x8C), 0.005, false))
      << "the start-up's box did not close";
  EXPECT_TRUE(Xdotool({"key", "Return"})) << "the cat panel";
  ASSERT_TRUE(WaitForColour(id, {130, 465, 130 + 360, 465 + 50}, v6::Rgb(0, 70, 0), 0.9))
      << "the cat panel did not open";
  EXPECT_TRUE(Xdotool({"key", "Return"})) << "the first cat";
  ASSERT_TRUE(WaitForColour(id, {452, 4, 452 + 165, 4 + 289}, v6::Rgb(16, 41, 20), 0.5))
      << "the run did not start";
  for (const auto& step : in_the_run) {
    EXPECT_TRUE(Xdotool(step)) << step[0] << " " << step[1];
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_EQ(kill(game_, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(WaitExit(game_, kWaitBound, &status)) << "the game did not close";
  game_ = -1;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::string replay = root + "/replays/last.v6r";
  const std::string bytes = v6test::ReadText(replay);
  const auto parsed = v6::ParseReplay(bytes);
  ASSERT_TRUE(std::holds_alternative<v6::Replay>(parsed)) << std::get<std::string>(parsed);
  int keys = 0, boxes = 0, ticks_in_box = 0;
  bool open = false;
  for (const v6::ReplayEvent& e : std::get<v6::Replay>(parsed).events) {
    keys += e.op == v6::ReplayOp::KeyDown;
    boxes += e.op == v6::ReplayOp::BoxOpen;
    if (e.op == v6::ReplayOp::BoxOpen) open = true;
    if (e.op == v6::ReplayOp::BoxReply) open = false;
    ticks_in_box += open && e.op == v6::ReplayOp::Tick;
  }
  // Eight keys reached the game (one more the box); an X server may still lose the odd one
  // in a busy machine.
  EXPECT_GE(keys, 4) << "the window's keys were not recorded";
  EXPECT_EQ(boxes, 1);
  EXPECT_GT(ticks_in_box, 0) << "the box's own ticks were not recorded";

  std::string how;
  EXPECT_EQ(RunToEnd({exe, "--root", V6_BUILD_DIR, "--verify-replay", replay}, {},
                     work_ + "/verify.out", &how),
            0)
      << how << "\n"
      << v6test::ReadText(work_ + "/verify.out");

  // Played back in a window: at the recorded pace to the recorded close, which ends it;
  // nothing is recorded and no record written meanwhile.
  const std::string records = v6test::ReadText(root + "/dat/my.dat");
  how.clear();
  EXPECT_EQ(RunToEnd({exe, "--root", root, "--replay", replay}, env_, work_ + "/replay.out", &how),
            0)
      << how;
  EXPECT_NE(v6test::ReadText(work_ + "/replay.out").find("the replay played to its end"),
            std::string::npos)
      << v6test::ReadText(work_ + "/replay.out");
  EXPECT_EQ(v6test::ReadText(replay), bytes);
  EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat"), records);
}

// A session recorded headless through the GAME CLEAR box, which stays open for three
// ticks, plays back in the window: the window shows the box, its ticks play the ending's
// start, and the recorded reply closes it. Meanwhile Space pauses and resumes the replay,
// and the keys and clicks of the viewer reach nothing: the replay still plays to its end
// without going astray.
TEST_F(RecordedWindow, ABoxOpenOverTicksPlaysBackInTheWindowAndTheViewerOnlyPauses) {
  const std::string root = RootWithPictures("e2e_replay_box");
  ASSERT_EQ(RecordHeadless(root, "8",
                           "tick 80\ndown Enter\nup Enter\ndown Enter\nup Enter\ntick\n"
                           "answer ok 3\nset my.stage 6\nset my.stage_frame 1078\ntick 40\n"),
            0);
  const std::string exe = V6_GAME_EXE;
  const std::string replay = root + "/replays/last.v6r";
  ASSERT_NE(v6test::ReadText(replay).find(" box =GAME%20CLEAR!!"), std::string::npos);

  const std::string id =
      StartFocused({exe, "--root", V6_BUILD_DIR, "--replay", replay}, env_, "replay.out");
  ASSERT_FALSE(id.empty()) << "no window appeared";
  const auto caption = [&] { return Caption(id); };
  // Keys and clicks of the game, which a replay must not take: on the title, where the
  // recorded session waits for its first 80 ticks, Enter or a click on START would open
  // the cat panel.
  for (const std::vector<std::string>& step :
       std::vector<std::vector<std::string>>{{"key", "Return"},
                                             {"key", "x"},
                                             {"key", "Left"},
                                             {"mousemove", "--window", id, "70", "470"},

                                             {"click", "1"}}) {
    Xdotool(step);
  }
  ASSERT_TRUE(Xdotool({"key", "space"}));
  std::string paused;
  const auto deadline = Clock::now() + kWaitBound;
  while ((paused = caption()).rfind("[replay paused]", 0) != 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(paused.rfind("[replay paused]", 0), 0u) << paused;
  ASSERT_TRUE(Xdotool({"key", "space"}));
  int status = 0;
  ASSERT_TRUE(WaitExit(game_, kWaitBound, &status)) << "the replay did not reach its end";
  game_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(v6test::ReadText(work_ + "/replay.out").find("the replay played to its end"),
            std::string::npos)
      << v6test::ReadText(work_ + "/replay.out");
}

// A replay watched at 4× reaches its end in a quarter of the timer ticks that 1× takes
// (4 recorded ticks to each), and says so; the wall-clock times of both are noted as the
// test's properties (the figures in the README come from them), not held to a bound.
TEST_F(RecordedWindow, AtFourTimesTheReplayTakesAQuarterOfTheTimerTicks) {
  const std::string root = RootWithPictures("e2e_replay_speed");
  std::string my;
  for (int line = 1; line <= 24; ++line) my += line == 3 ? "\r\n" : "0\r\n";
  v6test::WriteText(root + "/dat/my.dat", my);
  ASSERT_EQ(RecordHeadless(root, "4",
                           "tick\ndown Enter\nup Enter\ntick\ndown Enter\nup Enter\n"
                           "down Z\ntick 200\n"),
            0)
      << v6test::ReadText(work_ + "/record.out");
  const std::string exe = V6_GAME_EXE;
  const std::string replay = root + "/replays/last.v6r";
  struct Watched {
    long long timer_ticks = -1;
    double seconds = 0;
  };
  const auto watch = [&](const std::vector<std::string>& speed) {
    std::vector<std::string> argv = {exe, "--root", V6_BUILD_DIR, "--replay", replay};
    argv.insert(argv.end(), speed.begin(), speed.end());
    const auto start = Clock::now();
    EXPECT_EQ(RunToEnd(argv, env_, work_ + "/watch.out"), 0);
    Watched w;
    w.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string out = v6test::ReadText(work_ + "/watch.out");
    const size_t at = out.find("shown in ");
    EXPECT_NE(at, std::string::npos) << out;
    if (at != std::string::npos) w.timer_ticks = std::atoll(out.c_str() + at + 9);
    return w;
  };
  const Watched once = watch({});
  const Watched fast = watch({"--speed", "4"});
  RecordProperty("seconds_at_1x", std::to_string(once.seconds));
  RecordProperty("seconds_at_4x", std::to_string(fast.seconds));
  std::cout << "1x: " << once.seconds << " s, " << once.timer_ticks
            << " timer ticks; 4x: " << fast.seconds << " s, " << fast.timer_ticks
            << " timer ticks\n";
  ASSERT_GT(once.timer_ticks, 200);
  EXPECT_LE(fast.timer_ticks * 10, once.timer_ticks * 3);
}

// A replay chosen from the window's menu (F1, Replays, the last session) plays in the
// session's own window to its end, and the session then goes on where it stood: its own
// replay, kept at the close, holds none of it and verifies.
TEST_F(RecordedWindow, AReplayChosenFromTheMenusListPlaysInTheSessionsWindow) {
  const std::string root = v6test::TempDir("e2e_menu_replay");
  for (const char* sub : {"cg", "dat"}) {
    fs::copy(fs::path(V6_BUILD_DIR) / sub, fs::path(root) / sub, fs::copy_options::recursive);
  }
  // Fresh records, so that no box of the start-up stands before the menu.
  std::string my;
  for (int line = 1; line <= 24; ++line) my += line == 3 ? "\r\n" : "0\r\n";
  v6test::WriteText(root + "/dat/my.dat", my);
  ASSERT_EQ(RecordHeadless(root, "4", "tick 30\n"), 0) << v6test::ReadText(work_ + "/record.out");
  const std::string exe = V6_GAME_EXE;
  const std::string watched = v6test::ReadText(root + "/replays/last.v6r");
  ASSERT_FALSE(watched.empty());

  std::map<std::string, std::string> env = env_;
  env["XDG_CONFIG_HOME"] = work_ + "/config";
  const std::string id = StartFocused({exe, "--root", root, "--seed", "2"}, env, "game.out");
  ASSERT_FALSE(id.empty()) << "no window appeared";
  const auto wait_for = [&](bool replaying) {
    const auto deadline = Clock::now() + kWaitBound;
    std::string now;
    while (((now = Caption(id)).rfind("[replay]", 0) == 0) != replaying &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return now;
  };
  // On the title: the menu, up past its close to Replays, and the first line (the last
  // session).
  ASSERT_TRUE(Xdotool({"key", "--delay", "150", "F1", "Up", "Up", "Return", "Return"}));
  const std::string playing = wait_for(true);
  EXPECT_EQ(playing.rfind("[replay] 1×", 0), 0u) << playing;
  const std::string back = wait_for(false);
  EXPECT_EQ(back.find("[replay"), std::string::npos) << back;

  ASSERT_EQ(kill(game_, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(WaitExit(game_, kWaitBound, &status)) << "the game did not close";
  game_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string said = v6test::ReadText(work_ + "/game.out");
  EXPECT_NE(said.find("the replay " + root + "/replays/last.v6r played to its end"),
            std::string::npos)
      << said;
  // The session's own replay took the place of the one watched, and verifies.
  EXPECT_NE(v6test::ReadText(root + "/replays/last.v6r"), watched);
  EXPECT_EQ(RunToEnd({exe, "--root", root, "--verify-replay", root + "/replays/last.v6r"}, {},
                     work_ + "/verify.out"),
            0)
      << v6test::ReadText(work_ + "/verify.out");
}

}  // namespace
