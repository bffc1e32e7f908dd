// Score, combo, experience and level: the points of a scoring event and its pop-up, the
// 32-bit wrap, the level-up's threshold, sound and blast, the blue bomb, and the combo's
// countdown between frames.
#include "sim/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/bullets.h"
#include "sim/schedule.h"
#include "sim/shell.h"
#include "tests/session_fixture.h"
#include "tests/sound_log.h"

namespace v6 {
namespace {

// Each test sets up a world, calls AddScore, LevelUp or UseBomb on it, and reads the outcome from
// the world's fields, its newest effects, the recorded sounds and the gauge maxima this shell
// collects. Where the code under test draws random numbers, a second generator with the same seed
// repeats the draws in the same order, so a changed order shows up as a wrong position or a wrong
// final seed. Positions such as enemy_pos, bullet_pos and fx_pos are read straight after a spawn
// or a scoring call, because they name the newest entry. The last test goes through a whole
// session, as the combo's countdown belongs to the frame.
struct GaugeShell final : Shell {
  std::vector<int32_t> maxima;
  void SetLvBonusGaugeMax(int32_t max) override { maxima.push_back(max); }
};

// The world keeps raw pointers to the sound log and shell beside it, so the three must live
// together; a copied ScoreWorld would still point into the one it was copied from.
struct ScoreWorld {
  World w;
  v6test::SoundLog sound;
  GaugeShell shell;
  ScoreWorld() {
    w.sound = &sound;
    w.shell = &shell;
    w.my.x = 150, w.my.y = 300;
    w.my.combo_grace = 90;
    w.my.score_rate = 1;
    w.my.exp_step = 10;
    w.combo = 1;
    w.lv_bonus = 1;
    w.rng.set_seed(1234);
  }
};

// The cast to unsigned keeps the value modulo 2^32, so INT32_MAX + 1 comes back as INT32_MIN.
// Callers multiply or add in 64 bits first, since signed overflow in 32 bits is undefined.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

TEST(AddScore, PointsFollowComboRateStageAndLvBonus) {
  struct Case {
    int32_t base, combo, rate, stage, lv_bonus;
    int32_t points;
  };
  // The minimum of 1 applies after the LV bonus: in the fourth case (3 * 40 * 5 + 600) / 50 is 24,
  // the bonus of 0 makes it 0, and 1 point is paid.
  const Case cases[] = {
      {3, 10, 2, 3, 2, 14},   // (3 * 10 * 2 + 300) / 50 * 2
      {500, 1, 1, 0, 1, 10},  // the boss of stage 0
      {500, 1, 1, 0, 0, 1},   // right after a stage start nothing is worth less than 1
      {3, 40, 5, 6, 0, 1},   {1, 1, 1, 0, 7, 1},  // 1 / 50 is 0, raised to 1
      {2, 100, 2, 1, 3, 30},                      // (400 + 100) / 50 * 3
  };
  for (const Case& c : cases) {
    ScoreWorld s;
    s.w.combo = c.combo, s.w.my.score_rate = c.rate, s.w.my.stage = c.stage;
    s.w.lv_bonus = c.lv_bonus;
    s.w.my.score = 1000;
    AddScore(s.w, 40, 200, c.base);
    EXPECT_EQ(s.w.my.score, 1000 + c.points) << "base " << c.base << " combo " << c.combo;
    EXPECT_EQ(s.w.combo, c.combo + 1);
    EXPECT_EQ(s.w.combo_gauge, 90);
    EXPECT_EQ(s.w.fx[s.w.fx_pos].text, std::to_string(c.points) + "p.");
  }
}

TEST(AddScore, ThePopUpDrawsItsRiseBeforeItsSideStepAndRecordsOnlyGrow) {
  ScoreWorld s;
  s.w.combo = 10, s.w.my.score_rate = 2, s.w.my.stage = 3, s.w.lv_bonus = 2;
  s.w.max_combo = 50, s.w.my.best_combo = 8, s.w.my.hi_score = 5;
  Random ref(1234);
  // The two draws must stay in this order, rise first; swapping them would exchange the expected
  // offsets.
  const int32_t up = ref.R(20), right = ref.R(20);
  AddScore(s.w, 40, 200, 3);
  const Effect& pop = s.w.fx[s.w.fx_pos];
  EXPECT_EQ(pop.kind, 5);
  EXPECT_EQ(pop.text, "14p.");
  EXPECT_EQ(pop.x, 40 + 10 + right);
  EXPECT_EQ(pop.y, 200 - 10 - up);
  // The 11 reached here is below the 50 already held, so max_combo stays, while best_combo and
  // hi_score start lower and are raised.
  EXPECT_EQ(s.w.max_combo, 50);
  EXPECT_EQ(s.w.my.best_combo, 11);
  EXPECT_EQ(s.w.my.hi_score, 14);
}

TEST(AddScore, ArithmeticWrapsIn32Bits) {
  struct Case {
    int32_t base, combo, rate, lv_bonus, score;
  };
  const Case cases[] = {
      {3, 10, 2, 2, INT32_MAX - 1},  // the sum passes the top: 2 points onto INT32_MAX - 1
      {1000, 1 << 20, 5, 1, 0},      // the product passes the top
      {500, 3, 1, 1 << 24, 0},       // the LV bonus's product passes the top
  };
  for (const Case& c : cases) {
    ScoreWorld s;
    s.w.combo = c.combo, s.w.my.score_rate = c.rate, s.w.lv_bonus = c.lv_bonus;
    s.w.my.score = c.score;
    AddScore(s.w, 0, 0, c.base);
    // Wrapping after each product matters because the division comes later: 1000 * 2^20 * 5 is
    // 5242880000, which wraps to 947912704 and gives 18958254 points, where wrapping only at the
    // end would give 104857600.
    int32_t points =
        Wrap(int64_t{Wrap(int64_t{Wrap(int64_t{c.base} * c.combo)} * c.rate)} / 50 * c.lv_bonus);
    if (points < 1) points = 1;
    EXPECT_EQ(s.w.my.score, Wrap(int64_t{c.score} + points));
  }
}

TEST(LevelUp, TheThresholdGrowsWithTheLevel) {
  ScoreWorld s;
  std::vector<int> level_ups_at;
  for (int hit = 1; hit <= 40; ++hit) {
    // The level is taken before the call so that the hit which raises it can be recorded.
    const int32_t level = s.w.my.level;
    LevelUp(s.w);
    if (s.w.my.level != level) level_ups_at.push_back(hit);
  }
  // The 11th hit at level 0, then 21 more at level 1.
  EXPECT_EQ(level_ups_at, (std::vector<int>{11, 32}));
  // Experience restarts at 0 on the 32nd hit, so hits 33 to 40 leave 8; each of the two level-ups
  // gave one energy.
  EXPECT_EQ(s.w.my.exp, 8);
  EXPECT_EQ(s.w.my.energy, 2);
}

TEST(LevelUp, SoundAndSecondEffectByTheLvBonusReached) {
  struct Case {
    int32_t lv_bonus_before;
    std::vector<std::string> sound;
    int32_t second;  // 0: none
  };
  const Case cases[] = {
      {0, {"1 bom.wav"}, 2},    {3, {"2 bom4.wav"}, 15},   {5, {"3 bom3.wav"}, 16},
      {7, {"1 bom2.wav"}, 17},  {9, {"2 bom5.wav"}, 18},   {11, {"1 bom6.wav"}, 19},
      {19, {"1 bom7.wav"}, 20}, {998, {"1 bom7.wav"}, 20}, {999, {}, 0},
  };
  for (const Case& c : cases) {
    ScoreWorld s;
    s.w.lv_bonus = c.lv_bonus_before;
    // At level 0 with a step of 10, an experience of 10 makes the very next LevelUp call raise the
    // level, so one call per case is enough.
    s.w.my.exp = 10;
    s.w.my.energy = 2;
    SpawnEnemy(s.w, 100, 7);
    te& e = s.w.enemies[s.w.enemy_pos];
    e.y = 100;
    LevelUp(s.w);
    SCOPED_TRACE("LV bonus " + std::to_string(c.lv_bonus_before + 1));
    EXPECT_EQ(s.sound.played, c.sound);
    EXPECT_EQ(s.w.lv_bonus, c.lv_bonus_before + 1);
    EXPECT_EQ(s.w.lv_bonus_gauge, 150);
    // Comparing the whole list also proves that the shell was told the maximum exactly once.
    EXPECT_EQ(s.shell.maxima, std::vector<int32_t>{150});
    EXPECT_EQ(s.w.my.best_lv_bonus, c.lv_bonus_before + 1);
    EXPECT_EQ(s.w.my.exp, 0);
    EXPECT_EQ(s.w.my.level, 1);
    EXPECT_EQ(s.w.my.energy, 3);
    EXPECT_EQ(e.age, 0);
    const Effect& last = s.w.fx[s.w.fx_pos];
    // The second effect is the newest one when LevelUp returns. From a bonus of 999 there is none,
    // which leaves the effect of kind 7 as the newest.
    EXPECT_EQ(last.kind, c.second == 0 ? 7 : c.second);
  }
}

// A field for the blasts: targets and ones they must spare, and a few bullets.
struct BlastField {
  // The fields hold slot numbers in the enemy and bullet arrays, not the objects themselves.
  int32_t ordinary, sturdy, boss, dead, high, bullet_a, bullet_b;
};
BlastField FillField(World& w) {
  BlastField f{};
  // Spawns first and then moves the enemy, because enemy_pos names its slot only after the spawn.
  auto enemy = [&](int32_t kind, int32_t y) {
    SpawnEnemy(w, 100, kind);
    w.enemies[w.enemy_pos].y = y;
    return w.enemy_pos;
  };
  f.ordinary = enemy(7, 100);
  f.sturdy = enemy(25, 120);
  f.boss = enemy(3, 50);
  f.dead = enemy(7, 100);
  // With hp 0 but a nonzero age the slot is still occupied, so the blast has to pass over it by
  // its hp.
  w.enemies[f.dead].hp = 0;
  f.high = enemy(7, -10);
  SpawnBullet(w, 60, 200, 90, 0, 3);
  f.bullet_a = w.bullet_pos;
  SpawnBullet(w, 80, 220, 90, 0, 3);
  f.bullet_b = w.bullet_pos;
  return f;
}

TEST(Blasts, LevelUpAndBombSpareBossesTheDeadAndTheHigh) {
  for (const bool bomb : {false, true}) {
    SCOPED_TRACE(bomb ? "blue bomb" : "level-up");
    ScoreWorld s;
    s.w.my.exp = 10;
    const BlastField f = FillField(s.w);
    const int32_t combo = s.w.combo;
    if (bomb) {
      UseBomb(s.w);
    } else {
      LevelUp(s.w);
    }
    const auto& en = s.w.enemies;
    EXPECT_EQ(en[f.ordinary].age, 0);
    EXPECT_EQ(en[f.ordinary].hp, 0);
    EXPECT_NE(en[f.sturdy].age, 0);
    // The blast takes 6 hp from a sturdy enemy instead of removing it. It still counts as a
    // target, along with the ordinary enemy and the two bullets.
    EXPECT_EQ(en[f.sturdy].hp, 16 - 6);
    EXPECT_EQ(en[f.boss].hp, 80);
    EXPECT_NE(en[f.dead].age, 0);
    EXPECT_EQ(en[f.high].hp, 10);
    EXPECT_EQ(s.w.bullets[f.bullet_a].age, 0);
    EXPECT_EQ(s.w.bullets[f.bullet_b].age, 0);
    // Four targets, each raising the combo by two.
    EXPECT_EQ(s.w.combo, combo + 8);
  }
  // A sturdy enemy goes no lower than 0 and stays.
  ScoreWorld s;
  SpawnEnemy(s.w, 100, 28);
  te& e = s.w.enemies[s.w.enemy_pos];
  // With 4 hp, a loss of 6 would end at -2, so this reaches the lower limit.
  e.y = 100, e.hp = 4;
  UseBomb(s.w);
  EXPECT_EQ(e.hp, 0);
  EXPECT_NE(e.age, 0);
}

TEST(Blasts, TheBlueBombOnAnEmptyFieldStillDoesItsOwnWork) {
  ScoreWorld s;
  s.w.lv_bonus = 2;
  s.w.my.level = 4, s.w.my.exp = 7, s.w.my.energy = 3;
  UseBomb(s.w);
  EXPECT_EQ(s.w.lv_bonus, 3);
  EXPECT_EQ(s.w.lv_bonus_gauge, 150);
  EXPECT_EQ(s.shell.maxima, std::vector<int32_t>{150});
  EXPECT_EQ(s.w.my.best_lv_bonus, 3);
  EXPECT_EQ(s.w.my.level, 5);
  // Unlike LevelUp, the bomb raises the level without resetting experience or granting energy.
  EXPECT_EQ(s.w.my.exp, 7);
  EXPECT_EQ(s.w.my.energy, 3);
  EXPECT_TRUE(s.sound.played.empty());
  EXPECT_EQ(s.w.fx_pos, 1);
  EXPECT_EQ(s.w.fx[1].kind, 29);
  EXPECT_EQ(s.w.fx[1].x, 150);
  EXPECT_EQ(s.w.fx[1].y, 300);
}

TEST(Blasts, TheBlueBombMarksEachTargetAndScoresItAfterTheComboRises) {
  ScoreWorld s;
  s.w.combo = 100, s.w.my.stage = 0, s.w.lv_bonus = 50;
  SpawnEnemy(s.w, 100, 7);
  s.w.enemies[s.w.enemy_pos].y = 100;
  SpawnBullet(s.w, 60, 200, 90, 0, 3);
  SpawnBullet(s.w, 80, 220, 90, 0, 3);
  // Copied after the spawns, so any draws they make are already behind this generator.
  Random ref(s.w.rng.seed());
  UseBomb(s.w);
  // Each target raises the combo before it scores: the enemy scores at combo 101, the
  // bullets at 103 and 105.
  const int32_t lv = 51;
  auto score = [&](int32_t base, int32_t combo) {
    // The values are thrown away; the draws stand in for the pop-up's rise and side step and keep
    // ref level with the world's generator. Each call to score therefore has to sit where the bomb
    // scores that target.
    ref.R(20), ref.R(20);
    return std::to_string(std::max(base * combo / 50 * lv, 1)) + "p.";
  };
  std::vector<std::string> texts;
  std::vector<int32_t> kinds;
  // Entry 1 is the bomb's own effect, so the targets' effects start at 2.
  for (int i = 2; i <= s.w.fx_pos; ++i) {
    kinds.push_back(s.w.fx[i].kind);
    if (s.w.fx[i].kind == 5) texts.push_back(s.w.fx[i].text);
  }
  // 2 * 101 / 50 is 4, times 51 gives "204p."; each bullet gives 103 / 50 or 105 / 50, which is 2,
  // and so "102p.".
  const std::string enemy_points = score(2, 101);
  std::vector<int32_t> expected{5, 27, 28};
  const std::string bullet1 = score(1, 103);
  expected.insert(expected.end(), {5, 27});
  // A bullet gets the effect of kind 28 only when this draw is 0, whereas the enemy gets it
  // without a draw. The draw falls between the two bullets' scores, so it can't be moved past the
  // next call.
  if (ref.R(2) == 0) expected.push_back(28);
  const std::string bullet2 = score(1, 105);
  expected.insert(expected.end(), {5, 27});
  if (ref.R(2) == 0) expected.push_back(28);
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(texts, (std::vector<std::string>{enemy_points, bullet1, bullet2}));
  EXPECT_EQ(s.w.rng.seed(), ref.seed());
}

TEST(ComboGauge, AComboWithGrace90LapsesInThe45thFrame) {
  // The ending's quiet stretch (F 303..449): nothing enters, nothing scores.
  const std::string root = v6test::RootWithRecords("combo");
  v6test::Session s(root, 5);
  s.Run(
      "tick\ndown Enter\nup Enter\ndown Enter\nup Enter\ntick\nset my.stage 7\n"
      "set my.stage_frame 320\nset globals.combo 6\nset globals.combo_gauge 90");
  // A gauge of 90 lasting 45 frames loses two a frame on average. Starting from stage frame 320,
  // the run ends near 365, well inside the quiet stretch, so no score can refill the gauge.
  for (int frame = 1; frame <= 44; ++frame) {
    s.Run("tick");
    ASSERT_EQ(s.world().combo, 6) << "frame " << frame;
  }
  s.Run("tick");
  EXPECT_EQ(s.world().combo, 1);
  EXPECT_EQ(s.world().combo_gauge, 0);
}

}  // namespace
}  // namespace v6
