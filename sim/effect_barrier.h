// The energy barrier: three widening nonagons around where the cat raised it, whose strike
// destroys enemy bullets and wears down enemies inside it.
#pragma once

#include <cstdint>
#include <functional>

#include "sim/effect_draw.h"
#include "sim/world.h"

namespace v6 {

// What the strike pays for what it destroys: an experience point per call of `level_up`,
// and the score of an enemy worn down to nothing. The game's own rules by default.
struct BarrierPay {
  std::function<void(World&)> level_up;
  std::function<void(World&, int32_t x, int32_t y, int32_t base)> add_score;
};
const BarrierPay& GamePay();

// Strikes every live bullet and enemy whose box meets the square of half-width `reach`
// around (x, y); each one struck gets a sparkle.
void StrikeWithBarrier(World& w, int32_t x, int32_t y, int32_t reach,
                       const BarrierPay& pay = GamePay());

// One frame of the barrier: its nonagons on bak2, then its strike. Returns the age after
// which it ends, taken after the strike (which may have raised the cat's level).
int32_t StepBarrier(World& w, const EffectFrame& f, const BarrierPay& pay = GamePay());

}  // namespace v6
