// A replay watched in the session's window, without a window: while it plays nothing
// reaches the session (no tick, key or click), the replay's boxes are the replay's, and
// the session is taken up again at the replay's close, on Escape, or at once when the file
// no longer reads; keys that went down on the replay are let go there.
#include "app/replay_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/replay_record.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

class StillHost final : public HostServices {
 public:
  int64_t NowMs() override { return now += 61; }
  void SetCaption(const std::string& utf8) override { caption = utf8; }
  void SetTimerInterval(int) override {}
  void Repaint() override {}
  ModalReply ShowModal(const ModalBox&) override { return ModalReply::Ok; }
  int64_t now = 0;
  std::string caption;
};

// The session as the window would drive it: what reached it.
struct Session final : WindowClient {
  void OnTimer() override { ++ticks; }
  void OnKeyDown(int vk) override { events.push_back("down " + std::to_string(vk)); }
  void OnKeyUp(int vk) override { events.push_back("up " + std::to_string(vk)); }
  void OnMouseDown(int, int, MouseButton) override { events.push_back("press"); }
  void OnMouseUp(int, int, MouseButton) override { events.push_back("release"); }
  void OnMouseMove(int, int) override { events.push_back("move"); }
  void OnClose() override { events.push_back("close"); }
  void OnDestroy() override { events.push_back("destroy"); }
  void Paint(Canvas&) override {}
  int ticks = 0;
  std::vector<std::string> events;
};

// A whole replay of `ticks` ticks recorded into `root`'s replays/last.v6r.
std::string Recorded(const std::string& root, int ticks) {
  StillHost host;
  SilentSound sound;
  ReplayRecorder recorder(host);
  FormOptions options;
  options.root = root;
  options.seed = 3;
  options.records = &recorder;
  Form1 form(recorder, sound, options);
  recorder.SetForm(&form);
  form.FormCreate();
  for (int i = 0; i < ticks; ++i) recorder.OnTimer();
  recorder.OnClose();
  recorder.OnDestroy();
  return root + "/replays/last.v6r";
}

struct Watching {
  explicit Watching(const std::string& root) {
    ReplayWatch::Links links;
    links.session = &session;
    links.window = &window;
    links.options.root = root;
    links.sound = &sound;
    links.boxes_take_input = [this](bool take) { boxes_answer.push_back(take); };
    links.on_watch = [this](bool aside) { set_aside.push_back(aside); };
    watch = std::make_unique<ReplayWatch>(links);
  }
  // Window ticks until the watching ends (bounded).
  int TicksToEnd() {
    int n = 0;
    while (watch->watching() && n < 1000) watch->OnTimer(), ++n;
    return n;
  }
  Session session;
  StillHost window;
  SilentSound sound;
  std::vector<bool> boxes_answer, set_aside;
  std::unique_ptr<ReplayWatch> watch;
};

TEST(ReplayWatch, TheSessionStandsAsideWhileTheReplayPlaysToItsClose) {
  const std::string root = v6test::RootWithRecords("watch_close");
  const std::string path = Recorded(root, 40);
  Watching w(root);
  w.watch->OnTimer();
  w.watch->Watch(path);
  EXPECT_TRUE(w.watch->watching());
  w.watch->OnTimer();  // the replay starts at a tick of its own
  EXPECT_EQ(w.set_aside, std::vector<bool>{true});
  EXPECT_EQ(w.boxes_answer, std::vector<bool>{false});
  // A key and a button that go down on the replay: their releases are not the session's.
  w.watch->OnKeyDown(vk::Z);
  w.watch->OnMouseDown(3, 4, MouseButton::Left);
  w.watch->OnMouseMove(5, 6);
  EXPECT_NE(w.window.caption.find("[replay]"), std::string::npos) << w.window.caption;
  const int ticks = w.TicksToEnd();
  EXPECT_GE(ticks, 40) << "each recorded tick had a window tick";
  EXPECT_LT(ticks, 1000);
  EXPECT_EQ(w.watch->last_outcome(), "");
  EXPECT_EQ(w.set_aside, (std::vector<bool>{true, false}));
  EXPECT_EQ(w.boxes_answer, (std::vector<bool>{false, true}));
  w.watch->OnKeyUp(vk::Z);
  w.watch->OnMouseUp(3, 4, MouseButton::Left);
  EXPECT_EQ(w.session.ticks, 1);
  EXPECT_TRUE(w.session.events.empty()) << w.session.events.front();
  // Then everything is the session's again.
  w.watch->OnTimer();
  w.watch->OnKeyDown(vk::X);
  w.watch->OnKeyUp(vk::X);
  EXPECT_EQ(w.session.ticks, 2);
  EXPECT_EQ(w.session.events, (std::vector<std::string>{"down 88", "up 88"}));
}

TEST(ReplayWatch, EscapeStopsItAndAFileThatNoLongerReadsIsGivenUpAtOnce) {
  const std::string root = v6test::RootWithRecords("watch_stop");
  const std::string path = Recorded(root, 200);
  Watching w(root);
  w.watch->Watch(path);
  for (int i = 0; i < 5; ++i) w.watch->OnTimer();
  w.watch->OnKeyDown(vk::Escape);
  EXPECT_LE(w.TicksToEnd(), 1);
  EXPECT_EQ(w.watch->last_outcome().rfind("stopped after ", 0), 0u) << w.watch->last_outcome();
  w.watch->OnKeyUp(vk::Escape);
  EXPECT_EQ(w.session.ticks, 0);
  EXPECT_TRUE(w.session.events.empty());

  // Chosen, then gone before the next tick.
  v6test::WriteText(root + "/gone.v6r", v6test::ReadText(path));
  w.watch->Watch(root + "/gone.v6r");
  std::filesystem::remove(root + "/gone.v6r");
  w.watch->OnTimer();
  EXPECT_FALSE(w.watch->watching());
  EXPECT_NE(w.watch->last_outcome().find("gone.v6r"), std::string::npos) << w.watch->last_outcome();
  EXPECT_EQ(w.set_aside, (std::vector<bool>{true, false, true, false}));
  w.watch->OnTimer();
  EXPECT_EQ(w.session.ticks, 1);

  // The window closes while one plays: the replay goes, then the session closes as ever.
  w.watch->Watch(path);
  w.watch->OnTimer();
  w.watch->OnTimer();
  w.watch->OnClose();
  w.watch->OnDestroy();
  EXPECT_FALSE(w.watch->watching());
  EXPECT_EQ(w.session.events, (std::vector<std::string>{"close", "destroy"}));
}

}  // namespace
}  // namespace v6
