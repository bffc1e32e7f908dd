// An enemy's hits, tested after its script and drawing: the cat's shouts and shots slot by
// slot, contact with the cat, then the field bounds; destruction with its bursts, and the
// boss kill that ends a stage's fight.
#include "sim/hits.h"

#include "audio/sound.h"
#include "sim/bullets.h"
#include "sim/effect_list.h"
#include "sim/frame.h"
#include "sim/score.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

enum class Cause { Shout, Shot, Contact };

// Five rings of 18 bullets of kind 15 from the enemy's position, at the speeds in order.
void Burst(World& w, const te& e, const int32_t (&speeds)[5]) {
  for (int32_t j = 0; j <= 17; ++j) {
    for (int32_t s : speeds) SpawnBullet(w, e.x, e.y, 20 * j, s, 15);
  }
}

// A boss destroyed in its fight: every bullet bursts, the shockwave, the piano, silence,
// the boss bonus and the clear phase's start.
void KillBoss(World& w, const te& boss) {
  for (int i = 0; i < kBulletSlots; ++i) {
    te& b = w.bullets[i];
    if (b.age == 0) continue;
    FreeBullet(w, b);
    AddEffect(w, b.x, b.y, 2, "");
  }
  AddEffect(w, boss.x, boss.y, 14, "");
  w.sound->PlaySound(4, "piano.wav");
  w.sound->PlayMusic("not");
  AddScore(w, boss.x, boss.y, Add32(Mul32(500, w.my.stage), 500));
  w.my.stage_frame = 1010;
}

void Destroy(World& w, te& e, Cause cause) {
  e.hp = 0;
  e.age = 0;
  AddEffect(w, e.x, e.y, 2, "");
  if (cause == Cause::Shout) {
    if (e.kind == 30) Burst(w, e, {30, 40, 70, 60, 50});
    if (w.chosen_cat == 8) Burst(w, e, {10, 20, 30, 40, 50});
  }
  if (cause != Cause::Contact && w.my.stage_frame == 1000 && e.boss == 1) {
    KillBoss(w, e);
    return;
  }
  AddScore(w, e.x, e.y, cause == Cause::Shot ? 3 : 1);
}

// Compared in 64 bits, so that no position or power can overflow a box.
bool ShoutHits(const te& s, const te& e) {
  if (s.age != 1 || e.age == 0) return false;
  const int64_t p = s.size, sx = s.x, sy = s.y, ex = e.x, ey = e.y, r = e.size;
  return sx - p < ex + r && sx + p > ex - r && sy - p - 4 < ey + r && sy + p + 4 > ey - r;
}

// Cats 1, 2 and 5 fire balls with a square box; the others fire streaks whose box is a
// thin column from 60 pixels above the shot to 19 above it.
bool ShotHits(int32_t cat, const te& s, const te& e) {
  if (s.age == 0 || e.age == 0) return false;
  const int64_t p = s.size, sx = s.x, sy = s.y, ex = e.x, ey = e.y, r = e.size;
  bool boxes;
  if (cat == 1 || cat == 2 || cat == 5) {
    boxes = sx - 10 * p < ex + r && sx + 10 * p > ex - r && sy - 10 * p < ey + r &&
            sy + 10 * p > ey - r;
  } else {
    boxes = sx - p < ex + r && sx + p > ex - r && sy - 60 * p < ey + r && sy + p - 20 > ey - r;
  }
  return boxes;
}

bool TouchesCat(const tmy& my, const te& e) {
  const int64_t ex = e.x, ey = e.y, r = e.size;
  return ex - r < my.x + 10 && ex + r > my.x - 10 && my.guard == 1 && ey - r < my.y + 10 &&
         ey + r > my.y - 10 && e.age != 0;
}

void ShoutHit(World& w, te& shout, te& e) {
  shout.age = 0;
  // Cat 4's shouts only stun ordinary enemies: they count, but take no hit point.
  if (!(w.chosen_cat == 4 && e.boss == 0 && e.sturdy == 0)) e.hp = Sub32(e.hp, 1);
  LevelUp(w);
  w.combo_gauge = w.my.combo_grace;
  AddEffect(w, e.x, e.y, 3, "");
  if (e.hp <= 0) Destroy(w, e, Cause::Shout);
}

void ShotHit(World& w, te& e) {
  e.hp = Sub32(e.hp, 1);
  LevelUp(w);
  w.combo_gauge = w.my.combo_grace;
  AddEffect(w, e.x, e.y, 3, "");
  if (e.boss == 1 && w.R(2) == 0) e.hp = Add32(e.hp, 1);  // a boss shrugs off half the shots
  if (e.hp <= 0) Destroy(w, e, Cause::Shot);
}

void Contact(World& w, te& e) {
  if (e.boss == 0) e.hp = Sub32(e.hp, 1);
  AddEffect(w, e.x, e.y, 3, "");
  w.my.guard = 15;
  if (e.hp <= 0) Destroy(w, e, Cause::Contact);
  HitCat(w, 1);
}

}  // namespace

HitSlots LiveHitSlots(const World& w) {
  HitSlots live;
  for (int i = 0; i < kHitSlots; ++i) {
    live.slots[live.count] = static_cast<uint8_t>(i);
    live.count += w.shouts[i].age == 1 || w.shots[i].age != 0 ? 1 : 0;
  }
  return live;
}

void TestEnemyHits(World& w, te& e, const HitSlots& live) {
  for (int k = 0; k < live.count; ++k) {
    const int i = live.slots[k];
    te& shout = w.shouts[i];
    if (ShoutHits(shout, e)) ShoutHit(w, shout, e);
    const te& shot = w.shots[i];
    if (ShotHits(w.chosen_cat, shot, e)) ShotHit(w, e);
  }
  if (TouchesCat(w.my, e)) Contact(w, e);
  // Gone out of the field: freed with its hit points kept, without score.
  if (e.y > 430) e.age = 0;
  if (e.y < -150) e.age = 0;
  if (e.x > 330) e.age = 0;
  if (e.x < -30) e.age = 0;
}

}  // namespace v6
