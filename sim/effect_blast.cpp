// The level-up blast's second effects, which grow showier as the LV bonus rises: rose
// bursts, star rings, cross stars, nova rings, square bursts and cross marks.
#include <algorithm>

#include "sim/effect_draw.h"

namespace v6 {

void DrawRoseBurst(World& w, const EffectFrame& f) {
  // By a div 2: brush, then pen.
  static constexpr ColourPairRow kColours[] = {
      {1, 1, 0xFF71FF, 0xFFBBFF},  {2, 2, 0xFF3CC5, 0xFF71FF}, {3, 3, 0xFE1F73, 0xFF3CC5},
      {4, 4, 0xD9021D, 0xFE1F73},  {5, 5, 0x751700, 0xD9021D}, {6, 6, 0x550000, 0x751700},
      {7, 99, 0x330000, 0x550000},
  };
  Canvas& c = w.bak;
  const int32_t a = f.a;
  c.SetPenWidth(1);
  const int32_t s = 6 - a / 5;
  SetPenBrush(c, Lookup(kColours, a / 2));
  const int32_t q = std::min(a, 30);
  for (int32_t j = 1; j <= 20; ++j) {
    Disc(c, PointAt(f.x, f.y, 40 * j + 2 * q, ((30 - q) * q) / 7), s);
  }
}

void DrawStarRing(World& w, const EffectFrame& f) {
  // By a / 3: pen, then brush.
  static constexpr ColourPairRow kSpokes[] = {
      {0, 0, 0xFFFFFF, 0xFFBBFF}, {1, 1, 0xE1FF6A, 0xFF71FF},  {2, 2, 0xFF886A, 0xFF3CC5},
      {3, 3, 0xFE4E8F, 0xFE1F73}, {4, 4, 0xFC18B8, 0xD9021D},  {5, 5, 0xDD00DD, 0x751700},
      {6, 6, 0x750097, 0x550000}, {7, 99, 0x3A006F, 0x330000},
  };
  static constexpr ColourRow kRing[] = {
      {0, 0, 0xFFBBFF}, {1, 1, 0xFF71FF}, {2, 2, 0xFF3CC5}, {3, 3, 0xFE1F73},
      {4, 4, 0xD9021D}, {5, 5, 0x751700}, {6, 6, 0x550000}, {7, 99, 0x330000},
  };
  const int32_t a = f.a;
  // Twelve spokes on bak that shorten as they fly out; the width goes negative late in
  // the effect, which leaves the pen as it was.
  Canvas& c = w.bak;
  c.SetPenWidth(4 - a / 6);
  SetPenBrush(c, Lookup(kSpokes, a / 3));
  const int32_t q = std::min(a, 30);
  for (int32_t j = 1; j <= 12; ++j) {
    const Spot from = PointAt(f.x, f.y, 30 * j, q + 10);
    const Spot to = PointAt(f.x, f.y, 30 * j, q + 20 - q / 3);
    c.MoveTo(from.x, from.y);
    c.LineTo(to.x, to.y);
  }
  // A ring on bak2 around them.
  Canvas& c2 = w.bak2;
  const std::optional<Colour> ring = Lookup(kRing, a / 3);
  SetPen(c2, ring);
  SetBrush(c2, ring);
  c2.SetPenWidth(std::max(4 - a / 30, 0));
  c2.SetBrushClear();
  Disc(c2, {f.x, f.y}, a + 20);
  c2.SetBrushSolid();
}

void DrawCrossStar(World& w, const EffectFrame& f) {
  // By a / 3: pen, then brush.
  static constexpr ColourPairRow kOuter[] = {
      {0, 0, 0xFBA900, 0xFFBBFF}, {1, 1, 0xC08000, 0xFF71FF},  {2, 2, 0x976600, 0xFF3CC5},
      {3, 3, 0x743923, 0xFE1F73}, {4, 4, 0x682F57, 0xD9021D},  {5, 5, 0x470E58, 0x751700},
      {6, 6, 0x330E58, 0x550000}, {7, 99, 0x220F3D, 0x330000},
  };
  static constexpr ColourPairRow kInner[] = {
      {0, 0, 0xFFFFFF, 0xFFFFFF}, {1, 1, 0xA8FF68, 0xFFFFFF},  {2, 2, 0xF8FF68, 0xA8FF68},
      {3, 3, 0xFFB415, 0xF8FF68}, {4, 4, 0xC98905, 0xFFB415},  {5, 5, 0xB84E93, 0xC98905},
      {6, 6, 0x80288E, 0xB84E93}, {7, 99, 0x4F0F7D, 0x80288E},
  };
  const int32_t a = f.a;
  const int32_t q = std::min(a, 14);
  const int32_t r = ((14 - q) * q) / 3;
  // A long cross on bak2 ...
  Canvas& c2 = w.bak2;
  c2.SetPenWidth(std::max(6 - a / 5, 0));
  SetPenBrush(c2, Lookup(kOuter, a / 3));
  c2.MoveTo(f.x, f.y - 2 * r);
  c2.LineTo(f.x, f.y + 2 * r);
  c2.MoveTo(f.x - 2 * r, f.y);
  c2.LineTo(f.x + 2 * r, f.y);
  // ... a short bright one on bak, and six dots turning around it.
  Canvas& c = w.bak;
  SetPenBrush(c, Lookup(kInner, a / 3));
  c.SetPenWidth(std::max(3 - a / 6, 0));
  c.MoveTo(f.x, f.y - r);
  c.LineTo(f.x, f.y + r);
  c.MoveTo(f.x - r, f.y);
  c.LineTo(f.x + r, f.y);
  for (int32_t j = 1; j <= 6; ++j) {
    Disc(c, PointAt(f.x, f.y, 60 * j + 2 * a, a + 20), std::max(2 - a / 5, 1));
  }
}

void DrawNovaRing(World& w, const EffectFrame& f) {
  static constexpr ColourRow kRim[] = {
      {2, 2, 0x0080FF},   {3, 6, 0x0000FF},   {7, 9, 0x9F01FE},
      {10, 11, 0xF906E0}, {12, 12, 0xFF0093}, {13, 99, 0xA70133},
  };
  const int32_t a = f.a;
  // A black hole punched into cg with a coloured rim ...
  Canvas& c = w.cg;
  c.SetPenWidth(std::max(3 - a / 6, 0));
  SetPen(c, Lookup(kRim, a));
  c.SetBrushColour(0x000000);
  const int32_t q = std::min(a, 15);
  Disc(c, {f.x, f.y}, ((15 - q) * q) / 3);
  // ... and four red balls on bak flying out from it.
  Canvas& c2 = w.bak;
  c2.SetPenWidth(1);
  c2.SetPenColour(0x0000FF);
  c2.SetBrushColour(0x0000FF);
  for (int32_t j = 1; j <= 4; ++j) {
    Disc(c2, PointAt(f.x, f.y, 90 * j, a + 10), std::max(5 - a / 5, 1));
  }
}

void DrawSquareBurst(World& w, const EffectFrame& f) {
  // By a: pen, then brush.
  static constexpr ColourPairRow kSquare[] = {
      {2, 2, 0xFFFF00, 0x80FF00},   {3, 3, 0xFF62BC, 0xFFFF00}, {4, 5, 0xFF33A8, 0xFF62BC},
      {6, 7, 0xF2008B, 0xFF33A8},   {8, 9, 0xB00085, 0xF2008B}, {10, 11, 0x750058, 0xB00085},
      {12, 99, 0x4F003C, 0x750053},
  };
  static constexpr ColourPairRow kDots[] = {
      {2, 2, 0xFFFF00, 0x80FF00},  {3, 3, 0xFF62BC, 0xFFFF00}, {4, 4, 0xFF33A8, 0xFF62BC},
      {5, 5, 0xF2008B, 0xFF33A8},  {6, 6, 0xB00085, 0xF2008B}, {7, 7, 0x750058, 0xB00085},
      {8, 99, 0x4F003C, 0x750053},
  };
  const int32_t a = f.a;
  // A shrinking square on cg ...
  Canvas& c = w.cg;
  c.SetPenWidth(1);
  SetPenBrush(c, Lookup(kSquare, a));
  const int32_t h = 20 - std::min(a, 15);
  c.Rectangle(f.x - h, f.y - h, f.x + h, f.y + h);
  // ... and a widening ring of seventeen dots on bak.
  Canvas& c2 = w.bak;
  SetPenBrush(c2, Lookup(kDots, a));
  c2.SetPenWidth(1);
  for (int32_t j = 1; j <= 17; ++j) {
    Disc(c2, PointAt(f.x, f.y, 20 * j, a + 10), std::max(2 - a / 4, 1));
  }
}

void DrawCrossMark(World& w, const EffectFrame& f) {
  static constexpr ColourRow kGreens[] = {
      {2, 2, 0x00FF00}, {3, 3, 0x00C700}, {4, 4, 0x00A100},  {5, 5, 0x008000},
      {6, 6, 0x006000}, {7, 7, 0x004000}, {8, 99, 0x002000},
  };
  const int32_t a = f.a;
  const std::optional<Colour> green = Lookup(kGreens, a);
  // Five shrinking letters X jittering on cg ...
  Canvas& c = w.cg;
  c.SetPenWidth(1);
  if (green) c.font().colour = *green;
  const int32_t q = std::min(a, 15);
  c.SetBrushClear();
  c.SetFontSize(30 - 2 * q);
  for (int i = 0; i < 5; ++i) {
    const int32_t x = f.x - 20 + w.R(21);
    const int32_t y = f.y - 20 + w.R(21);
    c.TextOut(x, y, "X");
  }
  c.SetBrushSolid();
  // ... and a ring of seventeen green dots on bak.
  Canvas& c2 = w.bak;
  SetPen(c2, green);
  SetBrush(c2, green);
  c2.SetPenWidth(1);
  for (int32_t j = 1; j <= 17; ++j) {
    Disc(c2, PointAt(f.x, f.y, 20 * j, 2 * a + 10), std::max(2 - a / 4, 1));
  }
}

}  // namespace v6
