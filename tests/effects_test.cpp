// The effect list: its ring, the kinds' lives, images and random draws, the pop-up texts,
// the bursts' borrowed pen colours, the lightning, the stage zoom and the energy barrier.
#include "sim/effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/effect_barrier.h"
#include "sim/effect_list.h"
#include "sim/shell.h"

namespace v6 {
namespace {

constexpr int32_t kX = 150, kY = 200;

World EffectWorld() {
  World w;
  w.cg.SetSize(450, 600);
  w.cg2.SetSize(450, 600);
  w.bak.SetSize(300, 400);
  w.bak2.SetSize(300, 400);
  w.my.x = 100, w.my.y = 300;
  w.rng.set_seed(12345);
  return w;
}

// A colour that tells every pixel of the 450 x 600 frame image apart, and is never black.
Colour PatternAt(int x, int y) { return static_cast<Colour>((x + 1) | ((y + 1) << 10)); }
void FillPattern(Canvas& c) {
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) c.bitmap().SetPixel(x, y, PatternAt(x, y));
  }
}

// How many draws of the generator lead from one seed to the other.
int DrawsBetween(uint32_t before, uint32_t after) {
  Random r(before);
  for (int n = 0; n < 2000; ++n, r.R(1)) {
    if (r.seed() == after) return n;
  }
  return -1;
}

int CountKind(const World& w, int32_t kind) {
  int n = 0;
  for (const Effect& e : w.fx) n += e.age != 0 && e.kind == kind;
  return n;
}

TEST(EffectList, RingOverwritesTheOldestEntryWhateverItsState) {
  World w = EffectWorld();
  AddEffect(w, 10, 20, 4, "ボム");
  EXPECT_EQ(w.fx_pos, 1);
  for (int i = 0; i < 3; ++i) StepEffects(w);
  ASSERT_EQ(w.fx[1].age, 4);  // still rising
  // Entries 0 to 499: the 500th effect after start passes 499 and lands in entry 0.
  for (int n = 2; n <= 500; ++n) AddEffect(w, n, n, 99, "");
  EXPECT_EQ(w.fx_pos, 0);
  EXPECT_EQ(w.fx[0].x, 500);
  EXPECT_EQ(w.fx[499].x, 499);
  AddEffect(w, 7, 8, 2, "");
  EXPECT_EQ(w.fx_pos, 1);
  EXPECT_EQ(w.fx[1].age, 1);
  EXPECT_EQ(w.fx[1].x, 7);
  EXPECT_EQ(w.fx[1].y, 8);
  EXPECT_EQ(w.fx[1].kind, 2);
  EXPECT_EQ(w.fx[1].text, "");
  EXPECT_EQ(w.fx[2].x, 2);
}

// Images a kind draws on in its first frame.
constexpr unsigned kNone = 0, kCg = 1, kBak = 2, kBak2 = 4;

TEST(EffectList, KindsLiveTheirFramesAndDrawWhereTheyShould) {
  struct Case {
    int32_t kind;
    int32_t ends_after;  // steps until the entry is free; 0: it stays live
    unsigned where;
    int draws;  // random draws in the first frame; -1: depends on the draws themselves
  };
  const Case cases[] = {
      {2, 30, kBak, 0},        {3, 40, kBak, 0},          {4, 450, kBak, 0},
      {5, 30, kBak, 0},        {7, 0, kBak, 21},          {8, 30, kBak2, 0},
      {9, 14, kBak2, 1},       {10, 25, kBak, -1},        {11, 15, kBak, 1},
      {12, 15, kCg, 24},       {13, 15, kBak, 55},        {14, 40, kBak, 0},
      {15, 30, kBak, 0},       {16, 30, kBak | kBak2, 0}, {17, 20, kBak | kBak2, 0},
      {18, 20, kCg | kBak, 0}, {19, 15, kCg | kBak, 0},   {20, 15, kCg | kBak, 10},
      {27, 0, kBak, 21},       {28, 30, kBak, 0},         {29, 40, kBak, 0},
      {6, 0, kNone, 0},  // not a kind: only aged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    World w = EffectWorld();
    AddEffect(w, kX, kY, c.kind, "12p.");
    FillPattern(w.cg), FillPattern(w.bak), FillPattern(w.bak2);
    const Bitmap cg = w.cg.bitmap(), bak = w.bak.bitmap(), bak2 = w.bak2.bitmap();
    w.bak.SetBrushClear();
    const uint32_t seed = w.rng.seed();
    StepEffects(w);
    const unsigned where = (w.cg.bitmap() != cg ? kCg : 0) | (w.bak.bitmap() != bak ? kBak : 0) |
                           (w.bak2.bitmap() != bak2 ? kBak2 : 0);
    EXPECT_EQ(where, c.where);
    if (c.draws >= 0) {
      EXPECT_EQ(DrawsBetween(seed, w.rng.seed()), c.draws);
    }
    EXPECT_FALSE(w.bak.BrushClear());
    int steps = 1;
    while (w.fx[1].age != 0 && steps < 600) StepEffects(w), ++steps;
    EXPECT_EQ(w.fx[1].age == 0 ? steps : 0, c.ends_after);
  }
}

// Keeps a copy of the frame image at each immediate repaint.
class RecordingShell : public Shell {
 public:
  explicit RecordingShell(const World& w) : world_(w) {}
  void Repaint() override { shown.push_back(world_.cg.bitmap()); }
  std::vector<Bitmap> shown;

 private:
  const World& world_;
};

TEST(StageZoom, CopiesAGrowingCentreOfTheFieldAndShowsItAtOnce) {
  struct Case {
    int32_t age;  // the age of the frame
    int dx, dy;   // a pixel of the field
    int sx, sy;   // where it was copied from; -1: black
  };
  const Case cases[] = {
      {2, 0, 0, 130, 130},  {2, 299, 399, 169, 269},  {2, 150, 200, 150, 200}, {9, 0, 0, 60, 60},
      {15, 17, 33, 17, 33}, {16, 0, 0, -1, -1},       {16, 9, 200, -1, -1},    {16, 150, 9, -1, -1},
      {16, 10, 10, 0, 0},   {16, 299, 399, 308, 408},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "age " << c.age << " at " << c.dx << "," << c.dy);
    World w = EffectWorld();
    RecordingShell shell(w);
    w.shell = &shell;
    AddEffect(w, 150, 300, 12, "");
    w.fx[1].age = c.age - 1;
    FillPattern(w.cg);
    StepEffects(w);
    ASSERT_EQ(shell.shown.size(), 1u);
    const Colour expect = c.sx < 0 ? 0 : PatternAt(c.sx, c.sy);
    EXPECT_EQ(shell.shown[0].Pixel(c.dx, c.dy), expect);
    EXPECT_EQ(w.fx[1].age, c.age >= 16 ? 0 : c.age);
  }
}

// A canvas with the text drawn as the pop-ups must draw it.
Bitmap TextAt(int x, int y, int points, Colour colour, const std::string& text) {
  Canvas c(300, 400);
  c.SetBrushClear();
  c.SetFontSize(points);
  c.font().bold = true;
  c.font().colour = colour;
  c.TextOut(x, y, text);
  return c.bitmap();
}

TEST(PopUpText, FloatTextRisesOnePixelAFrameForFourHundredFiftyFrames) {
  struct Case {
    int32_t y;
    int steps;     // frames stepped
    int32_t at_y;  // where that frame draws the text
    Colour colour;
  };
  const Case cases[] = {{400, 1, 398, 0xBBAB91}, {400, 2, 397, 0xA6926F}, {460, 450, 9, 0xD0C5B3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    World w = EffectWorld();
    AddEffect(w, 40, c.y, 4, "ライフUP");
    for (int i = 0; i < c.steps; ++i) {
      w.bak.bitmap().Fill(0);
      StepEffects(w);
    }
    EXPECT_EQ(w.bak.bitmap(), TextAt(40, c.at_y, 10, c.colour, "ライフUP"));
  }
  // Drawn at ages 2 to 451: from y 400 that is 398 down to -51.
  World w = EffectWorld();
  AddEffect(w, 40, 400, 4, "x");
  for (int i = 0; i < 449; ++i) StepEffects(w);
  EXPECT_EQ(w.fx[1].age, 450);
  StepEffects(w);
  EXPECT_EQ(w.fx[1].age, 0);
}

TEST(PopUpText, ScoreTextSizeGrowsWithItsLengthInCodePageBytes) {
  struct Case {
    std::string text;
    int points;
  };
  const Case cases[] = {
      {"123p.", 14},                       // 5 bytes
      {"ライフUP", 20},                    // 8 bytes in the code page, 11 in UTF-8
      {"ショットアップだよ", 40},          // 18 bytes
      {"123456789012345678901234p.", 40},  // 26 bytes, held at 40
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    World w = EffectWorld();
    AddEffect(w, 30, 300, 5, c.text);
    StepEffects(w);
    Canvas expect;
    expect.SetFontSize(c.points);
    EXPECT_EQ(w.bak.font().height, expect.font().height);
    EXPECT_EQ(w.bak.bitmap(), TextAt(30, 300 - 2 - 10, c.points, 0xBBAB91, c.text));
  }
}

TEST(Bursts, RingsBorrowThePenColourInTheirFirstTwoFrames) {
  struct Case {
    int32_t kind;
    int32_t radius2, radius3, radius4;  // a ring's radius at ages 2, 3 and 4
  };
  const Case cases[] = {{2, 16, 21, 24}, {28, 16, 21, 24}, {14, 50, 70, 90}, {29, 50, 70, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    World w = EffectWorld();
    AddEffect(w, kX, kY, c.kind, "");
    w.bak.SetPenColour(0x123456);
    StepEffects(w);
    EXPECT_EQ(w.bak.bitmap().Pixel(kX, kY - c.radius2), 0x123456u);
    w.bak.SetPenColour(0x654321);
    StepEffects(w);
    EXPECT_EQ(w.bak.bitmap().Pixel(kX, kY - c.radius3), 0x654321u);
    StepEffects(w);
    EXPECT_EQ(w.bak.bitmap().Pixel(kX, kY - c.radius4), 0xFFFFFFu);  // a div 2 = 2
    EXPECT_EQ(w.bak.PenWidth(), 1);
  }
}

TEST(Bursts, ShockwaveRingsRunThroughTheirColoursAndBackAgain) {
  struct Case {
    int32_t kind, age;
    Colour pen;
  };
  const Case cases[] = {{14, 4, 0xFFFFFF},  {14, 26, 0x7B8662}, {14, 28, 0x9F9948},
                        {14, 41, 0xFF09FF}, {29, 10, 0xFFFF00}, {29, 41, 0xFFB900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at " << c.age);
    World w = EffectWorld();
    AddEffect(w, kX, kY, c.kind, "");
    w.fx[1].age = c.age - 1;
    StepEffects(w);
    EXPECT_EQ(w.bak.PenColour(), c.pen);  // what the next drawing on bak inherits
  }
}

TEST(Lightning, StrikesFromTheCatInAlternatingColoursThenIdles) {
  struct Case {
    int32_t kind;
    Colour even, odd;
  };
  const Case cases[] = {{7, 0xFF00FF, 0x752275}, {27, 0x800000, 0xC08000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    World w = EffectWorld();
    AddEffect(w, 200, 100, c.kind, "");
    for (int32_t a = 2; a <= 12; ++a) {
      w.bak.bitmap().Fill(0);
      StepEffects(w);
      const Colour at_cat = w.bak.bitmap().Pixel(w.my.x, w.my.y);
      EXPECT_EQ(at_cat, a >= 7 ? 0 : a % 2 == 0 ? c.even : c.odd) << "age " << a;
    }
    EXPECT_EQ(w.fx[1].age, 12);
  }
}

// Counts what the barrier pays, and when.
struct PayLog {
  int level_ups = 0;
  std::vector<std::vector<int32_t>> scores;  // x, y, base, fx_pos at the call
  BarrierPay Pay() {
    return {[this](World&) { ++level_ups; },
            [this](World& w, int32_t x, int32_t y, int32_t base) {
              scores.push_back({x, y, base, w.fx_pos});
            }};
  }
};

te BulletAt(int32_t x, int32_t y, int32_t kind) {
  te b;
  b.x = x, b.y = y, b.kind = kind, b.size = 3, b.age = 5;
  return b;
}

TEST(Barrier, StrikesBulletsForExperienceExceptTheLastCatsOwnKind) {
  struct Case {
    int32_t cat, kind;
    bool struck;
    int points;
  };
  const Case cases[] = {{8, 15, false, 0}, {0, 15, true, 1}, {8, 7, true, 2},
                        {3, 16, true, 2},  {3, 1, true, 1},  {8, 14, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cat " << c.cat << " kind " << c.kind);
    World w = EffectWorld();
    w.chosen_cat = c.cat;
    w.bullets[640] = BulletAt(kX + 5, kY - 5, c.kind);
    PayLog log;
    StrikeWithBarrier(w, kX, kY, 21, log.Pay());
    EXPECT_EQ(w.bullets[640].age, c.struck ? 0 : 5);
    EXPECT_EQ(log.level_ups, c.points);
    EXPECT_EQ(CountKind(w, 9), c.struck ? 1 : 0);
    if (c.struck) {
      EXPECT_EQ(w.fx[1].x, kX + 5);
      EXPECT_EQ(w.fx[1].y, kY - 5);
    }
  }
}

TEST(Barrier, StrikesWhatItsSquareMeets) {
  struct Case {
    int32_t x, y, age;
    bool struck;
  };
  // Reach 21 around (150, 200); the bullets' half-size is 3.
  const Case cases[] = {{174, 200, 5, false}, {173, 200, 5, true},  {126, 200, 5, false},
                        {127, 200, 5, true},  {150, 224, 5, false}, {150, 223, 5, true},
                        {150, 176, 5, false}, {150, 177, 5, true},  {150, 200, 0, false},
                        {150, 200, -2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " age " << c.age);
    World w = EffectWorld();
    w.bullets[0] = BulletAt(c.x, c.y, 1);
    w.bullets[0].age = c.age;
    PayLog log;
    StrikeWithBarrier(w, kX, kY, 21, log.Pay());
    EXPECT_EQ(log.level_ups, c.struck ? 1 : 0);
    EXPECT_EQ(w.bullets[0].age, c.struck ? 0 : c.age);
  }
}

TEST(Barrier, WearsAnEnemyDownThenScoresIt) {
  World w = EffectWorld();
  te& e = w.enemies[49];
  e.x = kX - 30, e.y = kY, e.size = 10, e.hp = 2, e.age = 7;  // its box reaches x 130
  PayLog log;
  StrikeWithBarrier(w, kX, kY, 21, log.Pay());
  EXPECT_EQ(e.hp, 1);
  EXPECT_EQ(e.age, 7);
  EXPECT_EQ(log.level_ups, 0);
  EXPECT_TRUE(log.scores.empty());
  StrikeWithBarrier(w, kX, kY, 21, log.Pay());
  EXPECT_EQ(e.hp, 0);
  EXPECT_EQ(e.age, 0);
  EXPECT_EQ(log.level_ups, 1);
  // The score pops up before the enemy's second sparkle is added.
  EXPECT_EQ(log.scores, (std::vector<std::vector<int32_t>>{{kX - 30, kY, 1, 1}}));
  EXPECT_EQ(CountKind(w, 9), 2);
  EXPECT_EQ(w.fx[2].x, kX - 30);
}

// A world where experience points never bring a level-up, so that the barrier's strike
// pays nothing that changes the field.
World BarrierWorld() {
  World w = EffectWorld();
  w.my.level = 1000, w.my.exp_step = 1000;
  return w;
}

TEST(Barrier, BossInsideStaysAtOneHitPointAndSparklesEveryFrame) {
  World w = BarrierWorld();
  te& boss = w.enemies[3];
  // Its box just meets the barrier's first square, 21 pixels around the centre.
  boss.x = kX + 50, boss.y = kY, boss.size = 30, boss.hp = 3, boss.age = 100, boss.boss = 1;
  AddEffect(w, kX, kY, 8, "");
  const int32_t hp_after[] = {2, 1, 1, 1, 1, 1};
  int frame = 0;
  for (int32_t hp : hp_after) {
    StepEffects(w);
    ++frame;
    EXPECT_EQ(boss.hp, hp) << "frame " << frame;
    EXPECT_EQ(boss.age, 100);
    EXPECT_EQ(CountKind(w, 9), frame);
  }
}

TEST(Barrier, LivesByItsStrengthAndTheCatsLevel) {
  struct Case {
    int32_t barrier, level, life;
  };
  const Case cases[] = {{0, 0, 30}, {10, 5, 45}, {10, 30, 70}, {10, 40, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.barrier << " " << c.level);
    World w = EffectWorld();
    w.my.barrier = c.barrier, w.my.level = c.level;
    AddEffect(w, kX, kY, 8, "");
    int steps = 0;
    while (w.fx[1].age != 0 && steps < 200) StepEffects(w), ++steps;
    EXPECT_EQ(steps, c.life);
  }
  // A level gained from the frame's own strike already lengthens it.
  World w = EffectWorld();
  w.bullets[0] = BulletAt(kX, kY, 1);
  const BarrierPay pay{[](World& w) { w.my.level += 1; }, [](World&, int32_t, int32_t, int32_t) {}};
  EXPECT_EQ(StepBarrier(w, {2, kX, kY}, pay), 31);
}

TEST(Barrier, SparklesWrappingOntoItsOwnEntryLeaveItsEndToThatEntry) {
  // 500 bullets in the barrier: their sparkles fill entries 2..499, wrap to entry 0 and
  // then onto the barrier's own entry 1. Sparkles behind the barrier in the list are
  // stepped at once; the one in entry 0 waits for the next frame.
  struct Case {
    bool last_frame;
    int32_t age1;  // entry 1 after the step
  };
  for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.last_frame);
    World w = BarrierWorld();  // the barrier lives 60 frames
    for (int i = 0; i < 500; ++i) w.bullets[i] = BulletAt(kX, kY, 1);
    AddEffect(w, kX, kY, 8, "");
    w.fx[1].age = c.last_frame ? 60 : 10;
    StepEffects(w);
    EXPECT_EQ(w.fx_pos, 1);
    EXPECT_EQ(w.fx[1].age, c.age1);
    EXPECT_EQ(w.fx[1].kind, 9);
    EXPECT_EQ(w.fx[2].age, 2);
    EXPECT_EQ(w.fx[499].age, 2);
    EXPECT_EQ(w.fx[0].age, 1);
    EXPECT_EQ(w.fx[0].kind, 9);
  }
}

// The hit flash tosses a coin for each of its sixty places and draws an angle only for the
// places that get a bar, one place after the other, whatever the tosses give.
TEST(HitFlash, TossesForEachPlaceAndDrawsAnAngleOnlyForABar) {
  for (const uint32_t seed : {1u, 77u, 123456u, 0xDEADBEEFu}) {
    SCOPED_TRACE(seed);
    World w = EffectWorld();
    AddEffect(w, kX, kY, 10, "");
    w.rng.set_seed(seed);
    Random replay(seed);
    int bars = 0;
    for (int place = 0; place < 60; ++place) {
      if (replay.R(2) == 0) replay.R(15), ++bars;
    }
    const Bitmap before = w.bak.bitmap();
    StepEffects(w);
    EXPECT_EQ(w.rng.seed(), replay.seed());
    EXPECT_EQ(w.bak.bitmap() != before, bars > 0);
  }
}

}  // namespace
}  // namespace v6
