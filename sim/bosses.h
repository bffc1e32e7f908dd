// The seven bosses' scripts: the statue (kind 3), the ring fortress (4), the crystal (5), the
// star wheel (8), the mother computer (13), Mogura (14) and the last earth (32).
#pragma once

#include "sim/world.h"

namespace v6 {

// One frame of a boss's script.
void StepBoss(World& w, te& boss);

}  // namespace v6
