// One frame of play: the fifteen phases in their fixed order, and the cat's own part of
// it (its flight with per-cat inertia, the field bounds, the invulnerability blink).
#pragma once

#include "sim/world.h"

namespace v6 {

void StepFrame(World& w);
// The cat's velocity from the held keys, its move and the field bounds.
void MoveCat(World& w);
// The cat's sprite ORed onto cg, centred on the cat, when it is in view this frame.
void DrawCat(World& w);
// The cat is hit (by a bullet or by touching an enemy): a hit point and a miss, the flash
// and "damage.wav" on `sound_slot`, 15 frames of guard; the last hit point ends the run.
void HitCat(World& w, int sound_slot);

}  // namespace v6
