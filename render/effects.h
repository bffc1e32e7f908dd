// The effect list: explosions, sparks, the energy barrier, the stage zoom and pop-up texts.
#pragma once

#include <string>

#include "sim/world.h"

namespace v6 {

void AddEffect(World& w, int32_t x, int32_t y, int32_t kind, const std::string& text);
// Steps and draws every live effect.
void StepEffects(World& w);

}  // namespace v6
