// The stage flow: the clear-bonus lines with what they pay, the next stage, the last
// stage's GAME CLEAR and the ending, game over, and X back to the title.
#include "sim/stage_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/records.h"
#include "sim/shell.h"
#include "tests/session_fixture.h"
#include "tests/sound_log.h"

namespace v6 {
namespace {

struct FlowWorld {
  World w;
  v6test::SoundLog sound;
  FlowWorld() {
    w.sound = &sound;
    w.bak.SetSize(300, 400);
    w.cg2.SetSize(450, 600);
    w.my.x = 150, w.my.y = 300;
    w.my.hp = 3, w.my.energy = 1, w.my.bombs = 2;
    w.rng.set_seed(99);
  }
  // The clear phase from the boss's fall (1010) through `last`.
  void ClearPhaseTo(int32_t last) {
    for (int32_t f = 1010; f <= last; ++f) {
      w.my.stage_frame = f;
      w.bak.FillRect({0, 0, 300, 400}, 0);
      w.bak.SetBrushClear();
      w.bak.SetFontSize(12);
      w.bak.font().colour = 0xFFFFFF;
      DrawClearBonus(w);
    }
  }
  // Whether the line at height y has been drawn in the last frame.
  bool LineAt(int32_t y) const {
    for (int32_t row = y; row < y + 14; ++row) {
      for (int32_t x = 10; x < 200; ++x) {
        if (w.bak.bitmap().Pixel(x, row) != 0) return true;
      }
    }
    return false;
  }
};

TEST(ClearBonus, LinesAppearOneByOneAndPayOnce) {
  struct Case {
    const char* what;
    int32_t max_combo, miss_count, shots_fired;
    std::vector<bool> lines;  // at y 30, 50, 70, 90, 110, 130 by frame 1080
    int32_t hp, energy, bombs, score;
  };
  const Case cases[] = {
      {"no miss, combo 500", 500, 0, 3, {true, true, true, true, true, true}, 5, 3, 3, 700},
      {"a miss, combo 499", 499, 1, 0, {true, true, false, true, true, false}, 4, 2, 2, 1000},
      {"a long volley: the score goes below 0",
       10,
       2,
       25,
       {true, true, false, true, true, false},
       4,
       2,
       2,
       -1500},
  };
  for (const Case& c : cases) {
    FlowWorld h;
    h.w.max_combo = c.max_combo, h.w.my.miss_count = c.miss_count;
    h.w.my.shots_fired = c.shots_fired;
    h.w.my.score = 1000, h.w.my.hi_score = 1000;
    h.ClearPhaseTo(1080);
    SCOPED_TRACE(c.what);
    const int32_t ys[] = {30, 50, 70, 90, 110, 130};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(h.LineAt(ys[i]), c.lines[i]) << "line at " << ys[i];
    EXPECT_EQ(h.w.my.hp, c.hp);
    EXPECT_EQ(h.w.my.energy, c.energy);
    EXPECT_EQ(h.w.my.bombs, c.bombs);
    EXPECT_EQ(h.w.my.score, c.score);
    EXPECT_EQ(h.w.my.hi_score, 1000);
  }
  // Each line waits for its frame: at 1029 only the first two stand and nothing past the
  // first bonus is paid.
  FlowWorld early;
  early.w.max_combo = 900;
  early.ClearPhaseTo(1029);
  EXPECT_TRUE(early.LineAt(50));
  EXPECT_FALSE(early.LineAt(70));
  EXPECT_EQ(early.w.my.hp, 4);
}

TEST(StartStage, TheNextStageStartsAfresh) {
  FlowWorld h;
  h.w.my.stage = 2, h.w.my.stage_frame = 1080;
  h.w.my.miss_count = 3, h.w.my.shots_fired = 40;
  h.w.combo = 12, h.w.lv_bonus = 4, h.w.max_combo = 30;
  Random ref(99);
  const int32_t piece = ref.R(5);
  const char* music[] = {"1.mid", "newpower.mid", "trueearth.mid", "hito.mid", "hosi.mid"};
  StartStage(h.w);
  EXPECT_EQ(h.w.my.stage, 3);
  EXPECT_EQ(h.w.my.stage_frame, 0);
  EXPECT_EQ(h.w.my.miss_count, 0);
  EXPECT_EQ(h.w.my.shots_fired, 0);
  EXPECT_EQ(h.w.combo, 0);
  EXPECT_EQ(h.w.lv_bonus, 0);
  EXPECT_EQ(h.w.max_combo, 0);
  EXPECT_EQ(h.w.game_over, 0);
  EXPECT_EQ(h.w.fx[h.w.fx_pos].kind, 12);
  EXPECT_EQ(h.sound.played,
            (std::vector<std::string>{"2 start.wav", std::string("music ") + music[piece]}));
}

TEST(StartStage, TheZoomEnlargesTheFieldsCentreElevenTimes) {
  FlowWorld h;
  // A 6-pixel dot at the centre grows by 1.25 a pass, less what whole pixels lose: after
  // eleven passes it lies between 6 * 1.2^11 (44) and 6 * 1.25^11 (70) pixels wide.
  h.w.cg2.FillRect({0, 0, 450, 600}, 0);
  h.w.cg2.FillRect({222, 297, 228, 303}, 0x00FF00);
  h.w.my.stage = 0;
  StartStage(h.w);
  int lit = 0;
  for (int x = 0; x < 450; ++x) lit += h.w.cg2.bitmap().Pixel(x, 300) == 0x00FF00;
  EXPECT_GT(lit, 44);
  EXPECT_LT(lit, 70);
}

// Counts the ends of runs the world reports.
struct EndsShell final : Shell {
  int ended = 0;
  void RunEnded() override { ++ended; }
};

TEST(GameOver, EndsTheRunWithItsSoundAndSilence) {
  FlowWorld h;
  EndsShell shell;
  h.w.shell = &shell;
  GameOver(h.w);
  EXPECT_EQ(h.w.game_over, 1);
  EXPECT_EQ(h.sound.played, (std::vector<std::string>{"3 over.wav", "music not"}));
  EXPECT_EQ(shell.ended, 1);
  // The last stage cleared ends the run too; the next stage does not.
  h.w.my.stage = 6;
  StartStage(h.w);
  EXPECT_EQ(shell.ended, 2);
  h.w.my.stage = 3;
  StartStage(h.w);
  EXPECT_EQ(shell.ended, 2);
}

TEST(StageFlow, TheRecordsAreSavedWhenTheRunEndsNotOnlyAtClose) {
  const std::string root = v6test::RootWithRecords("saved");
  v6test::Session s(root, 1);
  s.Run("tick\ndown Enter\nup Enter\ndown Enter\nup Enter\nset my.hi_score 777");
  for (int n = 0; n < 3000 && !s.world().game_over; ++n) s.Run("tick");
  ASSERT_EQ(s.world().game_over, 1) << "the cat was never shot down";
  // Read back while the program still runs, as after a crash or a kill.
  tmy saved;
  NameTable names;
  ASSERT_FALSE(LoadRecords(root, saved, names));
  EXPECT_EQ(saved.play_count, 1);
  EXPECT_EQ(saved.hi_score, 777);
  EXPECT_FALSE(v6test::ReadText(root + "/記録.txt").empty());
}

// A run of cat 0 started in a headless session.
struct RunOfCat0 {
  v6test::Session s;
  explicit RunOfCat0(const std::string& tag) : s(v6test::RootWithRecords(tag), 8) {
    s.Run("tick\ndown Enter\nup Enter\ndown Enter\nup Enter\ntick");
  }
};

TEST(StageFlow, ClearingTheLastStageShowsGameClearAndStartsTheEnding) {
  RunOfCat0 r("clear6");
  r.s.Run("answer ok 3\nset my.stage 6\nset my.stage_frame 1078\ntick 2");
  const std::string log = r.s.NewLog();
  EXPECT_NE(log.find("box GAME CLEAR!! -> ok"), std::string::npos) << log;
  EXPECT_NE(log.find("music end.mid"), std::string::npos);
  const World& w = r.s.world();
  EXPECT_EQ(w.my.stage, 7);
  EXPECT_EQ(w.ending, 1);
  EXPECT_EQ(w.game_over, 1);
  EXPECT_EQ(w.my.hp, 0);
  EXPECT_EQ(w.my.guard, 0);
  // The ending runs its own schedule: no waves, no boss, the counter held below 1000.
  r.s.Run("tick 1100");
  EXPECT_EQ(r.s.world().my.stage, 7);
  EXPECT_GE(r.s.world().my.stage_frame, 998);
  EXPECT_LE(r.s.world().my.stage_frame, 999);
}

TEST(StageFlow, XReturnsToTheTitleAfterTheRun) {
  struct Case {
    const char* what;
    int32_t ending, stage_frame;
    bool returns;
  };
  const Case cases[] = {
      {"the ending before frame 100", 1, 60, false},
      {"the ending at frame 100", 1, 99, true},
      {"a game over at frame 20", 0, 19, true},
  };
  for (const Case& c : cases) {
    RunOfCat0 r(std::string("x").append(std::to_string(c.stage_frame)));
    r.s.Run("set globals.game_over 1\nset globals.ending " + std::to_string(c.ending) +
            "\nset my.stage_frame " + std::to_string(c.stage_frame) + "\ntick\ndown X\nup X");
    const bool title = r.s.form().c.start_box->visible;
    EXPECT_EQ(title, c.returns) << c.what;
  }
}

}  // namespace
}  // namespace v6
