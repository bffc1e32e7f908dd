// The stage schedule: the ring of enemy slots and its busy slots, the kinds' starting
// values and side rules, the stages' rows with their clock and chance conditions, the
// field sweep, the boss's entry and the ending's staff roll.
#include "sim/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/prose.h"

namespace v6 {
namespace {

constexpr uint32_t kSeed = 0x13579BDFu;

World WorldAt(int32_t stage) {
  World w;
  w.my.stage = stage;
  w.my.x = 150, w.my.y = 300;
  w.rng.set_seed(kSeed);
  return w;
}

struct Spawned {
  int32_t kind, x;
  bool operator==(const Spawned&) const = default;
};

std::vector<Spawned> LiveEnemies(const World& w) {
  std::vector<Spawned> out;
  for (int i = 0; i < kEnemySlots; ++i) {
    if (w.enemies[i].age != 0) out.push_back({w.enemies[i].kind, w.enemies[i].x});
  }
  return out;
}

// One schedule step at stage frame f and clock `tick`; the enemies spawned, in slot order
// from a fresh ring (which is slot order of spawning).
std::vector<Spawned> StepAt(World& w, int32_t f, int32_t tick) {
  w.my.stage_frame = f;
  w.frame_tick = tick;
  RunSchedule(w);
  return LiveEnemies(w);
}

void FreeAll(World& w) {
  for (te& e : w.enemies) e.age = 0;
}

TEST(SpawnEnemy, TheRingDropsASpawnOntoABusySlotAndStaysAdvanced) {
  World w = WorldAt(0);
  for (int n = 0; n < 50; ++n) SpawnEnemy(w, 100, 6);
  EXPECT_EQ(w.enemy_pos, 0);  // the first spawn went to slot 1, the fiftieth to slot 0
  w.enemies[1].y = 77;        // the first enemy, still alive
  SpawnEnemy(w, 200, 7);
  EXPECT_EQ(w.enemy_pos, 1);
  EXPECT_EQ(w.enemies[1].kind, 6);
  EXPECT_EQ(w.enemies[1].y, 77);
  // The next spawn tries the following slot only, and finds it free once that one is gone.
  w.enemies[2].age = 0;
  SpawnEnemy(w, 200, 7);
  EXPECT_EQ(w.enemy_pos, 2);
  EXPECT_EQ(w.enemies[2].kind, 7);
}

TEST(SpawnEnemy, ABossAlwaysEnters) {
  struct Case {
    const char* what;
    std::vector<int> free_slots;
    int32_t expected_slot;
  };
  const Case cases[] = {
      {"the next slot is free", {1, 7}, 1},
      {"the search walks on to the next free slot", {7, 30}, 7},
      {"the search wraps past 49", {0}, 0},
      {"all 50 busy: the slot where the search stopped", {}, 0},
  };
  for (const Case& c : cases) {
    World w = WorldAt(0);
    for (te& e : w.enemies) e.age = 5, e.kind = 6;
    for (int s : c.free_slots) w.enemies[s].age = 0;
    SpawnEnemy(w, 150, 3);
    EXPECT_EQ(w.enemy_pos, c.expected_slot) << c.what;
    const te& boss = w.enemies[c.expected_slot];
    EXPECT_EQ(boss.kind, 3) << c.what;
    EXPECT_EQ(boss.boss, 1) << c.what;
    EXPECT_EQ(boss.hp, 80) << c.what;
    EXPECT_EQ(boss.age, 1) << c.what;
  }
}

TEST(SpawnEnemy, StartingValuesAndSideRules) {
  struct Case {
    int32_t kind, x, cat_x;
    int32_t hp, size, sturdy, boss, vx;
  };
  // clang-format off
  const Case cases[] = {
      {1, 149, 150, 2, 10, 0, 0, +4},   {1, 150, 150, 2, 10, 0, 0, -4},
      {2, 149, 150, 2, 10, 0, 0, +2},   {2, 150, 150, 2, 10, 0, 0, -2},  // the cat's exact x
      {2, 40, 20, 2, 10, 0, 0, -2},     {2, 260, 280, 2, 10, 0, 0, +2},  // not the middle
      {11, 149, 150, 18, 15, 1, 0, +2}, {11, 150, 150, 18, 15, 1, 0, 0},
      {11, 151, 150, 18, 15, 1, 0, -2}, {25, 30, 150, 16, 15, 1, 0, +1},
      {34, 250, 150, 21, 15, 1, 0, -2}, {30, 10, 150, 1, 10, 0, 0, +1},
      {32, 150, 150, 1000, 30, 0, 1, 99},  // bosses keep the slot's vx
      {0, 10, 150, 2, 10, 0, 0, 99},
  };
  // clang-format on
  for (const Case& c : cases) {
    World w = WorldAt(0);
    w.my.x = c.cat_x;
    w.enemies[1].vx = 99;
    w.enemies[1].sturdy = 1;
    w.enemies[1].boss = 1;
    SpawnEnemy(w, c.x, c.kind);
    const te& e = w.enemies[1];
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " at x " + std::to_string(c.x));
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.y, -30);
    EXPECT_EQ(e.hp, c.hp);
    EXPECT_EQ(e.size, c.size);
    EXPECT_EQ(e.sturdy, c.sturdy);
    EXPECT_EQ(e.boss, c.boss);
    EXPECT_EQ(e.vx, c.vx);
  }
}

TEST(Schedule, RowsOfAFrameSpawnInTableOrderLeftToRight) {
  // Stage 0 at F 750 on a clock divisible by 50: the pair of kind 33 first, then kind 25
  // at 30 + R(270).
  World w = WorldAt(0);
  Random ref(kSeed);
  const int32_t x = 30 + ref.R(270);
  EXPECT_EQ(StepAt(w, 750, 100), (std::vector<Spawned>{{33, 100}, {33, 200}, {25, x}}));
  // At F 751 on the same clock only the kind 25 row holds.
  FreeAll(w);
  EXPECT_EQ(StepAt(w, 751, 150).size(), 1u);

  // Stage 2's pair of kind 27 at x = F and 300 - F.
  World s2 = WorldAt(2);
  EXPECT_EQ(StepAt(s2, 100, 50), (std::vector<Spawned>{{27, 100}, {27, 200}}));
  FreeAll(s2);
  EXPECT_EQ(StepAt(s2, 150, 50), (std::vector<Spawned>{{27, 150}, {27, 150}}));

  // Stage 2's five creepers, each with its side from the cat's x.
  World row = WorldAt(2);
  row.my.x = 120;
  EXPECT_EQ(StepAt(row, 620, 40),
            (std::vector<Spawned>{{2, 50}, {2, 100}, {2, 150}, {2, 200}, {2, 250}}));
}

TEST(Schedule, ClockConditionsTestTheFrameTickWithItsWrap) {
  // Stage 5's kind 28 appears only when the clock leaves 11 by 50, and only within its rows.
  World w = WorldAt(5);
  std::vector<int32_t> spawned_at;
  int32_t tick = 0;
  for (int32_t f = 201; f <= 290; ++f, ++tick) {
    FreeAll(w);
    if (!StepAt(w, f, tick).empty()) spawned_at.push_back(f);
  }
  // F 201 runs at clock 0, so the clock is F - 201: remainder 11 at F 212 and 262.
  EXPECT_EQ(spawned_at, (std::vector<int32_t>{212, 262}));

  // Clock mod 3 holds at 999 and again at the 0 that follows; mod 60 at 960 and then 40
  // frames later at 0.
  struct Case {
    int32_t stage, f, tick;
    size_t spawns;
  };
  const Case cases[] = {
      {0, 450, 998, 0}, {0, 451, 999, 2}, {0, 452, 0, 2},  {0, 453, 1, 0},
      {1, 60, 960, 1},  {1, 61, 961, 0},  {1, 99, 999, 0}, {1, 100, 0, 1},
  };
  for (const Case& c : cases) {
    World s = WorldAt(c.stage);
    EXPECT_EQ(StepAt(s, c.f, c.tick).size(), c.spawns) << "stage " << c.stage << " F " << c.f;
  }
}

TEST(Schedule, ChancesAndRandomPlacesDrawInOrderEvenWhenTheSpawnIsDropped) {
  // Stage 1 at F 301..400: R(20) = 0 spawns kind 20 at 30 + R(270). With the ring's next
  // slot busy, the x is still drawn.
  World w = WorldAt(1);
  for (te& e : w.enemies) e.age = 3;
  Random ref(kSeed);
  int chances_held = 0;
  for (int32_t f = 301; f <= 400; ++f) {
    StepAt(w, f, 7);
    if (ref.R(20) == 0) ref.R(270), ++chances_held;
    ASSERT_EQ(w.rng.seed(), ref.seed()) << "F " << f;
  }
  EXPECT_GT(chances_held, 0);  // the dropped spawns did draw their x
}

TEST(Schedule, TheSweepExplodesEveryEnemyWithHitPointsAndScoresNothing) {
  World w = WorldAt(6);
  SpawnEnemy(w, 100, 25);  // slot 1, on screen
  SpawnEnemy(w, 200, 21);  // slot 2, far above the field
  w.enemies[2].y = -140;
  SpawnEnemy(w, 50, 6);  // slot 3, freed earlier with hit points left
  w.enemies[3].age = 0;
  w.enemies[3].y = 500;
  w.enemies[4] = te{};  // never used: no hit points, no explosion
  w.my.score = 1234;
  const int32_t fx_before = w.fx_pos;
  StepAt(w, 950, 3);
  EXPECT_TRUE(LiveEnemies(w).empty());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.enemies[i].hp, 0);
  EXPECT_EQ(w.my.score, 1234);
  ASSERT_EQ(w.fx_pos, fx_before + 3);
  const int32_t expected[3][2] = {{100, -30}, {200, -140}, {50, 500}};
  for (int n = 0; n < 3; ++n) {
    const Effect& e = w.fx[fx_before + 1 + n];
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.x, expected[n][0]);
    EXPECT_EQ(e.y, expected[n][1]);
  }
  // The final boss enters at 999.
  EXPECT_EQ(StepAt(w, 999, 3), (std::vector<Spawned>{{32, 150}}));
}

TEST(Schedule, TheEndingRollsItsStaffAndNeverPasses999) {
  struct Case {
    int32_t f;
    std::string text;
  };
  const Case cases[] = {
      {10, "STAFF"},
      {50, std::string(content::StaffCredit(0))},
      {300, "        and   ALL PLAYERS"},
      {500, "misozuke"},
      {800, "last earth"},
      {900, std::string(content::ProducerLine())},
  };
  for (const Case& c : cases) {
    for (int32_t tick : {0, 7, 999}) {  // whatever the clock is
      World w = WorldAt(7);
      const int32_t fx_before = w.fx_pos;
      StepAt(w, c.f, tick);
      const Effect& e = w.fx[w.fx_pos];
      ASSERT_NE(w.fx_pos, fx_before) << "F " << c.f;
      EXPECT_EQ(e.kind, 4);
      EXPECT_EQ(e.x, 30);
      EXPECT_EQ(e.y, 400);
      EXPECT_EQ(e.text, c.text) << "F " << c.f;
    }
  }
  EXPECT_FALSE(content::StaffCredit(0).empty());

  // A cast name comes with its enemies, after them in the frame.
  World cast = WorldAt(7);
  EXPECT_EQ(StepAt(cast, 700, 5), (std::vector<Spawned>{{13, 150}}));
  EXPECT_EQ(cast.enemies[1].boss, 1);

  // The ending's counter, raised before each step as the run does, stays at 998..999.
  World w = WorldAt(7);
  w.my.stage_frame = 990;
  for (int n = 0; n < 50; ++n) {
    ++w.my.stage_frame;
    w.frame_tick = (w.frame_tick + 1) % 1000;
    RunSchedule(w);
    ASSERT_LE(w.my.stage_frame, 999);
  }
  EXPECT_EQ(w.my.stage_frame, 998);
}

}  // namespace
}  // namespace v6
