// The volleys every enemy script is written in: a bullet from the enemy's position, and a
// ring of bullets at even steps of angle.
#pragma once

#include <cstdint>

#include "sim/bullets.h"
#include "sim/world.h"

namespace v6 {

// One bullet from the enemy's position after this frame's move.
inline void B(World& w, const te& e, int32_t angle, int32_t speed, int32_t kind) {
  SpawnBullet(w, e.x, e.y, angle, speed, kind);
}
// n bullets at angles a, a + step, ... from the enemy, in that order.
inline void Ring(World& w, const te& e, int32_t n, int32_t step, int32_t a, int32_t speed,
                 int32_t kind) {
  for (int32_t i = 0; i < n; ++i) B(w, e, a + i * step, speed, kind);
}

}  // namespace v6
