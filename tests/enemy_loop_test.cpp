// The enemy loop: slot order, the bottom edge that frees an enemy after its script but
// still draws it, and the corner rule that picks between the OR copy and the copy that
// leaves black out.
#include <gtest/gtest.h>

#include <utility>

#include "sim/enemies.h"
#include "sim/schedule.h"

namespace v6 {
namespace {

constexpr Colour kGround = 0x000100;  // what the frame image holds under the sprite
constexpr Colour kInk = 0x010000;     // the sprite's colour; its other pixels are black

// A world whose kind-7 sprite (the zigzagger, whose script draws nothing at random) is a
// 20-pixel square with ink on its left half and black on its right half.
World WorldWithSprite() {
  World w;
  w.cg.SetSize(450, 600);
  w.cg.FillRect({0, 0, 450, 600}, kGround);
  Bitmap& b = w.sprites[7].bitmap;
  b.Resize(20, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 10; ++x) b.SetPixel(x, y, kInk);
  }
  w.sprites[7].SetTransparentFixed(0x000000);
  return w;
}

// A zigzagger at the end of its script, diving 4 a frame, whose move this frame brings its
// centre to (x, y).
te& ZigzaggerMovingTo(World& w, int32_t x, int32_t y) {
  SpawnEnemy(w, x, 7);
  te& e = w.enemies[w.enemy_pos];
  e.age = 200;
  e.y = y - 4;
  return e;
}

TEST(EnemyLoop, TheCornerRulePicksTheCopy) {
  struct Case {
    const char* what;
    int32_t x, y;  // the centre after the move; the corner is 10 up and left
    Colour inked;  // the pixel under the sprite's ink
  };
  const Case cases[] = {
      {"corner inside: OR", 10, 10, kGround | kInk},
      {"corner on the field's far edges: OR", 300, 400, kGround | kInk},
      {"corner left of the field: black left out", 9, 50, kInk},
      {"corner above the field: black left out", 50, 9, kInk},
  };
  for (const Case& c : cases) {
    World w = WorldWithSprite();
    ZigzaggerMovingTo(w, c.x, c.y);
    StepEnemies(w);
    const int ink_x = c.x - 10 + 5, black_x = c.x - 10 + 12, row = c.y - 10 + 5;
    EXPECT_EQ(w.cg.bitmap().Pixel(ink_x, row), c.inked) << c.what;
    EXPECT_EQ(w.cg.bitmap().Pixel(black_x, row), kGround) << c.what;
  }
}

TEST(EnemyLoop, AnEnemyMovedBelow450IsFreedButDrawnThatFrame) {
  World w = WorldWithSprite();
  te& low = ZigzaggerMovingTo(w, 100, 451);
  te& kept = ZigzaggerMovingTo(w, 200, 430);  // the field's own bottom bound is 430
  StepEnemies(w);
  EXPECT_EQ(low.age, 0);
  EXPECT_EQ(kept.age, 201);
  EXPECT_EQ(w.cg.bitmap().Pixel(100 - 10 + 5, 451), kGround | kInk);
  // Freed, it is neither moved nor drawn again.
  w.cg.FillRect({0, 0, 450, 600}, kGround);
  StepEnemies(w);
  EXPECT_EQ(low.y, 451);
  EXPECT_EQ(w.cg.bitmap().Pixel(100 - 10 + 5, 451), kGround);
}

TEST(EnemyLoop, EachEnemyMeetsTheShotsAndShoutsOfEveryTestedSlot) {
  // Shots in the first and the last of the hundred slots tested and one past them, and a
  // shout over two enemies: the enemy in the lower slot takes the shout, spent for the other.
  World w = WorldWithSprite();
  w.my.exp_step = 1000, w.my.level = 1000;  // no level-up
  te& a = ZigzaggerMovingTo(w, 50, 100);
  te& b = ZigzaggerMovingTo(w, 150, 100);
  te& c = ZigzaggerMovingTo(w, 250, 100);
  for (te* e : {&a, &b, &c}) e->hp = 9, e->size = 10;
  for (const auto& [slot, x] : {std::pair{0, 50}, {99, 150}, {100, 250}}) {
    te& s = w.shots[slot];
    s.age = 3, s.x = x, s.y = 130, s.size = 1;  // a streak's box: 11 to 70 pixels above it
  }
  te& shout = w.shouts[50];
  shout.age = 1, shout.x = 200, shout.y = 100, shout.size = 60;
  StepEnemies(w);
  EXPECT_EQ(a.hp, 8);
  EXPECT_EQ(b.hp, 7);
  EXPECT_EQ(c.hp, 9);
  EXPECT_EQ(shout.age, 0);
}

TEST(EnemyLoop, EnemiesRunInSlotOrderAndShareTheGenerator) {
  // Two fallers: each draws its fall, its sideways step and its one-in-30 chance, slot by
  // slot; the enemy in the lower slot draws first whatever the order of spawning.
  World w;
  w.rng.set_seed(99);
  w.enemy_pos = 9;
  SpawnEnemy(w, 100, 0);  // slot 10
  w.enemy_pos = 2;
  SpawnEnemy(w, 200, 0);  // slot 3
  Random ref(99);
  struct Move {
    int32_t dy, dx;
  };
  Move first{}, second{};
  first.dy = 5 + ref.R(5), first.dx = 3 - ref.R(7);
  if (ref.R(30) == 0) ref.R(11), ref.R(11);  // a pellet jitters its start in x, then y
  second.dy = 5 + ref.R(5), second.dx = 3 - ref.R(7);
  StepEnemies(w);
  EXPECT_EQ(w.enemies[3].x, 200 + first.dx);
  EXPECT_EQ(w.enemies[3].y, -30 + first.dy);
  EXPECT_EQ(w.enemies[10].x, 100 + second.dx);
  EXPECT_EQ(w.enemies[10].y, -30 + second.dy);
}

}  // namespace
}  // namespace v6
