// Score, combo, experience and level: every scoring event's points and pop-up, the
// level-up with its sound and screen blast, and the blue bomb's blast.
#include "sim/score.h"

#include <string>

#include "audio/sound.h"
#include "sim/bullets.h"
#include "sim/draw_kit.h"
#include "sim/effect_list.h"
#include "sim/shell.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// What a level-up plays and which second effect its blast leaves, by the LV bonus it has
// just reached (inclusive ranges); from 1000 on it is silent and leaves none.
struct BlastRow {
  int32_t first, last;
  int sound_slot;
  const char* sound;
  int32_t second_effect;
};
constexpr BlastRow kBlastRows[] = {
    {0, 3, 1, "bom.wav", 2},      {4, 5, 2, "bom4.wav", 15},   {6, 7, 3, "bom3.wav", 16},
    {8, 9, 1, "bom2.wav", 17},    {10, 11, 2, "bom5.wav", 18}, {12, 19, 1, "bom6.wav", 19},
    {20, 999, 1, "bom7.wav", 20},
};

// The LV bonus rises by one and its gauge starts a full 150 frames.
void RaiseLvBonus(World& w) {
  w.lv_bonus = Add32(w.lv_bonus, 1);
  w.lv_bonus_gauge = 150;
  w.shell->SetLvBonusGaugeMax(150);
  if (w.my.best_lv_bonus < w.lv_bonus) w.my.best_lv_bonus = w.lv_bonus;
}

// The effects a blast leaves on each target.
struct BlastMarks {
  int32_t enemy_first, enemy_second;  // second 0: none
  int32_t bullet_first, bullet_second;
  bool bullet_second_by_chance;  // one chance in two
};

// Every live ordinary enemy with hit points below the top edge's margin, then every live
// bullet, scores and is blasted: a sturdy enemy loses 6 hit points and stays.
void Blast(World& w, const BlastMarks& m) {
  for (int i = 0; i < kEnemySlots; ++i) {
    te& e = w.enemies[i];
    if (e.age == 0 || e.hp < 1 || e.boss != 0 || e.y <= -10) continue;
    w.combo = Add32(w.combo, 1);
    AddScore(w, e.x, e.y, 2);
    if (e.sturdy != 0) {
      e.hp = e.hp > 6 ? e.hp - 6 : 0;
    } else {
      e.age = 0;
      e.hp = 0;
    }
    AddEffect(w, e.x, e.y, m.enemy_first, "");
    if (m.enemy_second != 0) AddEffect(w, e.x, e.y, m.enemy_second, "");
  }
  for (int i = 0; i < kBulletSlots; ++i) {
    te& b = w.bullets[i];
    if (b.age < 1) continue;
    w.combo = Add32(w.combo, 1);
    AddScore(w, b.x, b.y, 1);
    FreeBullet(w, b);
    AddEffect(w, b.x, b.y, m.bullet_first, "");
    if (m.bullet_second == 0) continue;
    if (!m.bullet_second_by_chance || w.R(2) == 0) AddEffect(w, b.x, b.y, m.bullet_second, "");
  }
}

}  // namespace

void AddScore(World& w, int32_t x, int32_t y, int32_t base) {
  tmy& my = w.my;
  w.combo_gauge = my.combo_grace;
  const int32_t raw = Add32(Mul32(Mul32(base, w.combo), my.score_rate), Mul32(my.stage, 100));
  int32_t points = Mul32(Div32(raw, 50), w.lv_bonus);
  if (points < 1) points = 1;
  const int32_t up = w.R(20);  // the y offset is drawn first
  const int32_t right = w.R(20);
  std::string text = std::to_string(points);
  text += "p.";
  AddEffect(w, Add32(x, 10 + right), Sub32(y, 10 + up), 5, text);
  my.score = Add32(my.score, points);
  w.combo = Add32(w.combo, 1);
  if (w.max_combo < w.combo) w.max_combo = w.combo;
  if (my.hi_score < my.score) my.hi_score = my.score;
  if (my.best_combo < w.combo) my.best_combo = w.combo;
}

void LevelUp(World& w) {
  tmy& my = w.my;
  my.exp = Add32(my.exp, 1);
  if (my.exp <= Add32(Mul32(my.level, my.exp_step), 10)) return;
  RaiseLvBonus(w);
  const BlastRow* row = RowAt(kBlastRows, w.lv_bonus);
  if (row) w.sound->PlaySound(row->sound_slot, row->sound);
  my.exp = 0;
  my.level = Add32(my.level, 1);
  my.energy = Add32(my.energy, 1);
  const int32_t second = row ? row->second_effect : 0;
  // In the quietest row a bullet's explosion comes only with one chance in two.
  const bool by_chance = row == &kBlastRows[0];
  Blast(w, {7, second, 7, second, by_chance});
}

void UseBomb(World& w) {
  RaiseLvBonus(w);
  w.my.level = Add32(w.my.level, 1);
  AddEffect(w, w.my.x, w.my.y, 29, "");
  Blast(w, {27, 28, 27, 28, true});
}

}  // namespace v6
