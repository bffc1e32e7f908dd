// The explosions, debris, sparkles, the cat's hit and death flashes, the item bars, the
// shockwaves and the lightning strokes from the cat.
#include <algorithm>
#include <array>
#include <utility>

#include "sim/effect_draw.h"

namespace v6 {
namespace {

// The ring colours by a div 2 for indices 2..13; 14..24 run back down (14 repeats 12,
// 24 repeats 2). Indices 0 and 1 are not in the tables.
using RingTable = std::array<Colour, 12>;
constexpr RingTable kPinkRings = {0xFFFFFF, 0xFFA4FF, 0xFF71FF, 0xFF3EFF, 0xFF09FF, 0xEB14C0,
                                  0xE7187A, 0xDB242E, 0xCD7032, 0xB18436, 0x9F9948, 0x7B8662};
constexpr RingTable kBlueRings = {0xFFFFFF, 0xFFFF80, 0xFFFF00, 0xF0AE00, 0xF07800, 0xF04800,
                                  0xF0000C, 0x8A0007, 0x7C0005, 0x5C0005, 0x3C0005, 0x1C0005};
constexpr RingTable kBlueWaveRings = {0xFFFFFF, 0x80FF80, 0xFFFF80, 0xFFFF00, 0xFFB900, 0xFF9300,
                                      0xFE7301, 0xDB4E24, 0xCD7032, 0xB18436, 0x9F9948, 0x7B8662};

std::optional<Colour> RingColour(const RingTable& table, int32_t index) {
  if (index >= 2 && index <= 13) return table[index - 2];
  if (index >= 14 && index <= 24) return table[26 - index - 2];
  return std::nullopt;
}

// A debris dot: its offset is (xm * a / xd, ym * a / yd) and its growth c / gd + ga, with
// c = 30 - a, all divisions truncating toward zero.
struct DebrisDot {
  int8_t xm, xd, ym, yd, gd, ga;
};
using DebrisTable = std::array<DebrisDot, 9>;
constexpr DebrisTable kBurstDots = {{
    {1, 1, 1, 1, 10, 0},    // (a, a)
    {-1, 1, 2, 1, 10, 1},   // (-a, 2a)
    {-1, 2, -2, 1, 10, 0},  // (-(a div 2), -2a)
    {1, 1, -2, 1, 10, 0},   // (a, -2a)
    {1, 2, -1, 3, 10, 1},   // (a div 2, -(a div 3))
    {1, 2, 1, 1, 10, 1},    // (a div 2, a)
    {-1, 1, -1, 3, 10, 1},  // (-a, -(a div 3))
    {-1, 3, 2, 1, 13, 0},   // (-(a div 3), 2a)
    {-3, 1, 2, 1, 15, 0},   // (-3a, 2a)
}};
constexpr DebrisTable kDebrisDots = {{
    {1, 1, 1, 1, 10, 0},    // (a, a)
    {-1, 1, 2, 1, 10, 1},   // (-a, 2a)
    {-2, 1, -1, 2, 10, 0},  // (-2a, -(a div 2))
    {1, 1, -2, 1, 10, 0},   // (a, -2a)
    {1, 2, -1, 3, 10, 1},   // (a div 2, -(a div 3))
    {1, 2, 1, 1, 10, 1},    // (a div 2, a)
    {-1, 1, -1, 2, 10, 1},  // (-a, -(a div 2))
    {-1, 3, 2, 1, 13, 0},   // (-(a div 3), 2a)
    {-2, 1, 3, 1, 15, 0},   // (-2a, 3a)
}};

// One dot of a table; the table is known when the game is built, so each division is by a
// constant and costs a multiplication (a burst's nine dots are drawn for hundreds of
// entries a frame).
template <const DebrisTable& kDots, size_t kDot>
void DrawDot(Canvas& c, const EffectFrame& f, int32_t rest) {
  constexpr DebrisDot d = kDots[kDot];
  const int32_t dx = d.xm * f.a / d.xd, dy = d.ym * f.a / d.yd;
  const int32_t g = rest / d.gd + d.ga;
  const int32_t px = f.x + dx, py = f.y + dy;
  c.Ellipse(px - 1, py - 1, px + 1 + g, py + 1 + g);
}

template <const DebrisTable& kDots, size_t... kDot>
void DrawDotsOf(Canvas& c, const EffectFrame& f, std::index_sequence<kDot...>) {
  if (c.Blind()) return;  // a dot changes nothing but pixels
  const int32_t rest = 30 - f.a;
  (DrawDot<kDots, kDot>(c, f, rest), ...);
}

template <const DebrisTable& kDots>
void DrawDots(Canvas& c, const EffectFrame& f) {
  DrawDotsOf<kDots>(c, f, std::make_index_sequence<kDots.size()>());
}

// A ring that shrinks its pen as it grows, then the burst's nine dots.
void DrawBurst(Canvas& c, const EffectFrame& f, const RingTable& rings, Colour dot_brush,
               Colour dot_pen) {
  const int32_t a = f.a;
  c.SetBrushClear();
  SetPen(c, RingColour(rings, a / 2));
  c.SetPenWidth(std::max(10 - a / 2, 1));
  const int32_t m = std::max(10 - a, 1);
  Disc(c, {f.x, f.y}, a * m);
  c.SetBrushColour(dot_brush);
  c.SetPenColour(dot_pen);
  DrawDots<kBurstDots>(c, f);
  c.SetPenWidth(1);
}

}  // namespace

void DrawPinkBurst(World& w, const EffectFrame& f) {
  DrawBurst(w.bak, f, kPinkRings, 0xFFFFFF, 0xFF00FF);
}

void DrawBlueBurst(World& w, const EffectFrame& f) {
  DrawBurst(w.bak, f, kBlueRings, 0xFFFF00, 0xFF0000);
}

void DrawPinkDebris(World& w, const EffectFrame& f) {
  w.bak.SetBrushColour(0xFF95FF);
  w.bak.SetPenColour(0xFF00FF);
  DrawDots<kDebrisDots>(w.bak, f);
}

void DrawLightning(World& w, const EffectFrame& f, int32_t kind) {
  if (f.a >= 7) return;  // idle until overwritten
  Canvas& c = w.bak;
  c.SetPenWidth(1 + w.R(4));
  const bool even = f.a % 2 == 0;
  const Colour colour = kind == 7 ? (even ? 0xFF00FF : 0x752275) : (even ? 0x800000 : 0xC08000);
  c.SetBrushColour(colour);
  c.SetPenColour(colour);
  // The stroke zigzags from the cat toward the target in ten random steps, then jumps
  // straight to it.
  c.MoveTo(w.my.x, w.my.y);
  int32_t px = w.my.x, py = w.my.y;
  for (int i = 0; i < 10; ++i) {
    c.MoveTo(px, py);
    px = px > f.x ? px - (w.R(5) + 5) : px + (w.R(5) + 5);
    py = py > f.y ? py - (w.R(5) + 5) : py + (w.R(5) + 5);
    c.LineTo(px, py);
  }
  c.MoveTo(px, py);
  c.LineTo(f.x, f.y);
}

void DrawSparkle(World& w, const EffectFrame& f) {
  static constexpr ColourPairRow kColours[] = {
      {1, 1, 0xFF79BC, 0xFFFF00}, {2, 2, 0xFF46A3, 0xFF79BC}, {3, 3, 0xFF1E8E, 0xFF46A3},
      {4, 4, 0xF9007C, 0xFF1E8E}, {5, 5, 0x9B0075, 0xF9007C}, {6, 6, 0x7A007D, 0x9B0075},
      {7, 7, 0x000000, 0x7A007D},
  };
  Canvas& c = w.bak2;
  const int32_t a = f.a;
  c.SetPenWidth(1);
  const int32_t s = w.R(2) + 6 - a / 3;
  SetPenBrush(c, Lookup(kColours, a / 2));
  // Eight balls that turn, spread and fall.
  for (int32_t j = 1; j <= 8; ++j) {
    const Spot p = PointAt(f.x, f.y, 40 * j + a, a, 3.14);
    c.Ellipse(p.x - s, p.y - s + a, p.x + s, p.y + s + a);
  }
}

void DrawHitFlash(World& w, const EffectFrame& f) {
  static constexpr ColourRow kColours[] = {
      {0, 0, 0x0000FF}, {1, 1, 0x0000DD}, {2, 2, 0x0000BB}, {3, 3, 0x000099}, {4, 5, 0x000077},
  };
  Canvas& c = w.bak;
  const int32_t a = f.a;
  c.SetPenWidth(1);
  const int32_t m = std::min(a, 12);
  SetBrush(c, Lookup(kColours, a / 5));
  c.SetPenColour(c.BrushColour());
  // Short red bars scattered below the hit point, falling away from it as they darken. Each
  // of the sixty places holds a bar on a coin toss; a bar takes a second draw for its
  // angle. Both draws are made ahead and the second kept only for a bar, so that the tosses
  // pick bars without a branch on each (they fall either way at random); the bars are
  // drawn afterwards in the same order.
  if (c.Blind()) {
    // Nobody sees the bars: only the tosses and the angles' draws are made.
    for (int n = 0; n < 60; ++n) {
      const bool bar = w.R(2) == 0;
      Random after = w.rng;
      after.R(15);
      w.rng.set_seed(bar ? after.seed() : w.rng.seed());
    }
    return;
  }
  struct Bar {
    int32_t x1, y1, x2, y2;
  };
  Bar bars[60];
  int bar_count = 0;
  for (int32_t i = 1; i <= 6; ++i) {
    const int32_t q = std::min(a + i, 15);
    for (int32_t j = 1; j <= 10; ++j) {
      const bool bar = w.R(2) == 0;
      Random after = w.rng;
      const int32_t angle = after.R(15) * j + 15;
      w.rng.set_seed(bar ? after.seed() : w.rng.seed());
      const Spot p = PointAt(f.x, f.y, angle, 2 * q - 3);
      bars[bar_count] = {p.x - 2 + m / 4, p.y + 3 * m, p.x + 3 - m / 4, p.y + 2 * m};
      bar_count += bar ? 1 : 0;
    }
  }
  for (int k = 0; k < bar_count; ++k) c.Rectangle(bars[k].x1, bars[k].y1, bars[k].x2, bars[k].y2);
}

void DrawDeathBurst(World& w, const EffectFrame& f) {
  static constexpr ColourPairRow kColours[] = {
      {1, 1, 0x0000FF, 0x0000DD},  {2, 2, 0x2F00AA, 0x0000BB}, {3, 3, 0x2E0156, 0x000099},
      {4, 4, 0x2F00AA, 0x000077},  {5, 5, 0x0000FF, 0x000055}, {6, 6, 0x2F00AA, 0x000033},
      {7, 99, 0x2E0156, 0x000011},
  };
  Canvas& c = w.bak;
  const int32_t a = f.a;
  c.SetPenWidth(1);
  const int32_t s = w.R(2) + 6 - a / 3;
  SetPenBrush(c, Lookup(kColours, a / 2));
  // Three rings of balls fly out, turn and fall back to the centre.
  for (int32_t i = 1; i <= 3; ++i) {
    const int32_t q = std::min(a + i, 15);
    for (int32_t j = 1; j <= 20; ++j) {
      Disc(c, PointAt(f.x, f.y, 40 * j + 5 * q, (15 - q) * q), s);
    }
  }
}

void DrawGreenBars(World& w, const EffectFrame& f) {
  Canvas& c = w.bak;
  for (int32_t n = 0; n <= 10; ++n) {
    c.SetBrushColour(Flicker(w, 0x404000, 0x00FF00));
    c.SetPenColour(c.BrushColour());
    c.SetPenWidth(1 + w.R(2));
    const int32_t col = w.R(3) + 5 * n;
    const int32_t h = 15 - n;
    const int32_t top = f.y + 2 * h - w.R(15) - 5;
    const int32_t bottom = f.y + 2 * h + 10 + w.R(15);
    c.Rectangle(f.x + col - 11, top, f.x + col - 10, bottom);
  }
}

void DrawShockwave(World& w, const EffectFrame& f, int32_t kind) {
  Canvas& c = w.bak;
  const int32_t a = f.a;
  c.SetBrushClear();
  SetPen(c, RingColour(kind == 29 ? kBlueWaveRings : kPinkRings, a / 2));
  c.SetPenWidth(std::max(30 - a, 1));
  Disc(c, {f.x, f.y}, 2 * a + 150);
  c.SetPenWidth(std::max(10 - a, 1));
  Disc(c, {f.x, f.y}, 20 * a + 10);
  c.SetPenWidth(1);
}

}  // namespace v6
