// Each stage played headless from its start with the cat left where it starts: the same
// seed gives the same state and picture every time, only the stage's own kinds enter,
// and stages 0 to 6 end their schedule with their boss.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace {

struct StageCase {
  int32_t stage;
  std::set<int32_t> kinds;  // every kind the stage's schedule brings in
  int32_t boss;             // the kind that enters at 999, or -1
};

const StageCase kStages[] = {
    {0, {0, 6, 15, 1, 25, 33, 22, 3}, 3},
    {1, {0, 26, 20, 16, 2, 34, 22, 4}, 4},
    {2, {0, 27, 25, 18, 33, 15, 2, 17, 30, 5}, 5},
    {3, {15, 20, 16, 26, 34, 19, 22, 6, 8}, 8},
    {4, {29, 19, 27, 6, 20, 21, 28, 13}, 13},
    {5, {1, 6, 28, 27, 25, 11, 12, 29, 14}, 14},
    {6, {30, 21, 31, 28, 33, 34, 32}, 32},
    {7, {1, 2, 34, 33, 31, 28, 15, 26, 25, 13, 6, 32}, -1},
};

struct Played {
  std::string dump, shot;
  std::set<int32_t> kinds_seen;
  int bosses = 0;
  int32_t boss_kind = -1;
  int32_t stage = -1, stage_frame = 0;
};

// Starts a run with the first cat, sets the stage and plays 1000 frames in steps of 50,
// noting every kind alive at each step.
Played Play(int32_t stage, uint32_t seed) {
  const std::string root = v6test::RootWithRecords("stage" + std::to_string(stage));
  std::filesystem::copy(
      std::string(V6_BUILD_DIR) + "/cg", root + "/cg",
      std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  v6test::Session s(root, seed);
  s.Run("tick\ndown Enter\nup Enter\ndown Enter\nup Enter\nset my.stage " + std::to_string(stage));
  Played p;
  for (int step = 0; step < 20; ++step) {
    s.Run("tick 50");
    for (int i = 0; i < v6::kEnemySlots; ++i) {
      const v6::te& e = s.world().enemies[i];
      if (e.age != 0) p.kinds_seen.insert(e.kind);
    }
  }
  const std::string dir = v6test::TempDir("stage_out");
  s.Run("dump " + dir + "/d.json\nshot " + dir + "/s.png");
  p.dump = v6test::ReadText(dir + "/d.json");
  p.shot = v6test::ReadText(dir + "/s.png");
  for (int i = 0; i < v6::kEnemySlots; ++i) {
    const v6::te& e = s.world().enemies[i];
    if (e.age != 0 && e.boss == 1) ++p.bosses, p.boss_kind = e.kind;
  }
  p.stage = s.world().my.stage;
  p.stage_frame = s.world().my.stage_frame;
  return p;
}

TEST(Stages, EachStagePlaysTheSameWithTheSameSeedAndBringsItsOwnKinds) {
  if (!std::filesystem::exists(std::string(V6_BUILD_DIR) + "/cg/e0.bmp")) {
    GTEST_SKIP() << "the build has no generated pictures";
  }
  for (const StageCase& c : kStages) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    const Played first = Play(c.stage, 4242);
    const Played again = Play(c.stage, 4242);
    ASSERT_FALSE(first.dump.empty());
    EXPECT_EQ(first.dump, again.dump);
    EXPECT_EQ(first.shot, again.shot);
    EXPECT_EQ(first.stage, c.stage);
    // Every kind of the stage's schedule came in (sampled every 50 frames), and no other.
    EXPECT_EQ(first.kinds_seen, c.kinds);
    if (c.boss >= 0) {
      EXPECT_EQ(first.stage_frame, 1000);  // held while the boss lives
      EXPECT_EQ(first.bosses, 1);
      EXPECT_EQ(first.boss_kind, c.boss);
    } else {
      EXPECT_GE(first.stage_frame, 998);
      EXPECT_LE(first.stage_frame, 999);
    }
  }
}

// Each boss fought from its entry: the cat starts at frame 990 of the boss's stage and
// waits; the same seed gives the same fight, and the boss is in the field firing.
TEST(Stages, EachBossFightRepeatsItselfWithTheSameSeed) {
  if (!std::filesystem::exists(std::string(V6_BUILD_DIR) + "/cg/e0.bmp")) {
    GTEST_SKIP() << "the build has no generated pictures";
  }
  for (const StageCase& c : kStages) {
    if (c.boss < 0) continue;
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    std::string dumps[2];
    for (std::string& dump : dumps) {
      const std::string root = v6test::RootWithRecords("boss" + std::to_string(c.stage));
      std::filesystem::copy(std::string(V6_BUILD_DIR) + "/cg", root + "/cg",
                            std::filesystem::copy_options::overwrite_existing |
                                std::filesystem::copy_options::recursive);
      v6test::Session s(root, 777);
      s.Run("tick\ndown Enter\nup Enter\ndown Enter\nup Enter\nset my.stage " +
            std::to_string(c.stage) + "\nset my.stage_frame 990\nset my.hp 9\ntick 200");
      const std::string dir = v6test::TempDir("boss_out");
      s.Run("dump " + dir + "/d.json");
      dump = v6test::ReadText(dir + "/d.json");
      const v6::te* boss = nullptr;
      for (const v6::te& e : s.world().enemies) {
        if (e.age != 0 && e.boss == 1 && e.kind == c.boss) boss = &e;
      }
      ASSERT_NE(boss, nullptr);
      EXPECT_GT(boss->y, 0);  // it has come down into the field
      EXPECT_GT(boss->age, 150);
      int bullets = 0;
      for (const v6::te& b : s.world().bullets) bullets += b.age != 0;
      EXPECT_GT(bullets, 0);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
  }
}

}  // namespace
