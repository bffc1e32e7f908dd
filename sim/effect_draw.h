// What the effect kinds share: the entry as its step sees it, and the drawing routines of
// the kinds by group (the drawing vocabulary is sim/draw_kit.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "sim/draw_kit.h"
#include "sim/world.h"

namespace v6 {

// One entry in the middle of its step: its new age a and its position, as they were when
// its step began (an entry's own additions may overwrite its slot while it draws).
struct EffectFrame {
  int32_t a = 0;
  int32_t x = 0, y = 0;
};

// Explosions, debris, flashes, bars and lightning (effect_bursts.cpp).
void DrawPinkBurst(World& w, const EffectFrame& f);
void DrawBlueBurst(World& w, const EffectFrame& f);
void DrawPinkDebris(World& w, const EffectFrame& f);
void DrawLightning(World& w, const EffectFrame& f, int32_t kind);
void DrawSparkle(World& w, const EffectFrame& f);
void DrawHitFlash(World& w, const EffectFrame& f);
void DrawDeathBurst(World& w, const EffectFrame& f);
void DrawGreenBars(World& w, const EffectFrame& f);
void DrawShockwave(World& w, const EffectFrame& f, int32_t kind);

// The level-up blast's kinds (effect_blast.cpp).
void DrawRoseBurst(World& w, const EffectFrame& f);
void DrawStarRing(World& w, const EffectFrame& f);
void DrawCrossStar(World& w, const EffectFrame& f);
void DrawNovaRing(World& w, const EffectFrame& f);
void DrawSquareBurst(World& w, const EffectFrame& f);
void DrawCrossMark(World& w, const EffectFrame& f);

}  // namespace v6
