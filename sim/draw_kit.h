// The frame's drawing vocabulary, shared by every rule that draws and every effect's
// picture: the point at an angle and distance, discs, pen-and-brush pairs, colour tables by
// ranges of an index and the flicker colour that each frame draws anew from the one
// generator.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>

#include "platform/canvas.h"
#include "sim/angle.h"
#include "sim/world.h"
#include "sim/wrap.h"

namespace v6 {

struct Spot {
  int32_t x = 0, y = 0;
};

// Truncation toward zero, held inside the 32-bit range.
// The conversion truncates by itself, and a value past either bound truncates to it or past
// it, so the bounds are tested on the value as it is.
inline int32_t Trunc32(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The point at `angle` degrees (0 toward +x, 90 toward +y) and distance d from (x0, y0),
// each offset truncated toward zero. The game takes pi as 3.1415, a few effects as 3.14.
// Far-off points (a bullet's path after a long flight) wrap as the game's integers do.
inline Spot PointFrom(int32_t x0, int32_t y0, const Turn& t, int32_t d) {
  return {Add32(x0, Trunc32(t.cos * d)), Add32(y0, Trunc32(t.sin * d))};
}
// Angles past the tables, out of line so that the tabled case needs no call.
[[gnu::noinline]] inline Spot FarPointAt(int32_t x0, int32_t y0, int32_t angle, int32_t d,
                                         double pi) {
  return PointFrom(x0, y0, GameTurn(angle, pi), d);
}
inline Spot PointAt(int32_t x0, int32_t y0, int32_t angle, int32_t d, double pi = 3.1415) {
  if (const Turn* t = angle_detail::TabledTurn(angle, pi)) return PointFrom(x0, y0, *t, d);
  return FarPointAt(x0, y0, angle, d, pi);
}

// A disc of radius r around a point with the current pen and brush; with a clear brush it
// is a ring. Far-off corners wrap rather than overflow, and the canvas clips them.
inline void Disc(Canvas& c, Spot at, int32_t r) {
  c.Ellipse(Sub32(at.x, r), Sub32(at.y, r), Add32(at.x, r), Add32(at.y, r));
}

// The two colours a shape is drawn with: outline and fill.
struct PenBrush {
  Colour pen, brush;
};
inline void SetPenBrush(Canvas& c, const PenBrush& p) {
  c.SetPenColour(p.pen);
  c.SetBrushColour(p.brush);
}

// The first row of a table of inclusive ranges `first`..`last` that holds `index`, or null
// when none does.
template <class Table>
auto RowAt(const Table& table, int32_t index) -> decltype(&*std::begin(table)) {
  for (const auto& r : table) {
    if (index >= r.first && index <= r.last) return &r;
  }
  return nullptr;
}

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
  const ColourRow* r = RowAt(table, index);
  return r ? std::optional<Colour>(r->colour) : std::nullopt;
}
inline const ColourPairRow* Lookup(std::span<const ColourPairRow> table, int32_t index) {
  return RowAt(table, index);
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

// One flicker draw: the first colour on R(2) = 0, the second otherwise.
inline Colour Flicker(World& w, Colour first, Colour second) {
  return w.R(2) == 0 ? first : second;
}
inline const PenBrush& Flicker(World& w, const PenBrush& first, const PenBrush& second) {
  return w.R(2) == 0 ? first : second;
}

}  // namespace v6
