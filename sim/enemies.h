// The enemy loop and what every enemy script shares: the two aiming rules.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace v6 {

// Every live enemy in slot order: its script, the bottom test, its drawing and its hits.
void StepEnemies(World& w);

// One frame of an enemy's script, by its kind (the bosses' scripts included).
void RunEnemyScript(World& w, te& e);

// The cat's side turned into one of seven angles (85..95 at random when it is near
// straight below). The angle is kept in the enemy's `e` and returned.
int32_t BandAim(World& w, te& e);
// The horizontal distance to the cat read as degrees from straight down; limited to
// 30..180 only while the cat is below. Kept in `e` and returned.
int32_t PixelAim(World& w, te& e, int32_t base);

}  // namespace v6
