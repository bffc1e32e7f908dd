// The enemy bullets: the ring search, each kind's set-up and motion, the draws they make
// from the one generator, the field bounds and the hits on the cat.
#include "sim/bullets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/session_fixture.h"
#include "tests/sound_log.h"

namespace v6 {
namespace {

// A world in play with its field images sized, the cat at (150, 300) with 3 hit points.
struct Field : ::testing::Test {
  Field() {
    w.cg.SetSize(450, 600);
    w.bak.SetSize(300, 400);
    w.bak2.SetSize(300, 400);
    w.sound = &sounds;
    w.rng.set_seed(20240601);
    w.my.x = 150, w.my.y = 300;
    w.my.hp = 3;
    w.my.guard = 1;
  }
  // Spawns one bullet and returns its slot.
  te& Spawn(int32_t x, int32_t y, int32_t angle, int32_t speed, int32_t kind) {
    SpawnBullet(w, x, y, angle, speed, kind);
    return w.bullets[w.bullet_pos];
  }
  // A live bullet of the kind put straight into slot 0, without the spawn's jitter.
  te& Put(int32_t kind, int32_t x, int32_t y, int32_t size) {
    te& b = w.bullets[0];
    b = te{};
    b.kind = kind, b.x = x, b.y = y, b.size = size, b.age = 1;
    return b;
  }
  v6test::SoundLog sounds;
  World w;
};

// How many draws the generator made between two of its states.
int DrawsBetween(Random from, const Random& to) {
  for (int n = 0; n < 100; ++n, from.R(2)) {
    if (from.seed() == to.seed()) return n;
  }
  return -1;
}

// The kinds and places of the effects added since the list's ring stood at `pos`.
struct Added {
  int32_t kind, x, y;
  bool operator==(const Added&) const = default;
};
std::vector<Added> EffectsSince(const World& w, int32_t pos) {
  std::vector<Added> added;
  while (pos != w.fx_pos && added.size() < 10) {
    pos = (pos + 1) % kEffectEntries;
    added.push_back({w.fx[pos].kind, w.fx[pos].x, w.fx[pos].y});
  }
  return added;
}

using RingSearch = Field;

TEST_F(RingSearch, SkipsBusySlotsWithWrapAndDropsWhenAllAreBusy) {
  struct Case {
    int32_t pos;
    std::vector<int> busy;
    int32_t slot;
  };
  const Case cases[] = {
      {5, {}, 6},             // the slot after the ring position
      {5, {6, 7}, 8},         // busy slots skipped
      {698, {699, 0, 1}, 2},  // wraps past 699, never into slot 700
      {699, {}, 0},           // the advance itself wraps
      {1000, {}, 0},          // a position past the ring starts it over
  };
  for (const Case& c : cases) {
    for (te& b : w.bullets) b.age = 0;
    for (int i : c.busy) w.bullets[i].age = 7;
    w.bullet_pos = c.pos;
    const te& b = Spawn(40, 50, 30, 4, 5);
    EXPECT_EQ(w.bullet_pos, c.slot) << "from " << c.pos;
    EXPECT_EQ(b.age, 1);
    EXPECT_EQ(w.bullets[700].age, 0);
  }

  // All 700 busy: the search goes once round and stops where it began; nothing changes.
  for (int i = 0; i < kBulletSlots; ++i) w.bullets[i] = te{.kind = 3, .x = i, .age = 9};
  w.bullet_pos = 41;
  const Random before = w.rng;
  SpawnBullet(w, 10, 10, 0, 0, 0);
  EXPECT_EQ(w.bullet_pos, 42);
  for (int i = 0; i < kBulletSlots; ++i) {
    ASSERT_EQ(w.bullets[i].age, 9) << i;
    ASSERT_EQ(w.bullets[i].x, i) << i;
  }
  EXPECT_EQ(w.bullets[700].age, 0);
  EXPECT_EQ(DrawsBetween(before, w.rng), 0);  // a dropped Pellet draws no jitter
}

TEST_F(RingSearch, EachKindSetsUpItsSizeSideStepOriginAndTarget) {
  // vx and a: -1 = left as the slot held them.
  struct Case {
    int32_t kind, x, size, vx, a;
    bool target_is_cat;
  };
  const Case cases[] = {
      {1, 149, 3, 3, -1, false},  {1, 150, 3, -3, -1, false},  // toward the cat at x 150
      {5, 40, 3, 40, 60, false},  {6, 40, 4, 40, 60, false},   {7, 40, 6, 40, 60, false},
      {8, 149, 4, 10, -1, false}, {8, 150, 4, -10, -1, false}, {9, 40, 4, 40, 60, false},
      {10, 40, 2, 40, 60, false}, {11, 40, 3, 40, 60, false},  {12, 40, 3, 40, 60, true},
      {13, 40, 3, 40, 60, false}, {14, 40, 3, 40, 60, false},  {15, 40, 1, 40, 60, false},
      {16, 40, 3, 40, 60, true},  {4, 40, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    w.bullets[w.bullet_pos + 1] = te{.vx = -1, .a = -1, .size = -1, .hp = 77};
    const te& b = Spawn(c.x, 60, 123, 9, c.kind);
    EXPECT_EQ(b.size, c.size) << "kind " << c.kind;
    EXPECT_EQ(b.vx, c.vx) << "kind " << c.kind;
    EXPECT_EQ(b.a, c.a) << "kind " << c.kind;
    EXPECT_EQ(b.b, c.target_is_cat ? 150 : c.x) << "kind " << c.kind;
    EXPECT_EQ(b.c, c.target_is_cat ? 300 : 60) << "kind " << c.kind;
    EXPECT_EQ(b.x, c.x);
    EXPECT_EQ(b.y, 60);
    EXPECT_EQ(b.d, 123);
    EXPECT_EQ(b.e, 9);
    EXPECT_EQ(b.kind, c.kind);
    EXPECT_EQ(b.hp, 77);  // fields bullets do not use keep what the slot held
  }

  // A SpreadPellet drifts left from an even slot and right from an odd one.
  w.bullet_pos = 99;
  EXPECT_EQ(Spawn(100, 60, 0, 0, 2).vx, -2);
  EXPECT_EQ(Spawn(100, 60, 0, 0, 2).vx, 2);
}

TEST_F(RingSearch, PelletsStartJitteredInXThenYAroundAKeptSpawnPoint) {
  for (int32_t kind : {0, 3}) {
    for (int i = 0; i < 40; ++i) {
      Random expect = w.rng;
      const int32_t dx = expect.R(11) - 5;
      const int32_t dy = expect.R(11) - 5;
      const te& b = Spawn(100, 200, 0, 0, kind);
      ASSERT_EQ(b.x, 100 + dx);
      ASSERT_EQ(b.y, 200 + dy);
      ASSERT_EQ(b.b, 100);
      ASSERT_EQ(b.c, 200);
      ASSERT_EQ(b.size, 2);
      ASSERT_EQ(w.rng.seed(), expect.seed());
    }
  }
}

using Motion = Field;

TEST_F(Motion, FallingPelletsMoveByFixedStepsEachFrame) {
  struct Case {
    int32_t kind, vx, dx, dy;
  };
  const Case cases[] = {{0, 0, 0, 5}, {1, -3, -3, 7}, {2, 2, 2, 5}, {3, 0, 0, 12}};
  w.my.guard = 0;
  for (const Case& c : cases) {
    te& b = Put(c.kind, 100, 20, 3);
    b.vx = c.vx;
    for (int frame = 1; frame <= 4; ++frame) {
      StepBullets(w);
      EXPECT_EQ(b.x, 100 + frame * c.dx) << "kind " << c.kind;
      EXPECT_EQ(b.y, 20 + frame * c.dy) << "kind " << c.kind;
    }
  }
}

TEST_F(Motion, PathKindsLeadAtTheirDistanceAlongTheAngle) {
  // At 0 degrees the leading end is the origin plus the distance; speed 6 so t x s is 6t.
  struct Case {
    int32_t kind;
    int32_t lead_beyond_ts;
  };
  const Case cases[] = {
      {5, 3 + 1},        // Needle: t s + r + 1
      {6, (4 + 3) + 1},  // LongNeedle: L = r + 3
      {7, 60 + 1},       // Beam: L = 10 r
      {9, 0},            // Orb: the disc at t s
      {10, 2 + 1},       // HomingNeedle
      {11, 6 + 2},       // BounceLance: the core on cg ends at t s + 2 r + 2
      {13, 3 + 1},       // RedNeedle: the core's end
  };
  w.my.guard = 0;
  w.my.y = 15;  // far above, out of the homing needle's reach
  for (const Case& c : cases) {
    te& b = Spawn(20, 100, 0, 6, c.kind);
    for (int32_t t = 1; t <= 3; ++t) {
      StepBullets(w);
      EXPECT_EQ(b.x, 20 + 6 * t + c.lead_beyond_ts) << "kind " << c.kind << " frame " << t;
      EXPECT_EQ(b.y, 100);
      EXPECT_EQ(b.age, t + 1);
      EXPECT_EQ(b.d, 0);
    }
    b.age = 0;
  }
}

TEST_F(Motion, PathPointsUseTheGamesPiAndTruncate) {
  // With pi as 3.1415 the angles fall a hair short of the axes, so the distance along
  // each one loses a pixel to truncation while the other coordinate stays put.
  struct Case {
    int32_t angle, x, y;
  };
  const Case cases[] = {{90, 100, 100 + 12 - 1}, {180, 100 - 12 + 1, 100}, {270, 100, 100 - 11}};
  w.my.guard = 0;
  for (const Case& c : cases) {
    te& b = Spawn(100, 100, c.angle, 12, 9);  // an Orb sits at exactly t s
    StepBullets(w);
    EXPECT_EQ(b.x, c.x) << c.angle;
    EXPECT_EQ(b.y, c.y) << c.angle;
    b.age = 0;
  }
}

TEST_F(Motion, AccelOrbGainsOnePixelOfSpeedEachFrame) {
  w.my.guard = 0;
  te& b = Spawn(10, 50, 0, 1, 14);
  for (int32_t dist : {1, 4, 9, 16, 25}) {
    StepBullets(w);
    EXPECT_EQ(b.x, 10 + dist);
  }
  EXPECT_EQ(b.e, 6);
}

TEST_F(Motion, BrakeLanceSlowsByAFifthAndOneDownToTwo) {
  w.my.guard = 0;
  te& b = Spawn(10, 50, 0, 50, 15);
  StepBullets(w);
  std::vector<int32_t> moves;
  for (int i = 0; i < 13; ++i) {
    const int32_t before = b.x;
    StepBullets(w);
    moves.push_back(b.x - before);
  }
  EXPECT_EQ(moves, (std::vector<int32_t>{50, 39, 31, 24, 19, 15, 11, 8, 6, 4, 3, 2, 2}));
}

TEST_F(Motion, StairPelletStepsAwayFromTheMiddleThenClimbsTheStaircase) {
  w.my.guard = 0;
  for (auto [x, step] : {std::pair{150, -10}, std::pair{149, 10}}) {
    te& b = Spawn(x, 20, 0, 0, 8);
    for (int i = 0; i < 9; ++i) StepBullets(w);
    EXPECT_EQ(b.x, x);
    StepBullets(w);
    EXPECT_EQ(b.x, x + step) << "spawned at " << x;
    b.age = 0;
  }

  // The whole staircase from x 40: after `steps` frames it is vx * dx across and dy down.
  struct Check {
    int steps, dx, dy, age;
  };
  const Check checks[] = {{9, 0, 90, 10},    {19, 10, 90, 20},  {29, 10, 190, 30},
                          {39, 20, 190, 40}, {49, 20, 290, 50}, {59, 10, 290, 60},
                          {69, 10, 190, 70}, {79, 20, 190, 80}, {80, 21, 190, 1},
                          {89, 21, 280, 10}};
  te& b = Spawn(40, 20, 0, 0, 8);
  int done = 0;
  for (const Check& c : checks) {
    for (; done < c.steps; ++done) StepBullets(w);
    EXPECT_EQ(b.x, 40 + 10 * c.dx) << "after " << c.steps;
    EXPECT_EQ(b.y, 20 + c.dy) << "after " << c.steps;
    EXPECT_EQ(b.age, c.age) << "after " << c.steps;
  }
}

TEST_F(Motion, BounceLanceTurnsOnlyWhenHeadingStrictlyIntoAWall) {
  struct Case {
    int32_t x, angle, angle_after;
  };
  const Case cases[] = {
      {30, 135, 45},                  // down-left at the left wall turns down-right
      {270, 45, 135},                 // down-right at the right wall turns down-left
      {30, 180, 180},                 // straight left: not strictly inside, leaves the field
      {270, 405, 405},                // moves like 45 but compares as stored
      {270, 0, 0},     {-5, 90, 90},  // straight down past the left wall: 90 is not inside 90..180
      {305, 90, 90},                  // nor inside 0..90 at the right wall
  };
  w.my.guard = 0;
  for (const Case& c : cases) {
    te& b = Spawn(c.x, 100, c.angle, 10, 11);
    int frames = 0;
    while (b.age != 0 && b.d == c.angle && frames < 60) {
      StepBullets(w);
      ++frames;
    }
    EXPECT_EQ(b.d, c.angle_after) << c.angle;
    if (c.angle_after != c.angle) {
      // The new path starts at the point past the wall, from the start of its clock.
      EXPECT_EQ(b.age, 1);
      EXPECT_EQ(b.vx, b.x);
      EXPECT_EQ(b.a, b.y);
      EXPECT_TRUE(b.x < 0 || b.x > 300) << b.x;
    } else {
      EXPECT_EQ(b.age, 0) << c.angle << " should have left the field";
    }
    b.age = 0;
  }
}

TEST_F(Motion, BounceLanceTurnsOnlyOncePastTheWall) {
  // On its first frame a lance at speed 10 leads 18 along its path: at 135 and 45 degrees
  // that is 12 pixels sideways.
  struct Case {
    int32_t x, angle, angle_after;
  };
  const Case cases[] = {{12, 135, 135}, {11, 135, 45}, {288, 45, 45}, {289, 45, 135}};
  w.my.guard = 0;
  for (const Case& c : cases) {
    te& b = Spawn(c.x, 100, c.angle, 10, 11);
    StepBullets(w);
    EXPECT_EQ(b.d, c.angle_after) << "from " << c.x;
    b.age = 0;
  }
}

TEST_F(Motion, HomingNeedleTurnsTowardTheCatWhileAboveIt) {
  // The needle spawned at (100, 100) heading right at speed 4 leads at (107, 100).
  struct Case {
    int32_t cat_x, cat_y, turn;
  };
  const Case cases[] = {
      {50, 200, +1},   // cat to the left and below: turn clockwise, toward it
      {200, 200, -1},  // cat to the right
      {107, 200, 0},   // within 15 either side: both pulls cancel
      {50, 55, 0},     // the needle is 45 or more below the cat: no pull
      {50, 56, +1},
  };
  w.my.guard = 0;
  for (const Case& c : cases) {
    w.my.x = c.cat_x, w.my.y = c.cat_y;
    te& b = Spawn(100, 100, 0, 4, 10);
    StepBullets(w);
    ASSERT_EQ(b.x, 107);
    EXPECT_EQ(b.d, c.turn) << c.cat_x << "," << c.cat_y;
    b.age = 0;
  }
}

TEST_F(Motion, SeekersSteerTowardWhereTheCatWasAtSpawnAndRestartFromTheirLead) {
  // Spawned at (100, 100) heading down at speed 5: a SeekingLance leads at s + r + 2 = 10
  // along, a SeekingBeam at s + 10 r + 1 = 36, each a pixel short as the game's pi makes
  // it. The cat then moves away; the target stays where it was.
  struct Case {
    int32_t kind, lead_y, target_x, target_y, turn;
  };
  const Case cases[] = {
      {12, 109, 200, 200, -5}, {12, 109, 50, 200, +5}, {12, 109, 50, 50, +5},
      {12, 109, 200, 50, -5},  {12, 109, 100, 109, 0}, {12, 109, 100, 50, 0},
      {16, 135, 200, 200, -5}, {16, 135, 50, 50, +5},
  };
  w.my.guard = 0;
  for (const Case& c : cases) {
    w.my.x = c.target_x, w.my.y = c.target_y;
    te& b = Spawn(100, 100, 90, 5, c.kind);
    w.my.x = 10, w.my.y = 390;
    StepBullets(w);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, c.lead_y) << "kind " << c.kind;
    EXPECT_EQ(b.d, 90 + c.turn) << "kind " << c.kind << " target " << c.target_x << ","
                                << c.target_y;
    EXPECT_EQ(b.vx, b.x);
    EXPECT_EQ(b.a, b.y);
    EXPECT_EQ(b.age, 1);
    b.age = 0;
  }
}

TEST_F(Motion, SeekingLanceCoreColourFollowsItsHeight) {
  struct Case {
    int32_t y;
    Colour colour;
  };
  const Case cases[] = {{0, 0xFF8000},   {50, 0xFF8000},  {51, 0xFFFF00},  {180, 0x00FFDF},
                        {181, 0x00BFFF}, {370, 0xFF8000}, {391, 0x02FDAB}, {400, 0x02FDAB},
                        {401, 0x123456}, {-1, 0x123456}};  // outside: the pen keeps its colour
  w.my.guard = 0;
  w.my.x = 10;
  for (const Case& c : cases) {
    w.cg.SetPenColour(0x123456);
    te& b = Spawn(100, c.y, 0, 5, 12);
    w.my.y = 390;
    StepBullets(w);
    EXPECT_EQ(w.cg.PenColour(), c.colour) << "y " << c.y;
    b.age = 0;
  }
}

TEST_F(Motion, EachKindDrawsAsManyRandomNumbersAsItsLookNeeds) {
  // Draws per frame: flicker colours, sizes, widths and the beam's shake.
  struct Case {
    int32_t kind;
    int draws;
  };
  const Case cases[] = {{0, 2},  {1, 4},  {2, 4},  {3, 1},  {4, 0},  {5, 2},
                        {6, 2},  {7, 4},  {8, 2},  {9, 2},  {10, 1}, {11, 2},
                        {12, 1}, {13, 2}, {14, 2}, {15, 2}, {16, 4}, {17, 0}};
  w.my.guard = 0;
  for (const Case& c : cases) {
    te& b = Put(c.kind, 150, 100, 3);
    b.vx = 150, b.a = 100, b.e = 3, b.d = 90;
    const Random before = w.rng;
    StepBullets(w);
    EXPECT_EQ(DrawsBetween(before, w.rng), c.draws) << "kind " << c.kind;
  }
}

TEST_F(Motion, PelletDiscsTakeTheirDrawnRadius) {
  // The widest disc a size-4 pellet draws: after its colour draw, `times` its size plus a
  // draw of R(spread) when spread is not 0.
  struct Case {
    int32_t kind, times, spread;
  };
  const Case cases[] = {{1, 1, 4}, {2, 2, 4}, {3, 1, 0}, {8, 1, 5}};
  w.my.guard = 0;
  for (const Case& c : cases) {
    for (int i = 0; i < 8; ++i) {
      w.bak2.FillRect({0, 0, 300, 400}, 0);
      Put(c.kind, 150, 100, 4);
      Random copy = w.rng;
      copy.R(2);
      const int32_t g = c.times * 4 + (c.spread ? copy.R(c.spread) : 0);
      StepBullets(w);
      int left = 300, right = -1, top = 400, bottom = -1;
      for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 300; ++x) {
          if (w.bak2.bitmap().Pixel(x, y) == 0) continue;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
      EXPECT_EQ(right - left + 1, 2 * g) << "kind " << c.kind;
      EXPECT_EQ(bottom - top + 1, 2 * g) << "kind " << c.kind;
    }
  }
}

TEST_F(Motion, PathKindsPutPenWidthsBackAndPelletsKeepTheLayersWidth) {
  struct Case {
    int32_t kind;
    int bak2_width;
  };
  const Case cases[] = {{0, 5}, {1, 5},  {2, 5},  {3, 5},  {8, 5},  {5, 1},  {6, 1},  {7, 1},
                        {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}};
  w.my.guard = 0;
  for (const Case& c : cases) {
    w.bak2.SetPenWidth(5);
    w.cg.SetPenWidth(1);
    te& b = Put(c.kind, 150, 100, 3);
    b.vx = 150, b.a = 100, b.e = 3, b.d = 90;
    StepBullets(w);
    EXPECT_EQ(w.bak2.PenWidth(), c.bak2_width) << "kind " << c.kind;
    EXPECT_EQ(w.cg.PenWidth(), 1) << "kind " << c.kind;
  }
}

TEST_F(Motion, BulletsDrawOnTheLayerAndLancesPutTheirCoresOnTheFrameImage) {
  struct Case {
    int32_t kind;
    bool core_on_cg;
  };
  const Case cases[] = {{0, false}, {5, false}, {7, false}, {9, false},
                        {11, true}, {12, true}, {13, true}, {15, true}};
  w.my.guard = 0;
  auto lit = [](const Canvas& c) {
    for (Colour p : c.bitmap().Pixels())
      if (p != 0) return true;
    return false;
  };
  for (const Case& c : cases) {
    w.bak2.FillRect({0, 0, 300, 400}, 0);
    w.cg.FillRect({0, 0, 450, 600}, 0);
    te& b = Put(c.kind, 150, 100, c.kind == 15 ? 1 : 3);
    b.vx = 150, b.a = 100, b.e = 8, b.d = 90, b.age = 5;
    StepBullets(w);
    EXPECT_TRUE(lit(w.bak2)) << "kind " << c.kind;
    EXPECT_EQ(lit(w.cg), c.core_on_cg) << "kind " << c.kind;
  }
}

using Bounds = Field;

TEST_F(Bounds, BulletsLeavingTheFieldFreeTheirSlots) {
  struct Case {
    int32_t x, y;
    bool stays;
  };
  const Case cases[] = {{150, 430, true}, {150, 431, false}, {150, -50, true}, {150, -51, false},
                        {330, 200, true}, {331, 200, false}, {-30, 200, true}, {-31, 200, false}};
  w.my.guard = 0;
  for (const Case& c : cases) {
    Put(4, c.x, c.y, 2);  // kind 4 does not move
    StepBullets(w);
    EXPECT_EQ(w.bullets[0].age != 0, c.stays) << c.x << "," << c.y;
  }

  // A FastPellet falling from the top is freed once past 430, and its slot is reused.
  SpawnBullet(w, 100, 30, 0, 0, 3);
  const int32_t slot = w.bullet_pos;
  int frames = 0;
  while (w.bullets[slot].age != 0 && frames < 100) StepBullets(w), ++frames;
  EXPECT_GT(w.bullets[slot].y, 430);
  w.bullet_pos = slot - 1;
  SpawnBullet(w, 100, 30, 0, 0, 3);
  EXPECT_EQ(w.bullet_pos, slot);
}

using Hits = Field;

TEST_F(Hits, ThePelletsBoxReachesSizePlusFiveStrictly) {
  // The Pellet falls 5 before the test, so it starts 5 above its position at the test.
  struct Case {
    int32_t dx, dy;
    bool hits;
  };
  const Case cases[] = {{7, 0, false}, {6, 0, true}, {-7, 0, false}, {-6, 0, true},
                        {0, 7, false}, {0, 6, true}, {0, -7, false}, {6, -6, true}};
  for (const Case& c : cases) {
    w.my.hp = 3, w.my.guard = 1, w.my.miss_count = 0;
    sounds.played.clear();
    const int32_t fx_pos = w.fx_pos;
    te& b = Put(0, 150 + c.dx, 300 + c.dy - 5, 2);
    StepBullets(w);
    const std::vector<Added> flash = {{10, 150, 300}};
    EXPECT_EQ(EffectsSince(w, fx_pos), c.hits ? flash : std::vector<Added>{});
    EXPECT_EQ(b.age == 0, c.hits) << c.dx << "," << c.dy;
    EXPECT_EQ(w.my.hp, c.hits ? 2 : 3);
    EXPECT_EQ(w.my.miss_count, c.hits ? 1 : 0);
    EXPECT_EQ(w.my.guard, c.hits ? 15 : 1);
    EXPECT_EQ(sounds.played,
              c.hits ? std::vector<std::string>{"2 damage.wav"} : std::vector<std::string>{});
  }
}

TEST_F(Hits, TheFirstHitOfAFrameLetsTheOthersPass) {
  for (int i : {3, 10, 200}) w.bullets[i] = te{.kind = 4, .x = 150, .y = 300, .size = 2, .age = 1};
  StepBullets(w);
  EXPECT_EQ(w.bullets[3].age, 0);
  EXPECT_EQ(w.bullets[10].age, 1);
  EXPECT_EQ(w.bullets[200].age, 1);
  EXPECT_EQ(w.my.hp, 2);
  EXPECT_EQ(sounds.played.size(), 1u);
  // While the cat is invulnerable, or out of play, nothing hits.
  for (int32_t guard : {14, 2, 0}) {
    w.my.guard = guard;
    StepBullets(w);
    EXPECT_EQ(w.bullets[10].age, 1) << guard;
  }
}

TEST_F(Hits, TheLastHitPointTakesTheCatOutOfPlay) {
  w.my.hp = 1;
  w.my.x = 120, w.my.y = 250;
  const int32_t fx_pos = w.fx_pos;
  Put(4, 120, 250, 2);
  StepBullets(w);
  EXPECT_EQ(w.my.hp, 0);
  EXPECT_EQ(w.my.guard, 0);
  EXPECT_EQ(w.my.miss_count, 1);
  // The hit flash, then the death burst, both on the cat.
  EXPECT_EQ(EffectsSince(w, fx_pos), (std::vector<Added>{{10, 120, 250}, {11, 120, 250}}));
  // A cat somehow below zero is held at 0.
  w.my.hp = -2, w.my.guard = 1;
  Put(4, 120, 250, 2);
  StepBullets(w);
  EXPECT_EQ(w.my.hp, 0);
  EXPECT_EQ(w.my.guard, 0);
}

TEST_F(Hits, ABulletFreedAtTheEdgeCannotHit) {
  w.my.y = 390;
  Put(4, 150, 431, 100);  // its box reaches the cat, but it has left the field
  StepBullets(w);
  EXPECT_EQ(w.my.hp, 3);
  EXPECT_EQ(w.bullets[0].age, 0);
}

TEST_F(Hits, OnlyTheLeadingEndOfABeamHits) {
  // A Beam heading right at speed 3 leads 3 + 61 past its spawn point, its body 122 behind
  // that; its box is 6 + 5 around the leading end.
  struct Case {
    int32_t spawn_x;
    bool hits;
  };
  const Case cases[] = {
      {150 - 64 + 11, false},  // the body lies over the cat, the lead is 11 past it
      {150 - 64 + 10, true},   // the lead 10 past the cat
      {150 - 64, true},        // the lead on the cat
      {150 - 64 - 11, false},  // the lead 11 short of it
  };
  for (const Case& c : cases) {
    w.my.hp = 3, w.my.guard = 1;
    te& b = Spawn(c.spawn_x, 300, 0, 3, 7);
    StepBullets(w);
    EXPECT_EQ(w.my.hp, c.hits ? 2 : 3) << c.spawn_x;
    b.age = 0;
  }
}

TEST(BulletsInPlay, AHitInTheFrameStepCostsAHitPointAndSoundsOnSlotTwo) {
  v6test::Session s(v6test::RootWithRecords("bullets"));
  s.Run("tick\ndown Enter\nup Enter\ndown Enter\nup Enter");
  s.NewLog();
  World& w = s.world();
  const int32_t hp = w.my.hp;
  w.bullets[5] = te{.kind = 4, .x = w.my.x, .y = w.my.y, .size = 2, .age = 1};
  s.Run("tick 3");
  EXPECT_EQ(w.my.hp, hp - 1);
  EXPECT_EQ(w.my.miss_count, 1);
  EXPECT_EQ(w.bullets[5].age, 0);
  EXPECT_NE(s.NewLog().find(" sound 2 damage.wav"), std::string::npos);
}

}  // namespace
}  // namespace v6
