// Drawing helpers shared by the effect kinds: colour tables by ranges of an index, and the
// drawing routines of the kinds by group.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

// A colour for the indices first..last of a table.
struct ColourRow {
  int32_t first, last;
  Colour colour;
};
// A pen and a brush colour for the indices first..last.
struct ColourPairRow {
  int32_t first, last;
  PenBrush colours;
};

// The colour of an index, or nothing when the table has no row for it (the drawing then
// keeps the colour it had).
inline std::optional<Colour> Lookup(std::span<const ColourRow> table, int32_t index) {
  for (const ColourRow& r : table) {
    if (index >= r.first && index <= r.last) return r.colour;
  }
  return std::nullopt;
}
inline const ColourPairRow* Lookup(std::span<const ColourPairRow> table, int32_t index) {
  for (const ColourPairRow& r : table) {
    if (index >= r.first && index <= r.last) return &r;
  }
  return nullptr;
}
inline void SetPen(Canvas& c, std::optional<Colour> colour) {
  if (colour) c.SetPenColour(*colour);
}
inline void SetBrush(Canvas& c, std::optional<Colour> colour) {
  if (colour) c.SetBrushColour(*colour);
}
// Pen and brush from a row; without one the drawing keeps the colours it had.
inline void SetPenBrush(Canvas& c, const ColourPairRow* row) {
  if (row) SetPenBrush(c, row->colours);
}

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
