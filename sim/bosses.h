// The seven bosses' scripts (kinds 3, 4, 5, 8, 13, 14 and 32).
#pragma once

#include "sim/world.h"

namespace v6 {

// One frame of a boss's script.
void StepBoss(World& w, te& boss);

}  // namespace v6
