// The effect list's step: explosions, sparks, the energy barrier, the stage zoom and pop-up
// texts, each drawn by its kind (entries are added through sim/effect_list.h).
#pragma once

#include <string>

#include "sim/world.h"

namespace v6 {

// Steps and draws every live effect.
void StepEffects(World& w);

}  // namespace v6
