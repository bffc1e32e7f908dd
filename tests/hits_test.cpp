// An enemy's hits: the boxes of shouts and of both groups of shots, damage and the shots
// that fly on, cat 4's stunning shouts, destruction with its bursts and scores, the boss
// kill, contact with the cat and the field's bounds.
#include "sim/hits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/bullets.h"
#include "sim/schedule.h"
#include "tests/sound_log.h"

namespace v6 {
namespace {

// Records the sounds and music the world asks for.
struct HitWorld {
  World w;
  v6test::SoundLog sound;
  HitWorld(int32_t cat = 0) {
    w.sound = &sound;
    w.chosen_cat = cat;
    w.my.x = 150, w.my.y = 380;
    w.my.guard = 1;
    w.my.hp = 3;
    w.my.combo_grace = 90;
    w.my.score_rate = 1;
    w.my.exp_step = 10;
    w.lv_bonus = 1;
    w.combo = 1;
    w.rng.set_seed(77);
  }
  // An enemy of `kind` with the kind's starting values at (x, y).
  te& Enemy(int32_t kind, int32_t x, int32_t y) {
    SpawnEnemy(w, x, kind);
    te& e = w.enemies[w.enemy_pos];
    e.y = y;
    return e;
  }
  te& Shot(int i, int32_t x, int32_t y) {
    te& s = w.shots[i];
    s.age = 3, s.x = x, s.y = y, s.size = 1;
    return s;
  }
  te& Shout(int i, int32_t x, int32_t y, int32_t power = 1) {
    te& s = w.shouts[i];
    s.age = 1, s.x = x, s.y = y, s.size = power;
    return s;
  }
};

TEST(Hits, AStreakShotsBoxIsAColumnAboveIt) {
  // A shot of the streak cats (power 1) against an enemy of half-size 10: the centre must
  // be 10 to 69 pixels above it and less than 11 to either side.
  struct Case {
    int32_t cat, dx, above;
    bool hit;
  };
  const Case cases[] = {
      {0, 0, 0, false},
      {0, 0, 9, false},
      {0, 0, 10, true},
      {0, 0, 69, true},
      {0, 0, 70, false},
      {0, 10, 40, true},
      {0, 11, 40, false},
      {0, -11, 40, false},
      {8, 0, 69, true},
      {4, 0, 9, false},
      // The ball cats' box is a square of 10 around the shot.
      {1, 0, 0, true},
      {2, 0, 19, true},
      {5, 0, 20, false},
      {1, 19, 0, true},
      {1, 20, 0, false},
      {5, 0, -19, true},
  };
  for (const Case& c : cases) {
    HitWorld h(c.cat);
    te& e = h.Enemy(7, 100 + c.dx, 200 - c.above);
    h.Shot(3, 100, 200);
    TestEnemyHits(h.w, e);
    EXPECT_EQ(e.hp, c.hit ? 9 : 10) << "cat " << c.cat << " dx " << c.dx << " above " << c.above;
  }
}

TEST(Hits, ShotsFlyOnAndHitAgainWhileAShoutIsUsedUp) {
  HitWorld h;
  te& e = h.Enemy(7, 100, 150);
  te& shot = h.Shot(0, 100, 190);
  for (int frame = 0; frame < 5; ++frame) TestEnemyHits(h.w, e);
  EXPECT_EQ(e.hp, 5);
  EXPECT_NE(shot.age, 0);
  EXPECT_EQ(h.w.my.exp, 5);

  HitWorld s;
  te& f = s.Enemy(7, 100, 150);
  te& shout = s.Shout(40, 100, 160);
  for (int frame = 0; frame < 5; ++frame) TestEnemyHits(s.w, f);
  EXPECT_EQ(f.hp, 9);
  EXPECT_EQ(shout.age, 0);
  EXPECT_EQ(s.w.my.exp, 1);
  EXPECT_EQ(s.w.combo_gauge, 90);
}

TEST(Hits, Cat4sShoutsStunOrdinaryEnemiesOnly) {
  struct Case {
    int32_t kind;
    int32_t hp_after;
  };
  // Kind 15 is ordinary, 25 sturdy, 3 a boss.
  const Case cases[] = {{15, 2}, {25, 15}, {3, 79}};
  for (const Case& c : cases) {
    HitWorld h(4);
    te& e = h.Enemy(c.kind, 100, 150);
    te& shout = h.Shout(0, 100, 160);
    TestEnemyHits(h.w, e);
    EXPECT_EQ(e.hp, c.hp_after) << "kind " << c.kind;
    EXPECT_EQ(shout.age, 0);
    EXPECT_EQ(h.w.my.exp, 1);
    EXPECT_EQ(h.w.combo_gauge, 90);
  }
}

TEST(Hits, ABossShrugsOffShotsOnAOneInTwoDraw) {
  HitWorld h;
  te& boss = h.Enemy(3, 100, 150);
  h.Shot(0, 100, 190);
  Random ref(77);
  int32_t hp = 80;
  for (int frame = 0; frame < 40; ++frame) {
    TestEnemyHits(h.w, boss);
    hp -= 1;
    if (ref.R(2) == 0) hp += 1;
    ASSERT_EQ(boss.hp, hp) << "frame " << frame;
  }
  EXPECT_LT(hp, 80);
  EXPECT_GT(hp, 40);
}

// The kinds and places of the effects added from entry `from` on.
std::vector<int32_t> KindsFrom(const World& w, int32_t from) {
  std::vector<int32_t> kinds;
  for (int32_t i = from; i != (w.fx_pos + 1) % kEffectEntries; i = (i + 1) % kEffectEntries) {
    kinds.push_back(w.fx[i].kind);
  }
  return kinds;
}

int LiveBullets(const World& w) {
  int n = 0;
  for (const te& b : w.bullets) n += b.age != 0;
  return n;
}

TEST(Hits, DestructionScoresByCauseAndBursts) {
  struct Case {
    const char* what;
    int32_t cat;
    bool by_shout;
    int32_t kind;
    int bullets;
    int32_t score;  // combo 1, rate 1, stage 0, LV bonus 1: base / 50, at least 1
  };
  const Case cases[] = {
      {"bomb carrier by a shot", 0, false, 30, 0, 1},
      {"bomb carrier by a shout", 0, true, 30, 90, 1},
      {"any enemy by cat 8's shout", 8, true, 0, 90, 1},
      {"bomb carrier by cat 8's shout: both bursts", 8, true, 30, 180, 1},
      {"cat 8's shot", 8, false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    HitWorld h(c.cat);
    te& e = h.Enemy(c.kind, 100, 150);
    e.hp = 1;
    if (c.by_shout) {
      h.Shout(0, 100, 160);
    } else {
      h.Shot(0, 100, 190);
    }
    const int32_t from = h.w.fx_pos + 1;
    TestEnemyHits(h.w, e);
    EXPECT_EQ(e.age, 0) << c.what;
    EXPECT_EQ(e.hp, 0) << c.what;
    EXPECT_EQ(LiveBullets(h.w), c.bullets) << c.what;
    EXPECT_EQ(h.w.my.score, c.score) << c.what;
    // The hit's debris, the explosion, the score's pop-up.
    EXPECT_EQ(KindsFrom(h.w, from), (std::vector<int32_t>{3, 2, 5})) << c.what;
  }
  // The bomb carrier's burst: five rings of 18 at the speeds 30, 40, 70, 60, 50, angle
  // outside and speed inside.
  HitWorld h;
  te& e = h.Enemy(30, 120, 140);
  e.hp = 1;
  h.Shout(0, 120, 150);
  TestEnemyHits(h.w, e);
  const int32_t speeds[] = {30, 40, 70, 60, 50};
  for (int n = 0; n < 90; ++n) {
    const te& b = h.w.bullets[1 + n];
    ASSERT_EQ(b.d, 20 * (n / 5)) << n;
    ASSERT_EQ(b.e, speeds[n % 5]) << n;
    ASSERT_EQ(b.kind, 15);
    ASSERT_EQ(b.b, 120);
    ASSERT_EQ(b.c, 140);
  }
}

TEST(Hits, ABossKilledInItsFightEndsTheStage) {
  HitWorld h;
  h.w.my.stage = 3;
  h.w.my.stage_frame = 1000;
  te& boss = h.Enemy(8, 150, 60);
  boss.hp = 1;
  for (int i = 0; i < 30; ++i) SpawnBullet(h.w, 20 + 5 * i, 300, 90, 0, 0);
  h.Shout(5, 150, 70);
  const int32_t from = h.w.fx_pos + 1;
  TestEnemyHits(h.w, boss);
  EXPECT_EQ(boss.age, 0);
  EXPECT_EQ(LiveBullets(h.w), 0);
  EXPECT_EQ(h.w.my.stage_frame, 1010);
  EXPECT_EQ(h.sound.played, (std::vector<std::string>{"4 piano.wav", "music not"}));
  // (2000 * 1 * 1 + 300) / 50 * 1
  EXPECT_EQ(h.w.my.score, 46);
  std::vector<int32_t> expected{3, 2};
  expected.insert(expected.end(), 30, 2);  // an explosion for every bullet
  expected.push_back(14);
  expected.push_back(5);
  EXPECT_EQ(KindsFrom(h.w, from), expected);

  // Outside the fight (the ending's parade) a boss scores as an ordinary enemy.
  HitWorld parade;
  parade.w.my.stage = 7;
  parade.w.my.stage_frame = 998;
  te& walker = parade.Enemy(13, 150, 60);
  walker.hp = 1;
  parade.Shout(0, 150, 70);
  TestEnemyHits(parade.w, walker);
  EXPECT_EQ(walker.age, 0);
  EXPECT_EQ(parade.w.my.stage_frame, 998);
  EXPECT_TRUE(parade.sound.played.empty());
  EXPECT_EQ(parade.w.my.score, (1 + 700) / 50);
}

TEST(Hits, AHitWhoseLevelUpBlastsTheEnemyDestroysItTwice) {
  HitWorld h;
  h.w.my.exp = 10;  // the next hit levels up (level 0, step 10)
  te& e = h.Enemy(7, 100, 150);
  h.Shot(0, 100, 190);
  const int32_t from = h.w.fx_pos + 1;
  TestEnemyHits(h.w, e);
  EXPECT_EQ(e.age, 0);
  EXPECT_EQ(h.w.my.level, 1);
  // The blast's score (base 2) and lightning and explosion, then the hit's debris, its
  // explosion and its score (base 3).
  EXPECT_EQ(KindsFrom(h.w, from), (std::vector<int32_t>{5, 7, 2, 3, 2, 5}));
  EXPECT_EQ(h.w.my.score, 2);
}

TEST(Hits, ContactCostsTheCatAHitPointOnlyWhenItCanBeHit) {
  struct Case {
    int32_t guard;
    int32_t kind;
    bool touches;
  };
  const Case cases[] = {{1, 7, true}, {2, 7, false}, {15, 7, false}, {0, 7, false}, {1, 3, true}};
  for (const Case& c : cases) {
    HitWorld h;
    h.w.my.guard = c.guard;
    te& e = h.Enemy(c.kind, 155, 375);
    const int32_t hp = e.hp;
    TestEnemyHits(h.w, e);
    SCOPED_TRACE("guard " + std::to_string(c.guard) + " kind " + std::to_string(c.kind));
    EXPECT_EQ(h.w.my.hp, c.touches ? 2 : 3);
    EXPECT_EQ(h.w.my.guard, c.touches ? 15 : c.guard);
    EXPECT_EQ(h.w.my.miss_count, c.touches ? 1 : 0);
    // A boss loses nothing; another enemy one hit point.
    EXPECT_EQ(e.hp, c.touches && c.kind != 3 ? hp - 1 : hp);
    EXPECT_EQ(h.sound.played,
              c.touches ? std::vector<std::string>{"1 damage.wav"} : std::vector<std::string>{});
  }
  // The last hit point: out of play.
  HitWorld last;
  last.w.my.hp = 1;
  te& e = last.Enemy(0, 150, 380);
  e.hp = 1;
  const int32_t from = last.w.fx_pos + 1;
  TestEnemyHits(last.w, e);
  EXPECT_EQ(e.age, 0);
  EXPECT_EQ(last.w.my.hp, 0);
  EXPECT_EQ(last.w.my.guard, 0);
  EXPECT_EQ(KindsFrom(last.w, from), (std::vector<int32_t>{3, 2, 5, 10, 11}));
}

TEST(Hits, LeavingTheFieldFreesWithoutScore) {
  struct Case {
    int32_t x, y;
    bool freed;
  };
  const Case cases[] = {{100, 431, true}, {100, 430, false}, {100, -151, true}, {100, -150, false},
                        {331, 100, true}, {330, 100, false}, {-31, 100, true},  {-30, 100, false}};
  for (const Case& c : cases) {
    HitWorld h;
    te& e = h.Enemy(7, c.x, c.y);
    e.x = c.x;
    const int32_t fx = h.w.fx_pos;
    TestEnemyHits(h.w, e);
    EXPECT_EQ(e.age == 0, c.freed) << c.x << "," << c.y;
    EXPECT_EQ(e.hp, 10);
    EXPECT_EQ(h.w.fx_pos, fx);
    EXPECT_EQ(h.w.my.score, 0);
  }
}

}  // namespace
}  // namespace v6
