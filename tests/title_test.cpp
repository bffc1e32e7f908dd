// The main window on the title screen: start-up order, the title animation, the frame
// clock with its retune, the score line and the unlock table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app/headless.h"
#include "platform/image_io.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

using v6test::RootWithRecords;
using v6test::Session;

TEST(Title, FirstTickRunsAFrameAndRetunesAtOnce) {
  Session t(RootWithRecords("first"));
  t.s.Start();
  EXPECT_EQ(t.s.caption(), "ヴァルカナ6 ver1.3");
  t.Run("tick");
  EXPECT_EQ(t.s.caption(), "Flm:1/sec Interval:60");
  EXPECT_EQ(t.form().timer_interval, 60);
  EXPECT_EQ(t.form().frame_count, 0);
  EXPECT_EQ(t.form().world.frame_tick, 0);  // no frame step runs on the title
}

TEST(Title, StartUpDrawsStreaksThenTheTitlePicture) {
  const std::string root = RootWithRecords("seed");
  const Bitmap picture(225, 298, 0x404040);
  ASSERT_TRUE(WriteFile(root + "/cg/3.jpg", EncodeJpeg(picture, 90)));
  Session t(root, 12345);
  t.s.Start();
  const int expected[20][2] = {{86, 88},  {166, 57},  {102, 113}, {23, 93},   {276, 53},
                               {96, 147}, {236, 74},  {128, 101}, {240, 134}, {265, 127},
                               {15, 69},  {130, 120}, {215, 68},  {84, 88},   {19, 96},
                               {38, 126}, {83, 135},  {251, 103}, {14, 130},  {238, 116}};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(t.form().world.streaks[i].x, expected[i][0]) << i;
    EXPECT_EQ(t.form().world.streaks[i].v, expected[i][1]) << i;
    EXPECT_EQ(t.form().world.streaks[i].y, -100) << i;
  }
  // The 41st draw picked title picture 3, the only one there; the missing flash images
  // were reported in one box.
  EXPECT_EQ(t.form().world.rng.seed(), 1553982390u);
  EXPECT_EQ(t.form().c.title_Cg2->picture, "3.jpg");
  EXPECT_EQ(t.form().c.title_Cg2->canvas.Width(), 225);
  EXPECT_NE(t.log.str().find("0 box "), std::string::npos);
  EXPECT_NE(t.log.str().find("r1.jpg"), std::string::npos);
}

TEST(Title, AnimationCounterCyclesThroughOneToFiftyFour) {
  Session t(RootWithRecords("anim"));
  for (int expected = 1; expected <= 53; ++expected) {
    t.Run("tick");
    ASSERT_EQ(t.form().title_frame, expected);
  }
  t.Run("tick");
  EXPECT_EQ(t.form().title_frame, 0);  // 54 resets the counter
  t.Run("tick");
  EXPECT_EQ(t.form().title_frame, 1);
}

TEST(Title, FlashImagesAreDrawnOnTheirFrames) {
  Session t(RootWithRecords("flash"));
  t.s.Start();
  // Give the four flash images distinct colours, then watch the top-left pixel.
  const Colour colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00};
  for (int i = 0; i < 4; ++i) {
    t.form().c.title_bak[i]->canvas.SetSize(154, 154);
    t.form().c.title_bak[i]->canvas.bitmap().Fill(colours[i]);
  }
  std::map<int, Colour> seen;
  for (int tick = 1; tick <= 54; ++tick) {
    t.Run("tick");
    seen[tick] = t.form().c.title_cg->canvas.bitmap().Pixel(5, 5);
  }
  EXPECT_EQ(seen[7], colours[0]);
  EXPECT_EQ(seen[53], colours[1]);
  EXPECT_EQ(seen[2], colours[2]);
  EXPECT_EQ(seen[48], colours[3]);
  EXPECT_EQ(seen[1], 0u);   // nothing drawn: the top is blackened every tick
  EXPECT_EQ(seen[54], 0u);  // the reset value draws nothing
  // Below the top 154 rows nothing is ever blackened or drawn.
  EXPECT_EQ(t.form().c.title_cg->canvas.bitmap().Pixel(5, 200), 0u);
}

// The virtual clock advances by interval + 1 before each tick, so every tick runs a
// frame (61 ms > 60 ms) until the interval grows; the retune follows the counted frames.
TEST(Title, RetuneFollowsTheFramesOfEachSecond) {
  Session t(RootWithRecords("retune"));
  t.Run("tick");
  int interval = 60;
  int64_t next_second = t.s.now_ms() + 1000;
  int64_t next_frame = t.s.now_ms() + 60;
  int frames = 0;
  for (int tick = 0; tick < 400; ++tick) {
    const int64_t now = t.s.now_ms() + interval + 1;
    if (now > next_frame) next_frame = now + 60, ++frames;
    t.Run("tick");
    ASSERT_EQ(t.s.now_ms(), now);
    if (now > next_second) {
      next_second = now + 1000;
      if (frames <= 12) interval -= 1;
      if (frames >= 14) interval += frames - 13;
      if (interval < 60) interval = 60;
      const std::string caption =
          "Flm:" + std::to_string(frames) + "/sec Interval:" + std::to_string(interval);
      ASSERT_EQ(t.s.caption(), caption) << "tick " << tick;
      frames = 0;
    }
    ASSERT_EQ(t.form().timer_interval, interval);
  }
  // It settles where about 13 frames run each second.
  EXPECT_GE(interval, 70);
  EXPECT_LE(interval, 80);
}

TEST(Title, RetuneRuleOnChosenFrameCounts) {
  struct Case {
    int frames, before, after;
  };
  const Case cases[] = {{13, 74, 74}, {20, 74, 81}, {0, 74, 73},
                        {0, 60, 60},  {12, 61, 60}, {14, 60, 61}};
  for (const Case& c : cases) {
    Session t(RootWithRecords("rule"));
    t.Run("tick");  // the first retune is behind us
    t.form().timer_interval = c.before;
    t.form().frame_count = c.frames - 1;  // the next tick counts one more frame
    t.form().next_second = 0;             // and retunes
    t.Run("tick");
    EXPECT_EQ(t.form().timer_interval, c.after) << c.frames << " frames";
    EXPECT_EQ(t.s.caption(),
              "Flm:" + std::to_string(c.frames) + "/sec Interval:" + std::to_string(c.after));
  }
}

TEST(Title, PauseStopsFramesButTheCaptionStillCounts) {
  Session t(RootWithRecords("pause"));
  t.Run("tick");
  t.Run("set globals.paused 1");
  t.Run("tick 17");
  EXPECT_EQ(t.s.caption(), "Flm:17/sec Interval:64");
  t.Run("tick 23");
  EXPECT_EQ(t.s.caption(), "Flm:16/sec Interval:67");
}

TEST(Title, ScoreLineShowsTheRecords) {
  Session t(RootWithRecords("score"));
  t.Run("set my.score 1234");
  t.Run("set my.hi_score 99999");
  t.Run("set my.best_combo 77");
  t.Run("set my.play_count 5");
  t.Run("tick");
  EXPECT_EQ(t.form().c.score_l->text,
            "前スコア：1234pt. / 最高スコア：99999pt.\r最高コンボ：77Combo / プレイ回数：5回");
}

TEST(Title, UnlockTableUsesStrictThresholds) {
  struct Case {
    int32_t hi_score;
    bool zero_described, ex_cg4, ex_p1, ex_p2, cat3, cat4, cat5, cat6, ex_p3, cat7, cat8;
  };
  const Case cases[] = {
      {0, false, false, false, false, false, false, false, false, false, false, false},
      {5000, false, false, false, false, false, false, false, false, false, false, false},
      {5001, true, false, false, false, false, false, false, false, false, false, false},
      {100001, true, true, false, false, false, false, false, false, false, false, false},
      {500001, true, true, false, false, true, false, false, false, false, false, false},
      {700001, true, true, true, false, true, false, false, false, false, false, false},
      {1000001, true, true, true, true, true, true, false, false, false, false, false},
      {5000001, true, true, true, true, true, true, true, true, false, false, false},
      {10000001, true, true, true, true, true, true, true, true, true, true, false},
      {50000001, true, true, true, true, true, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    Session t(RootWithRecords("unlock"));
    t.Run("set my.hi_score " + std::to_string(c.hi_score));
    t.Run("tick");
    const auto& k = t.form().c;
    const std::string h = "hi_score " + std::to_string(c.hi_score);
    EXPECT_EQ(k.ex_l[1]->text != "ゼロ", c.zero_described) << h;
    EXPECT_EQ(k.ex_l[1]->text.rfind("ゼロ\r", 0) == 0, c.zero_described) << h;
    EXPECT_EQ(k.ex_cg[4]->visible, c.ex_cg4) << h;
    EXPECT_EQ(k.ex_l[4]->text.empty(), !c.ex_cg4) << h;
    EXPECT_TRUE(k.ex_cg[1]->visible) << h;
    EXPECT_EQ(k.ex_p[1]->visible, c.ex_p1) << h;
    EXPECT_EQ(k.ex_p[2]->visible, c.ex_p2) << h;
    EXPECT_EQ(k.cat[3]->visible, c.cat3) << h;
    EXPECT_EQ(k.cat[4]->visible, c.cat4) << h;
    EXPECT_EQ(k.cat[5]->visible, c.cat5) << h;
    EXPECT_EQ(k.cat[6]->visible, c.cat6) << h;
    EXPECT_EQ(k.ex_p[3]->visible, c.ex_p3) << h;
    EXPECT_EQ(k.cat[7]->visible, c.cat7) << h;
    EXPECT_EQ(k.cat[8]->visible, c.cat8) << h;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(k.cat[i]->visible) << h;
  }
}

TEST(Title, LateCatsFollowTheCatsBeforeThemInTheSameTick) {
  Session t(RootWithRecords("chain"));
  t.Run("tick");
  auto& k = t.form().c;
  // cat7 unlocks only through cat6: a score that unlocks cat7's line but was lowered to
  // hide cat6 first hides both. The cat panel's first tick state does not matter.
  t.Run("set my.hi_score 60000000");
  t.Run("tick");
  EXPECT_TRUE(k.cat[8]->visible);
  t.Run("set my.hi_score 4000000");  // the record reset lowers the best score
  t.Run("tick");
  EXPECT_FALSE(k.cat[6]->visible);
  EXPECT_FALSE(k.cat[7]->visible);
  EXPECT_FALSE(k.cat[8]->visible);
  EXPECT_TRUE(k.cat[5]->visible);
}

TEST(Title, BeforeTheFirstTickTheLayoutDecidesWhichCatsShow) {
  Session t(RootWithRecords("layout"));
  t.s.Start();
  const auto& k = t.form().c;
  for (int i = 0; i <= 6; ++i) EXPECT_TRUE(k.cat[i]->visible) << i;
  EXPECT_FALSE(k.cat[7]->visible);
  EXPECT_FALSE(k.cat[8]->visible);
  t.Run("tick");
  EXPECT_FALSE(k.cat[3]->visible);
}

}  // namespace
}  // namespace v6
