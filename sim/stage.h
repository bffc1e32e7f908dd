// The stage: its spawn schedule, the items, the enemies, scoring and the stage flow (clear
// bonus, next stage, game over and the ending).
#pragma once

#include "sim/world.h"

namespace v6 {

void SpawnEnemy(World& w, int32_t x, int32_t kind);
// The current stage's schedule for this frame.
void RunSchedule(World& w);
// The six power-up items: spawn, move, draw, pick up.
void StepItems(World& w);
// Every live enemy: its script, its drawing, its hits and the contact with the cat.
void StepEnemies(World& w);
void AddScore(World& w, int32_t x, int32_t y, int32_t base);
void LevelUp(World& w);
void UseBomb(World& w);
// The clear-bonus lines drawn from stage frame 1010 on.
void DrawClearBonus(World& w);
void StartStage(World& w);
void GameOver(World& w);

}  // namespace v6
