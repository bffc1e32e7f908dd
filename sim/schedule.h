// The stage schedule: every enemy enters through `SpawnEnemy`, called from one table per
// stage keyed by the stage frame; stages 6 and 7 also sweep the field, and the ending adds
// its staff roll and cast list.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace v6 {

// Puts an enemy of `kind` at (x, -30) into the next slot of the ring, with the kind's
// starting values. An ordinary enemy whose slot is busy is dropped; a boss always enters.
void SpawnEnemy(World& w, int32_t x, int32_t kind);
// The current stage's schedule for this frame.
void RunSchedule(World& w);
// Every enemy with hit points left explodes and is gone, without score.
void SweepField(World& w);

}  // namespace v6
