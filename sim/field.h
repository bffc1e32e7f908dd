// The play field's images: each frame clears them, draws the falling streaks, merges the
// two layers onto the frame image with OR and shows it enlarged 1.5 times.
#pragma once

#include "platform/canvas.h"
#include "sim/world.h"

namespace v6 {

constexpr int kFieldWidth = 300;
constexpr int kFieldHeight = 400;

// Start-up: every streak at y -100 with a new speed, then a new column.
void StartStreaks(World& w);
// Black over the 300 x 400 field area of cg, bak and bak2.
void ClearLayers(World& w);
// ClearLayers then DrawStreaks, the same pixels and draws, with each row of cg written once.
void ClearLayersAndDrawStreaks(World& w);
// Advances and draws the 20 streaks on cg.
void DrawStreaks(World& w);
// OR copy of a whole layer onto cg at (0, 0).
void MergeLayer(World& w, const Canvas& layer);
// The enemy bullets' step with the look's outline: the bullets are drawn on a cg and a bak2
// of their own, then laid over the field merged as always, with a dark outline, above
// everything else. The same moves, draws and drawing state as StepBullets then MergeLayer.
void StepBulletsOutlined(World& w);
// Stretched copy of cg's field onto the visible 450 x 600 field; with the world's
// enlarge_on_demand, onto w.cg2 only once CatchUpField asks for it; with keep_shown_field,
// cg's pixels swapped into w.shown_field, from which CatchUpField enlarges them.
void ShowField(World& w, Canvas& cg2);
// For frames that nobody can see (the headless host's ticks that no screenshot can follow
// before the next frame): the field's four canvases keep their drawing state and the
// frame makes all its moves and random draws, but no pixel is written. Each frame clears
// what it draws on, so the next frame that is drawn is the same picture.
void SetFieldUnseen(World& w, bool unseen);
// Brings w.cg2 up to date before it is looked at: painted, or read by the stage zoom.
void CatchUpField(World& w);

}  // namespace v6
