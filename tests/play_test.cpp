// A run in progress: the keys during play, the frame gate during a run, the cat's flight,
// the counters and clamps before each frame, and the status texts.
#include <gtest/gtest.h>

#include <vector>

#include "sim/frame.h"
#include "tests/session_fixture.h"

namespace v6 {
namespace {

using v6test::RootWithRecords;
using v6test::Session;

// A session in a run with cat 0, its first frame not yet run.
struct InRun : Session {
  InRun() : Session(RootWithRecords("run")) {
    Run("tick\ndown Enter\nup Enter\ndown Enter\nup Enter");
    NewLog();
  }
};

World WorldWithCat(int32_t stability, int32_t speed) {
  World w;
  w.my.stability = stability;
  w.my.speed = speed;
  w.my.x = 150, w.my.y = 200;
  return w;
}

TEST(Flight, DriftingCatGainsOnePixelAFrameAndOvershootsItsLimitByOne) {
  World w = WorldWithCat(0, 5);
  w.key_right = 1;
  const int32_t steps[] = {1, 2, 3, 4, 5, 6, 6, 6};
  for (int32_t step : steps) {
    const int32_t before = w.my.x;
    MoveCat(w);
    EXPECT_EQ(w.my.x - before, step);
  }
  EXPECT_EQ(w.my.vx, 5);
  w.key_right = 0;  // no decay: it drifts on
  MoveCat(w);
  EXPECT_EQ(w.my.vx, 5);
}

// A held key pushes by half the speed, rounded down: cat 0's speed 6 pushes 3 and cat 4's
// speed 7 pushes 3 as well.
TEST(Flight, StableCatAcceleratesAndCoasts) {
  // Right held for the first `held` frames, then let go: vx after each frame.
  struct Cat {
    const char* who;
    int32_t stability, speed;
    size_t held;
    std::vector<int32_t> vx;
  };
  const Cat cats[] = {
      {"cat 0", 2, 6, 5, {3, 4, 5, 6, 6, 4, 2, 0, 0}},
      {"cat 4", 2, 7, 6, {3, 4, 5, 6, 7, 7, 5, 3, 1, 0}},
  };
  for (const Cat& cat : cats) {
    SCOPED_TRACE(cat.who);
    World w = WorldWithCat(cat.stability, cat.speed);
    for (size_t i = 0; i < cat.vx.size(); ++i) {
      w.key_right = i < cat.held;
      const int32_t before = w.my.x;
      MoveCat(w);
      EXPECT_EQ(w.my.vx, cat.vx[i]) << "frame " << i + 1;
      EXPECT_EQ(w.my.x - before, cat.vx[i]);  // the move comes after the limit
    }
    // Up and down decay the same way; opposite keys cancel.
    w.key_up = w.key_down = 1;
    MoveCat(w);
    EXPECT_EQ(w.my.vy, 0);
  }
}

TEST(Flight, FieldKeepsTheCentreButNotTheVelocity) {
  struct Case {
    int32_t stability, x, y, vx, vy, x_after, y_after, vx_after, vy_after;
  };
  const Case cases[] = {
      {0, 285, 200, 3, 0, 285, 200, 3, 0},  // a drifting cat pressed on the edge
      {0, 20, 20, -6, -6, 15, 15, -6, -6},  // limited after the move: 20 - 6 = 14 -> 15
      {0, 150, 389, 0, 4, 150, 390, 0, 4},
      {4, 284, 389, 10, 10, 285, 390, 6, 6},  // decays by 4 first, then moves
  };
  for (const Case& c : cases) {
    World w = WorldWithCat(c.stability, 10);
    w.my.x = c.x, w.my.y = c.y, w.my.vx = c.vx, w.my.vy = c.vy;
    MoveCat(w);
    EXPECT_EQ(w.my.x, c.x_after);
    EXPECT_EQ(w.my.y, c.y_after);
    EXPECT_EQ(w.my.vx, c.vx_after);
    EXPECT_EQ(w.my.vy, c.vy_after);
  }
}

TEST(Flight, CatBlinksWhileInvulnerable) {
  World w = WorldWithCat(2, 6);
  w.cg.SetSize(450, 600);
  w.sprites[kCatSprite].bitmap = Bitmap(30, 30, 0x0000FF);
  w.my.hp = 3;
  struct Case {
    int32_t guard, frame_tick, hp;
    bool drawn;
  };
  const Case cases[] = {
      {1, 7, 3, true}, {5, 8, 3, true}, {5, 7, 3, false}, {0, 8, 0, false}, {1, 8, 0, false}};
  for (const Case& c : cases) {
    w.cg.bitmap().Fill(0);
    w.my.guard = c.guard, w.frame_tick = c.frame_tick, w.my.hp = c.hp;
    DrawCat(w);
    EXPECT_EQ(w.cg.bitmap().Pixel(135, 185) != 0, c.drawn) << c.guard << " " << c.frame_tick;
    EXPECT_EQ(w.cg.bitmap().Pixel(164, 214) != 0, c.drawn);
    EXPECT_EQ(w.cg.bitmap().Pixel(165, 215), 0u);
  }
}

TEST(Play, TitleRunsNoFramesAndPauseStopsThemWhileTheCaptionCounts) {
  Session t(RootWithRecords("noframes"));
  t.Run("tick 30");
  EXPECT_EQ(t.world().frame_tick, 0);
  EXPECT_EQ(t.world().my.stage_frame, 0);
  t.Run("down Enter\nup Enter\ndown Enter\nup Enter\ntick 5");
  EXPECT_EQ(t.world().frame_tick, 5);
  EXPECT_EQ(t.world().my.stage_frame, 5);
  t.Run("down Space\nup Space\ntick 40");
  EXPECT_EQ(t.world().frame_tick, 5);
  EXPECT_EQ(t.world().my.stage_frame, 5);
  EXPECT_EQ(t.s.caption().rfind("Flm:1", 0), 0u) << t.s.caption();  // 1x frames counted
  t.Run("down Space\nup Space\ntick");
  EXPECT_EQ(t.world().frame_tick, 6);
}

TEST(Play, StageFrameHoldsAtOneThousandUntilTheBossFalls) {
  InRun t;
  t.Run("set my.stage_frame 997");
  const int32_t expected[] = {998, 999, 1000, 1000, 1000};
  for (int32_t e : expected) {
    t.Run("tick");
    EXPECT_EQ(t.world().my.stage_frame, e);
  }
  t.Run("set my.stage_frame 1008\ntick");
  EXPECT_EQ(t.world().my.stage_frame, 1000);
  t.Run("set my.stage_frame 1010\ntick");
  EXPECT_EQ(t.world().my.stage_frame, 1011);
}

TEST(Play, ClampsAndGaugesRunBeforeTheFrame) {
  InRun t;
  t.Run(
      "set my.hp 12\nset my.energy 7\nset my.energy_max 5\nset globals.combo_gauge 3\n"
      "set globals.combo 9\nset globals.lv_bonus_gauge 2\nset globals.lv_bonus 4\ntick");
  const World& w = t.world();
  EXPECT_EQ(w.my.hp, 9);
  EXPECT_EQ(w.my.energy, 5);
  EXPECT_EQ(w.combo_gauge, 1);
  EXPECT_EQ(w.combo, 9);
  EXPECT_EQ(w.lv_bonus_gauge, 1);
  EXPECT_EQ(w.lv_bonus, 4);
  EXPECT_NE(t.form().c.state_l->text.find("エナジー:★★★★★\r"), std::string::npos);
  t.Run("tick");
  EXPECT_EQ(w.combo_gauge, 0);
  EXPECT_EQ(w.combo, 1);
  EXPECT_EQ(w.lv_bonus_gauge, 0);
  EXPECT_EQ(w.lv_bonus, 1);
  EXPECT_EQ(t.form().c.combo_l->progress(), 0);
  EXPECT_EQ(t.form().c.combo_l2->text, "コンボ:1\r(最大コンボ:0)");
  EXPECT_EQ(t.form().c.lv_bonus_l->text, "LV BONUS: x1");
}

TEST(Play, StatusTextsCharacterForCharacter) {
  struct Case {
    const char* set;
    const char *state, *lv, *combo;
  };
  const Case cases[] = {
      {"set my.hp 3\nset my.energy 2\nset my.bombs 3\nset my.shots_fired 0\nset my.stage 0\n"
       "set my.stage_frame 0\nset my.score 0\nset my.hi_score 0",
       "名前テオン\r\rHP:3\r\rエナジー:★★\r\rブルーボム:ΦΦΦ\r\r弾:0\r\rSTAGE:1\r距離:1Km\r\r"
       "スコア:0pt.\r(Hi-score:0pt.)",
       "LV:0\rExp.:0/10", "コンボ:1\r(最大コンボ:0)"},
      {"set my.hp 0\nset my.energy 0\nset my.bombs -2\nset my.shots_fired 57\nset my.stage 6\n"
       "set my.stage_frame 998\nset my.score -40\nset my.hi_score 1234567\nset my.level 3\n"
       "set my.exp 25\nset globals.max_combo 12\nset globals.combo_gauge 50\nset globals.combo 7",
       "名前テオン\r\rHP:0\r\rエナジー:\r\rブルーボム:\r\r弾:57\r\rSTAGE:7\r距離:999Km\r\r"
       "スコア:-40pt.\r(Hi-score:1234567pt.)",
       "LV:3\rExp.:25/40", "コンボ:7\r(最大コンボ:12)"},
  };
  for (const Case& c : cases) {
    InRun t;
    t.Run(c.set);
    t.Run("tick");
    EXPECT_EQ(t.form().c.state_l->text, c.state);
    EXPECT_EQ(t.form().c.lv_l2->text, c.lv);
    EXPECT_EQ(t.form().c.combo_l2->text, c.combo);
  }
}

TEST(Play, ExperienceGaugeTakesProgressBeforeItsMaximum) {
  InRun t;
  t.Run("set my.exp 30\nset my.level 0\ntick");
  // Progress 30 is clamped to the old maximum 100? No: 30 fits; the maximum becomes 10,
  // which lowers the progress to 10.
  EXPECT_EQ(t.form().c.lv_l->max(), 10);
  EXPECT_EQ(t.form().c.lv_l->progress(), 10);
  t.Run("set my.level 2\nset my.exp 25\ntick");
  // Progress 25 is clamped to the maximum of 10 still set, then the maximum becomes 30.
  EXPECT_EQ(t.form().c.lv_l->max(), 30);
  EXPECT_EQ(t.form().c.lv_l->progress(), 10);
}

TEST(Play, KeysDuringARun) {
  InRun t;
  World& w = t.world();
  t.Run("down Left\ndown Up");
  EXPECT_EQ(w.key_left, 1);
  EXPECT_EQ(w.key_up, 1);
  t.Run("up Left");
  EXPECT_EQ(w.key_left, 0);
  // Holding X with energy spends a point on the press and on every repeat; once empty,
  // the next repeat fires a shot and holds the key.
  t.Run("set my.energy 3\ndown X\ndown X\ndown X");
  EXPECT_EQ(w.my.energy, 0);
  EXPECT_EQ(t.NewLog(), "1 sound 3 up.wav\n1 sound 3 up.wav\n1 sound 3 up.wav\n");
  EXPECT_EQ(w.shot_key, 0);
  t.Run("down X");
  EXPECT_EQ(w.shot_key, 1);
  t.Run("down Z\ndown Z");
  EXPECT_EQ(w.shout_key, 1);
  t.Run("up Z\nup X");
  EXPECT_EQ(w.shout_key, 0);
  EXPECT_EQ(w.shot_key, 0);
  t.Run("set my.bombs 1\ndown C\ndown C");
  EXPECT_EQ(w.my.bombs, 0);
  EXPECT_EQ(t.NewLog(), "1 sound 2 bluebom.wav\n");
  t.Run("down Space");
  EXPECT_EQ(w.paused, 1);
  t.Run("down Right\ndown X\nset my.bombs 2\ndown C");
  EXPECT_EQ(w.key_right, 0);  // paused: the play keys do nothing
  EXPECT_EQ(w.my.bombs, 2);
  EXPECT_EQ(t.NewLog(), "1 sound 3 no.wav\n");
}

TEST(Play, AfterTheRunOnlyXActsAndReturnsToTheTitle) {
  InRun t;
  World& w = t.world();
  t.Run("set globals.game_over 1\nset globals.shot_key 2\nset globals.shout_key 2");
  t.Run("down Space\nup Z\ndown Left");
  EXPECT_EQ(w.paused, 0);
  EXPECT_EQ(w.shout_key, 2);  // a release during game over is not seen
  EXPECT_EQ(w.key_left, 0);
  EXPECT_EQ(t.NewLog(), "");
  // During the ending, X waits until stage frame 100.
  t.Run("set globals.ending 1\nset my.stage_frame 99\ndown X");
  EXPECT_FALSE(t.form().c.start_box->visible);
  t.Run("set my.stage_frame 100\ndown X");
  EXPECT_TRUE(t.form().c.start_box->visible);
  EXPECT_EQ(w.shot_key, 0);
  EXPECT_EQ(t.NewLog(), "1 music not\n");
}

}  // namespace
}  // namespace v6
