// Score, combo, experience and level: the pop-up score, the level-up and the blue bomb.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace v6 {

void AddScore(World& w, int32_t x, int32_t y, int32_t base);
void LevelUp(World& w);
void UseBomb(World& w);

}  // namespace v6
