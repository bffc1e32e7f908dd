// The window host's timer on a fake clock, driving the real form: the frame gate passes on
// every tick and the once-a-second retune settles at about 13 frames a second, on the
// title and in a run, also when ticks come a millisecond or two late.
#include "platform/tick_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form.h"
#include "audio/sound.h"
#include "tests/session_fixture.h"

namespace v6 {
namespace {

// A host whose clock only moves when the test moves it; its timer is the window host's.
class FakeClockHost final : public HostServices {
 public:
  int64_t NowMs() override { return now; }
  void SetCaption(const std::string& utf8) override { captions.push_back(utf8); }
  void SetTimerInterval(int ms) override { schedule.SetInterval(now, ms); }
  void Repaint() override {}
  ModalReply ShowModal(const ModalBox&) override { return ModalReply::Ok; }

  int64_t now = 0;
  TickSchedule schedule;
  std::vector<std::string> captions;
};

// The frames of each second, read from the captions ("Flm:N/sec Interval:M").
std::vector<int> FramesPerSecond(const std::vector<std::string>& captions) {
  std::vector<int> n;
  for (const std::string& c : captions) n.push_back(std::stoi(c.substr(c.find(':') + 1)));
  return n;
}

TEST(TickSchedule, EachTickComesTheIntervalAndAMillisecondAfterTheLast) {
  TickSchedule s;
  s.SetInterval(1000, 60);
  EXPECT_FALSE(s.Due(1060));
  EXPECT_TRUE(s.Due(1061));
  s.Ticked(1063);  // late: the next one counts from when it ran
  EXPECT_EQ(s.next(), 1124);
  EXPECT_EQ(s.Wait(1100), 24);
  EXPECT_EQ(s.Wait(1200), 0);
}

TEST(TickSchedule, TheFrameGatePassesOnEveryTickAndTheRetuneSettlesAt13) {
  struct Case {
    const char* what;
    bool in_run;
    int lateness_ms;  // how late every tick runs
  };
  const Case cases[] = {
      {"the title, ticks on time", false, 0},
      {"a run, ticks on time", true, 0},
      {"a run, ticks 2 ms late", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClockHost host;
    SilentSound sound;
    FormOptions options;
    options.root = v6test::RootWithRecords("ticks");
    options.seed = 5;
    Form1 form(host, sound, options);
    form.FormCreate();
    host.schedule.SetInterval(host.now, 50);
    if (c.in_run) {
      form.FormKeyDown(vk::Enter);  // the cat panel
      form.FormKeyDown(vk::Enter);  // the first cat
    }
    int ticks = 0, frames_before = 0;
    std::vector<int> ticks_per_second;
    while (host.now < 60000) {
      host.now = host.schedule.next() + c.lateness_ms;
      ASSERT_TRUE(host.schedule.Due(host.now));
      host.schedule.Ticked(host.now);
      const size_t seconds = host.captions.size();
      form.OnTimer();
      ++ticks;
      if (host.captions.size() != seconds) {
        ticks_per_second.push_back(ticks - frames_before);
        frames_before = ticks;
      }
    }
    const std::vector<int> frames = FramesPerSecond(host.captions);
    ASSERT_GE(frames.size(), 55u);
    // Every tick ran a frame: the frames of each second are its ticks.
    EXPECT_EQ(frames, ticks_per_second);
    // From the twentieth second on the pace holds at 13 a second, give or take one.
    for (size_t i = 20; i < frames.size(); ++i) {
      EXPECT_GE(frames[i], 12) << "second " << i;
      EXPECT_LE(frames[i], 14) << "second " << i;
    }
    form.FormClose();
    form.FormDestroy();
  }
}

}  // namespace
}  // namespace v6
