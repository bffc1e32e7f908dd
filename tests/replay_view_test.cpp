// Watching a replay: the speeds (several recorded ticks to a timer tick from 1× up, the
// timer at twice the interval at ½×), the speed and time in the title bar, and the jumps:
// 10 s back lands on the very state that playing the replay to that tick gives, and so
// does 10 s ahead.
#include "app/replay_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/headless.h"
#include "app/replay_play.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

// The window as the viewer sees it: its caption and timer interval kept, no boxes.
class FakeWindow final : public HostServices {
 public:
  int64_t NowMs() override { return 0; }
  void SetCaption(const std::string& utf8) override { caption = utf8; }
  void SetTimerInterval(int ms) override { interval = ms; }
  void Repaint() override {}
  ModalReply ShowModal(const ModalBox&) override { return ModalReply::Ok; }
  std::string caption;
  int interval = 0;
};

// A run of cat 0 shouting for about 45 s of the replay's time, recorded headless.
std::string RecordedRun() {
  static const std::string path = [] {
    const std::string root = v6test::RootWithRecords("replay_view");
    const std::string build = V6_BUILD_DIR;
    if (fs::exists(build + "/cg")) {
      fs::copy(build + "/cg", root + "/cg",
               fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    }
    {
      v6test::Session s(root, 21);
      s.Run("tick\ndown Enter\nup Enter\ntick\ndown Enter\nup Enter\ndown Z\ndown Left");
      for (int i = 0; i < 7; ++i)
        s.Run("tick 50\nup Left\ndown Right\ntick 50\nup Right\ndown Left");
      s.Run("close");
    }
    return root + "/replays/last.v6r";
  }();
  return path;
}

// A replay played headless to `ticks` ticks, and its state.
std::string StateAtTick(const std::string& path, int64_t ticks) {
  std::string error;
  ReplayPlayer player(ReplayStream::OpenFile(path, &error), nullptr);
  SilentSound sound;
  FormOptions options;
  options.root = V6_BUILD_DIR;
  const std::unique_ptr<Form1> form = player.MakeForm(sound, options);
  player.Begin();
  EXPECT_TRUE(player.PlayTicks(ticks));
  EXPECT_EQ(player.outcome().ticks, ticks);
  return DumpState(*form, player.caption());
}

struct Viewed {
  explicit Viewed(HostServices* window) : viewer(RecordedRun(), Options(), window, sound) {
    std::string error;
    EXPECT_TRUE(viewer.Start(&error)) << error;
  }
  static FormOptions Options() {
    FormOptions options;
    options.root = V6_BUILD_DIR;
    return options;
  }
  std::string State() { return DumpState(viewer.form(), viewer.player().caption()); }
  SilentSound sound;
  ReplayViewer viewer;
};

TEST(ReplayView, AJumpBackLandsOnTheStateOfPlayingToThatTickAndSoDoesAJumpAhead) {
  Viewed v(nullptr);
  ReplayPlayer& p0 = v.viewer.player();
  ASSERT_TRUE(p0.PlayUntilClock(30000));
  const int64_t before = p0.clock();
  v.viewer.JumpBack();
  ReplayPlayer& back = v.viewer.player();
  EXPECT_GE(back.clock(), before - kReplayJumpMs);
  EXPECT_LT(back.clock(), before - kReplayJumpMs + 1000);
  const int64_t tick = back.outcome().ticks;
  EXPECT_GT(tick, 100);
  EXPECT_EQ(v.State(), StateAtTick(RecordedRun(), tick));

  const int64_t from = back.clock();
  v.viewer.JumpAhead();
  EXPECT_GE(v.viewer.player().clock(), from + kReplayJumpMs);
  EXPECT_LT(v.viewer.player().clock(), from + kReplayJumpMs + 1000);
  EXPECT_EQ(v.State(), StateAtTick(RecordedRun(), v.viewer.player().outcome().ticks));
  // Back past the start: the start itself.
  for (int i = 0; i < 5; ++i) v.viewer.JumpBack();
  EXPECT_EQ(v.viewer.player().outcome().ticks, 0);
}

TEST(ReplayView, EachSpeedPlaysItsTicksToATimerTickAndShowsInTheTitleBar) {
  struct Case {
    int halves;
    int ticks_per_timer;
    int interval_factor;  // of the recorded interval
    const char* shown;
  };
  const Case cases[] = {
      {1, 1, 2, "½×"}, {2, 1, 1, "1×"}, {4, 2, 1, "2×"}, {8, 4, 1, "4×"}, {16, 8, 1, "8×"}};
  for (const Case& c : cases) {
    FakeWindow window;
    Viewed v(&window);
    v.viewer.SetSpeed(c.halves);
    for (int i = 0; i < 30; ++i) v.viewer.OnTimer();
    EXPECT_EQ(v.viewer.player().outcome().ticks, 30 * c.ticks_per_timer) << c.shown;
    EXPECT_EQ(v.viewer.player().window_ticks(), 30);
    EXPECT_FALSE(v.viewer.player().outcome().diverged) << v.viewer.player().outcome().message;
    // The game's interval is 60 ms or more once it has retuned itself.
    EXPECT_GE(window.interval, 60 * c.interval_factor) << c.shown;
    EXPECT_EQ(window.caption.rfind(std::string("[replay] ") + c.shown + " 0:", 0), 0u)
        << window.caption;
  }
  // Up and Down go through the speeds and stop at either end.
  FakeWindow window;
  Viewed v(&window);
  for (int i = 0; i < 6; ++i) v.viewer.OnKeyDown(vk::Up);
  EXPECT_EQ(v.viewer.player().speed(), 16);
  for (int i = 0; i < 6; ++i) v.viewer.OnKeyDown(vk::Down);
  EXPECT_EQ(v.viewer.player().speed(), 1);
}

TEST(ReplayView, SpeedsAreNamedAsTheCommandLineTakesThem) {
  const std::pair<const char*, int> names[] = {{"0.5", 1}, {"1/2", 1}, {"1", 2}, {"2", 4},
                                               {"4", 8},   {"8", 16},  {"3", 0}, {"16", 0},
                                               {"", 0},    {"4x", 0}};
  for (const auto& [name, halves] : names) EXPECT_EQ(ReplaySpeedNamed(name), halves) << name;
}

}  // namespace
}  // namespace v6
