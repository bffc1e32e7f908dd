// The cat's weapons: volleys of shots, shouts, auto-fire while the keys are held, and the
// flight and drawing of both.
#pragma once

#include "sim/world.h"

namespace v6 {

void FireShot(World& w);
void FireShout(World& w);
// Auto-fire for the held X and Z keys (runs only while the cat is in play).
void HeldKeyFire(World& w);
// Moves and draws the shouts and shots.
void StepShotsAndShouts(World& w);

}  // namespace v6
