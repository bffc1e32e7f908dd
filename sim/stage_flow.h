// The stage flow: the clear-bonus lines, the next stage with its zoom, game over and the
// ending.
#pragma once

#include "sim/world.h"

namespace v6 {

// The clear-bonus lines drawn from stage frame 1010 on.
void DrawClearBonus(World& w);
void StartStage(World& w);
void GameOver(World& w);

}  // namespace v6
