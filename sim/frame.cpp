// The frame step and the cat's flight.
#include "sim/frame.h"

#include <algorithm>

#include "audio/sound.h"
#include "sim/bullets.h"
#include "sim/draw_kit.h"
#include "sim/effect_list.h"
#include "sim/effects.h"
#include "sim/enemies.h"
#include "sim/field.h"
#include "sim/items.h"
#include "sim/schedule.h"
#include "sim/stage_flow.h"
#include "sim/weapons.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// A velocity component decays toward 0 by `stability`.
int32_t Decay(int32_t v, int32_t stability) {
  if (v > 0) {
    v = Sub32(v, stability);
    if (v <= 0) v = 0;
  }
  if (v < 0) {
    v = Add32(v, stability);
    if (v >= 0) v = 0;
  }
  return v;
}

// Limits a velocity component to -speed .. +speed (a lower bound first, as the game
// does, so that odd values of speed never fail).
int32_t Limit(int32_t v, int32_t speed) { return std::min(std::max(v, Sub32(0, speed)), speed); }

}  // namespace

void MoveCat(World& w) {
  tmy& my = w.my;
  const int32_t speed = my.speed;
  // The sums wrap in 32 bits like the game's integers: a test's `set` can start any of them
  // at the limit.
  if (my.stability == 0) {
    // A drifting cat: every held key pushes by one, the cat moves, then the limit.
    if (w.key_up) my.vy = Sub32(my.vy, 1);
    if (w.key_down) my.vy = Add32(my.vy, 1);
    if (w.key_left) my.vx = Sub32(my.vx, 1);
    if (w.key_right) my.vx = Add32(my.vx, 1);
    my.x = Add32(my.x, my.vx);
    my.y = Add32(my.y, my.vy);
    my.vx = Limit(my.vx, speed);
    my.vy = Limit(my.vy, speed);
  } else {
    my.vx = Decay(my.vx, my.stability);
    my.vy = Decay(my.vy, my.stability);
    const int32_t push = Div32(speed, 2);
    if (w.key_up) my.vy = Sub32(my.vy, push);
    if (w.key_down) my.vy = Add32(my.vy, push);
    if (w.key_left) my.vx = Sub32(my.vx, push);
    if (w.key_right) my.vx = Add32(my.vx, push);
    my.vx = Limit(my.vx, speed);
    my.vy = Limit(my.vy, speed);
    my.x = Add32(my.x, my.vx);
    my.y = Add32(my.y, my.vy);
  }
  // The field keeps the cat's centre, not its velocity.
  my.x = std::clamp(my.x, 15, 285);
  my.y = std::clamp(my.y, 15, 390);
}

void DrawCat(World& w) {
  if (w.my.hp > 0 && (w.my.guard == 1 || w.frame_tick % 2 == 0)) {
    w.cg.OrCopy(w.my.x - 15, w.my.y - 15, w.sprites[kCatSprite].bitmap);
  }
}

void HitCat(World& w, int sound_slot) {
  tmy& my = w.my;
  my.hp = Sub32(my.hp, 1);
  my.miss_count = Add32(my.miss_count, 1);
  AddEffect(w, my.x, my.y, 10, "");
  w.sound->PlaySound(sound_slot, "damage.wav");
  my.guard = 15;  // the next hits of this frame pass
  if (my.hp <= 0) {
    my.hp = 0;
    my.guard = 0;
    AddEffect(w, my.x, my.y, 11, "");
    GameOver(w);
  }
}

void StepFrame(World& w) {
  ClearLayersAndDrawStreaks(w);

  w.bak.SetBrushClear();
  w.bak.SetFontSize(12);
  w.bak.font().colour = Flicker(w, 0xFFFFFF, 0x00FF00);

  if (w.my.stage_frame >= 1010) DrawClearBonus(w);
  if (w.my.guard != 0) HeldKeyFire(w);
  MoveCat(w);
  if (w.my.guard > 1) w.my.guard -= 1;
  DrawCat(w);
  StepShotsAndShouts(w);
  RunSchedule(w);
  StepItems(w);
  StepEnemies(w);
  StepEffects(w);
  MergeLayer(w, w.bak);
  if (w.look.outlined_bullets) {
    StepBulletsOutlined(w);
  } else {
    StepBullets(w);
    MergeLayer(w, w.bak2);
  }
  ShowField(w, w.cg2);
  if (w.my.stage_frame == 1080) StartStage(w);
}

}  // namespace v6
