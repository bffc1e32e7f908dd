// The six items: when each enters, the fall and its end, the collection box with the
// guard it restarts, what each gives, and the falling white cat's score.
#include "sim/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/session_fixture.h"
#include "tests/sound_log.h"

namespace v6 {
namespace {

struct ItemWorld {
  World w;
  v6test::SoundLog sound;
  ItemWorld() {
    w.sound = &sound;
    w.my.x = 150, w.my.y = 390;  // out of the items' way unless a test moves the cat
    w.my.guard = 1;
    w.my.combo_grace = 90;
    w.my.score_rate = 1;
    w.rng.set_seed(2024);
  }
  // One frame at stage frame f.
  void StepAt(int32_t f) {
    w.my.stage_frame = f;
    StepItems(w);
  }
};

TEST(Items, TheEnergyItemEntersEvery300FramesAndJumpsBackToTheTop) {
  ItemWorld h;
  std::vector<int32_t> entered;
  for (int32_t f = 1; f <= 1000; ++f) {
    h.StepAt(f);
    if (h.w.items[0].active && h.w.items[0].y == -25) entered.push_back(f);
  }
  EXPECT_EQ(entered, (std::vector<int32_t>{300, 600, 900}));

  // One still falling at the next multiple is placed anew at the top.
  ItemWorld again;
  again.StepAt(300);
  for (int32_t f = 301; f < 350; ++f) again.StepAt(f);
  ASSERT_TRUE(again.w.items[0].active);
  again.StepAt(600);
  EXPECT_EQ(again.w.items[0].y, -25);
}

TEST(Items, ChanceItemsDrawEveryFrameButEnterOnlyBetween101And799) {
  ItemWorld h;
  Random ref(2024);
  // At F 50 every chance kind draws (700, 800, 1000, 1000) and none may enter.
  h.StepAt(50);
  for (int32_t n : {700, 800, 1000, 1000}) ref.R(n);
  EXPECT_EQ(h.w.rng.seed(), ref.seed());
  for (const Item& it : h.w.items) EXPECT_EQ(it.active, 0);
}

TEST(Items, ItemsFallFiveAFrameAndEndPast430) {
  ItemWorld h;
  h.w.my.guard = 0;  // out of play: the item passes through the cat
  h.StepAt(300);
  int steps = 1;
  while (h.w.items[0].active) h.StepAt(301 + steps), ++steps;
  // From -30, five a frame: the 93rd step takes it to 435.
  EXPECT_EQ(steps, 93);
  EXPECT_EQ(h.w.items[0].y, 435);
}

// The item's box reaches 10 around it and the cat's 13 around the cat: an item that has
// fallen to (150, 285) is collected by a cat up to 22 away on each side, never 23.
TEST(Items, CollectionNeedsACatInPlayInsideTheBoxAndRestartsItsGuard) {
  struct Case {
    int32_t guard, cat_x, cat_y;
    bool collected;
  };
  const Case cases[] = {
      {1, 172, 300, true},  {7, 172, 300, true}, {15, 172, 300, true}, {0, 172, 300, false},
      {1, 173, 300, false}, {1, 128, 300, true}, {1, 127, 300, false}, {1, 150, 307, true},
      {1, 150, 308, false}, {1, 150, 263, true}, {1, 150, 262, false},
  };
  for (const Case& c : cases) {
    ItemWorld h;
    h.w.my.guard = c.guard;
    h.w.my.energy = 2;
    h.w.items[0] = {1, 150, 280};  // falls 5 before it is collected
    h.w.my.x = c.cat_x, h.w.my.y = c.cat_y;
    h.StepAt(10);
    SCOPED_TRACE("guard " + std::to_string(c.guard) + ", cat at " + std::to_string(c.cat_x) + ", " +
                 std::to_string(c.cat_y));
    EXPECT_EQ(h.w.items[0].active, c.collected ? 0 : 1);
    EXPECT_EQ(h.w.my.energy, c.collected ? 3 : 2);
    EXPECT_EQ(h.w.my.guard, c.collected ? 15 : c.guard);
    EXPECT_EQ(h.sound.played,
              c.collected ? std::vector<std::string>{"2 energy.wav"} : std::vector<std::string>{});
  }
}

TEST(Items, EachKindGivesItsOwn) {
  struct Case {
    int slot;
    std::string sound, text;
  };
  const Case cases[] = {
      {0, "2 energy.wav", "エナジー+1"}, {1, "2 energy.wav", "エナジー+3"},
      {2, "2 str.wav", "ショットUP"},    {3, "2 hp.wav", "HP +1"},
      {4, "2 up.wav", "LV BONUS + 4"},   {5, "2 ycat.wav", ""},
  };
  for (const Case& c : cases) {
    ItemWorld h;
    h.w.my.x = 100, h.w.my.y = 100;
    h.w.my.energy = 1, h.w.my.hp = 9, h.w.my.shout_power = 0;
    h.w.lv_bonus = 2, h.w.lv_bonus_gauge = 3, h.w.my.best_lv_bonus = 2;
    h.w.items[c.slot] = {1, 100, 95};
    h.StepAt(10);
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    const tmy& my = h.w.my;
    EXPECT_EQ(my.energy, c.slot == 0 ? 2 : c.slot == 1 ? 4 : 1);
    EXPECT_EQ(my.shout_power, c.slot == 2 ? 1 : 0);
    EXPECT_EQ(my.hp, c.slot == 3 ? 10 : 9);  // the status refresh brings it back to 9
    EXPECT_EQ(h.w.lv_bonus, c.slot >= 4 ? 6 : 2);
    EXPECT_EQ(h.w.lv_bonus_gauge, c.slot >= 4 ? 150 : 3);
    EXPECT_EQ(my.best_lv_bonus, 2);  // the items leave the record alone
    EXPECT_EQ(h.sound.played, std::vector<std::string>{c.sound});
    // The rising text at the item, then the green bars at the cat.
    const Effect& bars = h.w.fx[h.w.fx_pos];
    EXPECT_EQ(bars.kind, 13);
    EXPECT_EQ(bars.x, 100);
    if (!c.text.empty()) {
      const Effect& text = h.w.fx[h.w.fx_pos - 1];
      EXPECT_EQ(text.kind, 4);
      EXPECT_EQ(text.text, c.text);
      EXPECT_EQ(text.y, 100);
    }
  }
}

TEST(Items, TheWhiteCatScoresAfterItsLvBonus) {
  struct Case {
    int32_t stage, combo, lv_bonus, points;
  };
  const Case cases[] = {
      {0, 0, 0, 1},    // (500 * 0 * 1 + 0) / 50 * 4 = 0, raised to 1
      {0, 1, 0, 40},   // (500 * 1 * 1 + 0) / 50 * 4
      {2, 3, 1, 470},  // (1500 * 3 * 1 + 200) / 50 * 5
  };
  for (const Case& c : cases) {
    ItemWorld h;
    h.w.my.stage = c.stage, h.w.combo = c.combo, h.w.lv_bonus = c.lv_bonus;
    h.w.my.x = 100, h.w.my.y = 100;
    h.w.items[5] = {1, 100, 95};
    h.StepAt(10);
    EXPECT_EQ(h.w.my.score, c.points) << "stage " << c.stage;
  }
}

TEST(Items, TheRefreshBringsHitPointsAndEnergyBackToTheirLimits) {
  const std::string root = v6test::RootWithRecords("items");
  v6test::Session s(root, 3);
  s.Run(
      "tick\ndown Enter\nup Enter\ndown Enter\nup Enter\ntick\nset my.hp 10\n"
      "set my.energy 99\ntick");
  EXPECT_EQ(s.world().my.hp, 9);
  EXPECT_EQ(s.world().my.energy, s.world().my.energy_max);
}

}  // namespace
}  // namespace v6
