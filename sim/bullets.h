// The enemy bullets: spawning into the ring of 700 slots, their sixteen kinds of motion and
// drawing, and their hits on the cat.
#pragma once

#include "sim/world.h"

namespace v6 {

void SpawnBullet(World& w, int32_t x, int32_t y, int32_t angle, int32_t speed, int32_t kind);
// Frees a bullet's slot; every rule that takes a bullet out of play goes through here.
void FreeBullet(World& w, te& b);
void StepBullets(World& w);

}  // namespace v6
