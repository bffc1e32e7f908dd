// A long stretch of play with random keys across every stage and the ending, checking after
// every tick what must always hold of the world: the cat inside the field, every ring
// position in its ring, nothing alive past a pool's used slots, the cat out of play exactly
// when its guard is 0. V6_SOAK_TICKS sets the length (the long run:
// V6_SOAK_TICKS=1000000 build/tests/soak_test).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/session_fixture.h"

namespace v6 {
namespace {

// What is wrong with the world, or "" when all holds.
std::string Broken(const World& w) {
  const tmy& my = w.my;
  auto out_of = [](int32_t v, int32_t lo, int32_t hi) { return v < lo || v > hi; };
  if (out_of(w.enemy_pos, 0, kEnemySlots - 1)) return "enemy_pos " + std::to_string(w.enemy_pos);
  if (out_of(w.shot_pos, 0, kShotSlots - 1)) return "shot_pos " + std::to_string(w.shot_pos);
  if (out_of(w.shout_pos, 0, kShoutSlots - 1)) return "shout_pos " + std::to_string(w.shout_pos);
  if (out_of(w.bullet_pos, 0, kBulletSlots - 1))
    return "bullet_pos " + std::to_string(w.bullet_pos);
  if (out_of(w.fx_pos, 0, kEffectEntries - 1)) return "fx_pos " + std::to_string(w.fx_pos);
  for (int i = kEnemySlots; i < kPoolSize; ++i) {
    if (w.enemies[i].age != 0) return "enemy slot " + std::to_string(i) + " alive";
  }
  for (int i = kShotSlots; i < kPoolSize; ++i) {
    if (w.shots[i].age != 0) return "shot slot " + std::to_string(i) + " alive";
  }
  for (int i = kShoutSlots; i < kPoolSize; ++i) {
    if (w.shouts[i].age != 0) return "shout slot " + std::to_string(i) + " alive";
  }
  if (w.bullets[kBulletSlots].age != 0) return "bullet slot 700 alive";
  int live = 0;
  for (int i = 0; i < kBulletSlots; ++i) live += w.bullets[i].age != 0;
  if (w.live_bullets < live) return "the busy count is below the busy bullets";
  const bool out_of_play = w.game_over != 0 || my.hp <= 0;
  if ((my.guard == 0) != out_of_play) {
    return "guard " + std::to_string(my.guard) + " with hp " + std::to_string(my.hp) +
           " and game_over " + std::to_string(w.game_over);
  }
  if (my.guard != 0 && (out_of(my.x, 15, 285) || out_of(my.y, 15, 390))) {
    return "the cat at " + std::to_string(my.x) + "," + std::to_string(my.y);
  }
  return "";
}

TEST(Soak, RandomPlayAcrossEveryStageKeepsTheWorldWhole) {
  const char* env = std::getenv("V6_SOAK_TICKS");
  const long ticks = env ? std::atol(env) : 10000;
  const std::string root = v6test::RootWithRecords("soak");
  v6test::Session s(root, 2024);
  std::mt19937 keys(7);
  const char* kKeyNames[] = {"Left", "Up", "Right", "Down", "Z", "X", "C", "Enter", "Space"};
  s.Run("tick");
  for (long t = 0; t < ticks; ++t) {
    const World& w = s.world();
    // Back into a run whenever the title shows; now and then somewhere else in the game.
    if (s.form().c.start_box->visible) s.Run("down Enter\nup Enter\ndown Enter\nup Enter");
    if (keys() % 400 == 0) {
      const int stage = static_cast<int>(keys() % 8);
      const int frame = static_cast<int>(keys() % 1000);
      s.Run("set my.stage " + std::to_string(stage) + "\nset my.stage_frame " +
            std::to_string(frame));
    }
    // A key now and then, held for a while: down and up at random; Space (the pause)
    // seldom, so that play goes on.
    const unsigned roll = keys() % 16;
    if (roll < 3) {
      const char* key = kKeyNames[keys() % 8];
      s.Run(std::string(keys() % 2 ? "down " : "up ") + key);
    } else if (roll == 3 && keys() % 50 == 0) {
      s.Run("down Space\nup Space");
    }
    if (w.paused && keys() % 20 == 0) s.Run("down Space\nup Space");
    s.Run("tick");
    const std::string broken = Broken(s.world());
    ASSERT_EQ(broken, "") << "after tick " << t << " in stage " << s.world().my.stage
                          << " at frame " << s.world().my.stage_frame;
  }
}

}  // namespace
}  // namespace v6
