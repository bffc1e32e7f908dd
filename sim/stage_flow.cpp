// The stage flow. Not built yet: the entry points keep their place in the frame step and
// the bullets' hit on the cat.
#include "sim/stage_flow.h"

namespace v6 {

void DrawClearBonus(World&) {}
void StartStage(World&) {}
void GameOver(World&) {}

}  // namespace v6
