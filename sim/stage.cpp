// The stage's rules. Not built yet: the entry points keep their place in the key handlers
// and the frame step.
#include "sim/stage.h"

namespace v6 {

void SpawnEnemy(World&, int32_t, int32_t) {}
void RunSchedule(World&) {}
void StepItems(World&) {}
void StepEnemies(World&) {}
void AddScore(World&, int32_t, int32_t, int32_t) {}
void LevelUp(World&) {}
void UseBomb(World&) {}
void DrawClearBonus(World&) {}
void StartStage(World&) {}
void GameOver(World&) {}

}  // namespace v6
