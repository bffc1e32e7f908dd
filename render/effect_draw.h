// Drawing helpers shared by the effect kinds: points on a circle, discs and dots, colour
// tables by ranges of an index, and the drawing routines of the kinds by group.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/canvas.h"
#include "sim/angle.h"
#include "sim/world.h"

namespace v6 {

// One entry in the middle of its step: its new age a and its position, as they were when
// its step began (an entry's own additions may overwrite its slot while it draws).
struct EffectFrame {
  int32_t a = 0;
  int32_t x = 0, y = 0;
};

struct Spot {
  int32_t x = 0, y = 0;
};

// The point at `angle` degrees (0 toward +x, 90 toward +y) and distance d from (x0, y0),
// truncated toward zero; the game takes pi as 3.1415, a few kinds as 3.14.
inline Spot PointAt(int32_t x0, int32_t y0, int32_t angle, int32_t d, double pi = 3.1415) {
  const Turn t = GameTurn(angle, pi);
  return {x0 + static_cast<int32_t>(std::trunc(t.cos * d)),
          y0 + static_cast<int32_t>(std::trunc(t.sin * d))};
}

// A disc of radius s with the current pen and brush; with a clear brush it is a ring.
inline void Disc(Canvas& c, Spot at, int32_t s) {
  c.Ellipse(at.x - s, at.y - s, at.x + s, at.y + s);
}

// A colour for the indices first..last of a table.
struct ColourRow {
  int32_t first, last;
  Colour colour;
};
// Two colours for the indices first..last; which of pen and brush takes which is said
// where a table is read.
struct ColourPairRow {
  int32_t first, last;
  Colour one, two;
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
// Brush from the first colour of a row and pen from the second.
inline void BrushAndPen(Canvas& c, const ColourPairRow* row) {
  if (!row) return;
  c.SetBrushColour(row->one);
  c.SetPenColour(row->two);
}
// Pen from the first colour of a row and brush from the second.
inline void PenAndBrush(Canvas& c, const ColourPairRow* row) {
  if (!row) return;
  c.SetPenColour(row->one);
  c.SetBrushColour(row->two);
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
