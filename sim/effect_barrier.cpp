// The energy barrier's drawing, its strike on bullets and enemies, and its life.
#include "sim/effect_barrier.h"

#include <algorithm>

#include "sim/bullets.h"
#include "sim/effect_list.h"
#include "sim/score.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// The nonagons' colours by q div 3.
constexpr ColourRow kBarrierColours[] = {
    {0, 1, 0xFFFFFF},   {2, 2, 0x00FFFF},   {3, 3, 0x2DB78D},    {4, 4, 0x72994A},
    {5, 5, 0x9A9C47},   {6, 6, 0x9D6946},   {7, 7, 0xA3414A},    {8, 8, 0x9B7848},
    {9, 9, 0x79754D},   {10, 10, 0x585F43}, {11, 11, 0x557D46},  {12, 12, 0x367840},
    {13, 13, 0x25A949}, {14, 14, 0xFFFFFF}, {15, 15, 0x00FFFF},  {16, 16, 0x2DB78D},
    {17, 17, 0x72994A}, {18, 18, 0x9A9C47}, {19, 19, 0x9D6946},  {20, 20, 0xA3414A},
    {21, 21, 0x9B7848}, {22, 22, 0x79754D}, {23, 999, 0x585F43},
};

// Whether the box of half-size `size` around (x, y) meets the square of half-width
// `reach` around (cx, cy); in 64 bits, as positions far off the field must not wrap.
bool Meets(const te& e, int32_t cx, int32_t cy, int32_t reach) {
  const int64_t x = e.x, y = e.y, s = e.size;
  return x - s < int64_t{cx} + reach && x + s > int64_t{cx} - reach &&
         y - s < int64_t{cy} + reach && y + s > int64_t{cy} - reach;
}

}  // namespace

const BarrierPay& GamePay() {
  static const BarrierPay pay{LevelUp, AddScore};
  return pay;
}

void StrikeWithBarrier(World& w, int32_t x, int32_t y, int32_t reach, const BarrierPay& pay) {
  for (int i = 0; i < kBulletSlots; ++i) {
    te& b = w.bullets[i];
    if (b.age < 1 || !Meets(b, x, y, reach)) continue;
    // With the last cat chosen, bullets of kind 15 pass through the barrier.
    if (w.chosen_cat == 8 && b.kind == 15) continue;
    FreeBullet(w, b);
    pay.level_up(w);
    if (b.kind == 7 || b.kind == 16) pay.level_up(w);
    AddEffect(w, b.x, b.y, 9, "");
  }
  for (int i = 0; i < kEnemySlots; ++i) {
    te& e = w.enemies[i];
    if (e.age == 0 || !Meets(e, x, y, reach)) continue;
    e.hp = Sub32(e.hp, 1);
    if (e.hp <= 0 && e.boss == 1) e.hp = 1;  // a boss is only ever worn down to 1
    if (e.hp <= 0) {
      e.hp = 0;
      e.age = 0;
      pay.add_score(w, e.x, e.y, 1);
      pay.level_up(w);
    }
    AddEffect(w, e.x, e.y, 9, "");
  }
}

int32_t StepBarrier(World& w, const EffectFrame& f, const BarrierPay& pay) {
  Canvas& c = w.bak2;
  c.SetPenWidth(1);
  // Three closed nonagons that widen by one pixel a frame.
  for (int32_t k = 1; k <= 3; ++k) {
    const int32_t q = 3 * k + f.a;
    SetPen(c, Lookup(kBarrierColours, q / 3));
    const Spot start = PointAt(f.x, f.y, 40, q + 10);
    c.MoveTo(start.x, start.y);
    for (int32_t j = 1; j <= 10; ++j) {
      const Spot p = PointAt(f.x, f.y, 40 * j, q + 10);
      c.LineTo(p.x, p.y);
    }
  }
  StrikeWithBarrier(w, f.x, f.y, f.a + 19, pay);
  // The barrier's strength and the cat's level lengthen it, by at most 60 frames.
  const tmy& my = w.my;
  return std::min(Add32(Add32(my.barrier, 30), my.level), Add32(my.barrier, 60));
}

}  // namespace v6
