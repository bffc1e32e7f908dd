// The larger pictures, drawn by code: the title pictures of the buried alien site, the
// title flashes, the logo with its lettering, and the cat panel's heading and backdrop.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

#include "tools/content/art.h"
#include "tools/content/draw.h"

namespace v6::gen {
namespace {

// ---- scenery -------------------------------------------------------------------------

void Stars(Bitmap& b, unsigned seed, int count, int bottom) {
  Scatter s(seed);
  for (int i = 0; i < count; ++i) {
    int x = s.Below(b.Width()), y = s.Below(bottom);
    double v = 0.3 + 0.7 * s.Unit();
    Paint c = Mix(Hex(0xa0c0ff), Hex(0xfff0d0), s.Unit());
    AddLight(b, x, y, c, v);
    if (s.Below(12) == 0) Glow(b, x + 0.5, y + 0.5, 3.5, c, 160 * v);
  }
}

// Rolling dunes of sand that bury the site, from `top` down.
void Dunes(Bitmap& b, int top, Paint near, Paint far, unsigned seed) {
  Scatter s(seed);
  double p1 = s.Unit() * 6, p2 = s.Unit() * 6;
  for (int layer = 0; layer < 3; ++layer) {
    Paint c = Mix(far, near, layer / 2.0);
    int base = top + layer * (b.Height() - top) / 4;
    for (int x = 0; x < b.Width(); ++x) {
      double h = std::sin(x * 0.025 + p1 + layer) * 8 + std::sin(x * 0.061 + p2 * layer) * 4;
      for (int y = base + static_cast<int>(h); y < b.Height(); ++y) {
        double shade = 1 - 0.25 * std::min(1.0, (y - base - h) / 40.0);
        b.SetPixel(x, y, ToColour(Scale(c, shade)));
      }
    }
  }
}

// The buried alien site: a stepped structure half under the sand, glyphs glowing on it.
void Site(Bitmap& b, double cx, double base, double width, Paint stone, Paint light, unsigned seed,
          bool beam = true) {
  Scatter s(seed);
  int steps = 5;
  for (int i = 0; i < steps; ++i) {
    double w = width * (1 - i * 0.17), h = width * 0.12;
    double top = base - (i + 1) * h;
    FillPolygon(b,
                {{cx - w / 2, top + h},
                 {cx - w / 2 + h * 0.4, top},
                 {cx + w / 2 - h * 0.4, top},
                 {cx + w / 2, top + h}},
                Scale(stone, 0.55 + i * 0.09));
    for (int g = 0; g < 4 + i; ++g) {
      double gx = cx - w / 2 + h * 0.6 + s.Unit() * (w - h * 1.2);
      double gy = top + h * 0.35 + s.Unit() * h * 0.3;
      ThickLine(b, {gx, gy}, {gx + 2 + s.Below(3), gy}, 1, light);
      if (s.Below(2)) ThickLine(b, {gx + 1, gy - 2}, {gx + 1, gy + 2}, 1, light);
    }
  }
  if (!beam) return;
  double apex = base - steps * width * 0.12;
  GlowLine(b, {cx, apex}, {cx, apex - width * 0.9}, 5, light, 120);
  Glow(b, cx, apex, width * 0.3, light, 110);
}

// A winged cat in silhouette, flying up (scale 1: about 40 pixels across).
void CatSilhouette(Bitmap& b, double cx, double cy, double k, Paint body, Paint rim) {
  auto P = [&](double x, double y) { return Pt{cx + x * k, cy + y * k}; };
  for (int s : {-1, 1}) {
    FillPolygon(b,
                {P(s * 4, -2), P(s * 22, -14), P(s * 20, -6), P(s * 24, -4), P(s * 17, 2),
                 P(s * 20, 6), P(s * 6, 6)},
                rim);
    FillPolygon(b,
                {P(s * 4, -1), P(s * 20, -12), P(s * 18, -5), P(s * 21, -3), P(s * 15, 2),
                 P(s * 17, 5), P(s * 6, 5)},
                body);
    FillPolygon(b, {P(s * 2, -10), P(s * 6, -17), P(s * 6.5, -9)}, body);
  }
  FillEllipse(b, cx, cy - 8 * k, 6 * k, 5 * k, body);
  FillEllipse(b, cx, cy + 3 * k, 4.5 * k, 9 * k, body);
  ThickLine(b, P(0, 11), P(3, 19), 2 * k, body);
  FillDisc(b, cx - 2.2 * k, cy - 8.5 * k, 1 * k, rim);
  FillDisc(b, cx + 2.2 * k, cy - 8.5 * k, 1 * k, rim);
}

void Moon(Bitmap& b, double cx, double cy, double r, Paint c) {
  Glow(b, cx, cy, r * 2.2, c, 70);
  FillDisc(b, cx, cy, r, c);
  Scatter s(static_cast<unsigned>(cx * 7 + cy));
  for (int i = 0; i < 6; ++i) {
    double a = s.Unit() * 360, d = s.Unit() * r * 0.7;
    Pt p = Polar(cx, cy, a, d);
    FillDisc(b, p.x, p.y, r * (0.08 + 0.12 * s.Unit()), Scale(c, 0.8));
  }
}

// Receding corridor of the site's inner halls.
void Corridor(Bitmap& b, Paint line, Paint glow) {
  double cx = b.Width() / 2.0, cy = b.Height() * 0.42;
  for (int i = 0; i < 12; ++i) {
    double k = std::pow(0.78, i);
    double w = b.Width() * 0.95 * k, h = b.Height() * 0.95 * k;
    Paint c = Scale(line, 0.35 + 0.65 * k);
    ThickLine(b, {cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2}, 1.2, c);
    ThickLine(b, {cx - w / 2, cy + h / 2}, {cx + w / 2, cy + h / 2}, 1.2, c);
    ThickLine(b, {cx - w / 2, cy - h / 2}, {cx - w / 2, cy + h / 2}, 1.2, c);
    ThickLine(b, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}, 1.2, c);
  }
  for (int c = 0; c < 4; ++c) {
    double x = c < 2 ? 0 : b.Width(), y = c % 2 ? b.Height() : 0;
    ThickLine(b, {x, y}, {cx, cy}, 1, Scale(line, 0.5));
  }
  Glow(b, cx, cy, 40, glow, 200);
}

void LightShaft(Bitmap& b, double cx, Paint c) {
  for (int y = 0; y < b.Height(); ++y) {
    double w = 8 + y * 0.12;
    for (int x = static_cast<int>(cx - w); x <= cx + w; ++x) {
      double d = std::fabs(x - cx) / w;
      AddLight(b, x, y, c, 0.35 * (1 - d) * (1 - d) * (1 - y / double(b.Height()) * 0.5));
    }
  }
}

void Eye(Bitmap& b, double cx, double cy, double r, Paint iris) {
  FillEllipse(b, cx, cy, r * 1.6, r * 0.8, Hex(0x101820));
  EllipseRing(b, cx, cy, r * 1.6, r * 0.8, 2, Hex(0x80a0c0));
  FillDisc(b, cx, cy, r * 0.7, iris);
  FillDisc(b, cx, cy, r * 0.3, Hex(0x000000));
  FillDisc(b, cx - r * 0.2, cy - r * 0.25, r * 0.12, Hex(0xffffff));
  Glow(b, cx, cy, r * 2, iris, 60);
}

// A smooth rolling field of about -1..1 over the plane: a few waves of random direction,
// size and phase, each bent by the one before so that the shapes come out irregular.
class Waves {
 public:
  Waves(unsigned seed, int count, double size) {
    Scatter s(seed);
    for (int i = 0; i < count; ++i) {
      double a = s.Unit() * 2 * kPi, f = (1 + i * 0.7) / size;
      waves_.push_back({std::cos(a) * f, std::sin(a) * f, s.Unit() * 2 * kPi, 1 / (1 + i * 0.5)});
    }
  }
  double At(double x, double y) const {
    double v = 0, total = 0, bend = 0;
    for (const Wave& w : waves_) {
      bend = std::sin(w.fx * x + w.fy * y + w.phase + bend * 1.3);
      v += w.weight * bend;
      total += w.weight;
    }
    return v / total * 1.6;
  }

 private:
  struct Wave {
    double fx, fy, phase, weight;
  };
  std::vector<Wave> waves_;
};

// Glowing gas clouds with dark dust lanes across them, between two colours.
void GasClouds(Bitmap& b, unsigned seed, Paint a, Paint c, double strength) {
  Waves gas(seed, 6, 60), tint(seed + 1, 4, 90), dust(seed + 2, 5, 28);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      double g = std::clamp(0.5 + 0.5 * gas.At(x, y), 0.0, 1.0);
      double lane = std::clamp(1.2 * std::fabs(dust.At(x, y)), 0.0, 1.0);
      double amount = g * g * (0.35 + 0.65 * lane) * strength;
      AddLight(b, x, y, Mix(a, c, std::clamp(0.5 + 0.6 * tint.At(x, y), 0.0, 1.0)), amount);
    }
  }
}

// A bright star with its four spikes of light.
void BrightStar(Bitmap& b, double x, double y, double size, Paint c) {
  Glow(b, x, y, size * 2.5, c, 140);
  GlowLine(b, {x - size * 3, y}, {x + size * 3, y}, 1.2, c, 120);
  GlowLine(b, {x, y - size * 3}, {x, y + size * 3}, 1.2, c, 120);
  FillDisc(b, x, y, size * 0.35, Hex(0xffffff));
}

// A world seen from space, lit from the upper left: oceans, continents in greens and
// browns with ice at the poles, drifting clouds, a night side and a thin blue air at the rim.
// `lean` turns its axis away from upright (radians).
void World(Bitmap& b, double cx, double cy, double r, unsigned seed, double lean) {
  Waves land(seed, 7, 0.55), relief(seed + 3, 5, 0.18), cloud(seed + 5, 6, 0.22);
  const double lx = -0.55, ly = -0.62, lz = 0.56;  // towards the sun
  for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
      double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) / r, d2 = nx * nx + ny * ny;
      if (d2 > 1 || !b.Inside(x, y)) continue;
      double nz = std::sqrt(1 - d2);
      // The surface point, turned a little so that the poles lean.
      double sx = nx * std::cos(lean) - ny * std::sin(lean);
      double sy = nx * std::sin(lean) + ny * std::cos(lean);
      double u = std::atan2(sx, nz) * 0.9, v = sy;
      double h = land.At(u, v) + 0.35 * relief.At(u, v);
      Paint c;
      if (h > 0.2) {
        double t = std::clamp((h - 0.2) * 1.4, 0.0, 1.0);
        c = Mix(Hex(0x3a8a3c), Hex(0x9a8450), t);  // green lowlands to brown highlands
        if (h > 0.2 && h < 0.26) c = Mix(c, Hex(0xc8b878), 0.5);  // pale shores
      } else {
        double t = std::clamp(-h, 0.0, 1.0);
        c = Mix(Hex(0x2a78c8), Hex(0x0c2a70), t);  // shallows to deep sea
      }
      double ice = std::clamp((std::fabs(sy) - 0.88 - 0.03 * relief.At(u, v)) * 25, 0.0, 1.0);
      c = Mix(c, Hex(0xe8f0ff), ice);
      double cl = std::clamp(cloud.At(u * 1.3, v * 2.6) * 1.6 - 0.6, 0.0, 1.0);
      c = Mix(c, Hex(0xffffff), cl * 0.8);
      double light = nx * lx + ny * ly + nz * lz;
      double lit = std::clamp(light * 1.5 + 0.05, 0.0, 1.0);
      c = Scale(c, 0.05 + 0.95 * lit);
      c = Mix(c, Hex(0x70b0ff), std::pow(1 - nz, 3) * (0.25 + 0.6 * lit));  // the air at the rim
      double edge = std::clamp((1 - std::sqrt(d2)) * r + 0.5, 0.0, 1.0);
      Blend(b, x, y, c, edge);
    }
  }
  // The air's glow beyond the rim on the sunlit side.
  for (int y = static_cast<int>(cy - r * 1.12); y <= cy + r * 1.12; ++y) {
    for (int x = static_cast<int>(cx - r * 1.12); x <= cx + r * 1.12; ++x) {
      double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r, d = std::sqrt(dx * dx + dy * dy);
      if (d <= 1 || d > 1.12) continue;
      double side = std::clamp((dx * lx + dy * ly) / d * 0.8 + 0.4, 0.0, 1.0);
      AddLight(b, x, y, Hex(0x4080ff), side * std::pow(1 - (d - 1) / 0.12, 2) * 0.7);
    }
  }
}

// The site falling out of the sky as a burning shard: a fiery trail from `from` to the head,
// sparks peeling off it, and the stepped shape of the site glowing at its tip.
void FallingSite(Bitmap& b, Pt from, Pt head, unsigned seed) {
  Scatter s(seed);
  for (int i = 0; i < 3; ++i) {
    GlowLine(b, from, head, 9 - i * 3, Mix(Hex(0xff5010), Hex(0xffe0a0), i / 2.0), 90 + 60 * i);
  }
  double dx = head.x - from.x, dy = head.y - from.y;
  for (int i = 0; i < 40; ++i) {
    double t = s.Unit();
    Pt p{from.x + dx * t + (s.Unit() - 0.5) * 16 * t, from.y + dy * t + (s.Unit() - 0.5) * 16 * t};
    AddLight(b, static_cast<int>(p.x), static_cast<int>(p.y), Hex(0xffc060), 0.4 + 0.6 * t);
  }
  Glow(b, head.x, head.y, 34, Hex(0xff9030), 200);
  Glow(b, head.x, head.y, 14, Hex(0xfff0c0), 255);
  Site(b, head.x, head.y + 7, 26, Hex(0x402018), Hex(0xffe080), seed, false);
}

}  // namespace

Bitmap TitlePicture(int n) {
  Bitmap b(225, 298);
  unsigned seed = 1000 + n * 17;
  switch (n) {
    case 0:  // the site under a night of stars
      VerticalGradient(b, 0, 298, Hex(0x02040c), Hex(0x101838));
      Stars(b, seed, 160, 200);
      Dunes(b, 215, Hex(0x4a3418), Hex(0x2a1c10), seed);
      Site(b, 112, 232, 150, Hex(0x708090), Hex(0x40ffc0), seed);
      break;
    case 1:  // a winged cat before a great moon
      VerticalGradient(b, 0, 298, Hex(0x000008), Hex(0x201030));
      Stars(b, seed, 120, 298);
      Moon(b, 112, 120, 62, Hex(0xf0e0b0));
      CatSilhouette(b, 112, 130, 2.6, Hex(0x060408), Hex(0xff9020));
      break;
    case 2:  // the inner halls
      Corridor(b, Hex(0x30ff90), Hex(0x80ffd0));
      CatSilhouette(b, 112, 210, 1.0, Hex(0xff8020), Hex(0xffe0a0));
      break;
    case 3:  // the sky the site fell from: it streaks burning towards a world below
      VerticalGradient(b, 0, 298, Hex(0x03020c), Hex(0x0c0620));
      GasClouds(b, seed, Hex(0x8020c0), Hex(0x2060ff), 0.7);
      Stars(b, seed, 220, 298);
      BrightStar(b, 48, 58, 4, Hex(0xc0d8ff));
      BrightStar(b, 186, 150, 2.5, Hex(0xffe0f0));
      World(b, 112, 520, 270, seed, 1.3);
      FallingSite(b, {232, -10}, {92, 178}, seed);
      break;
    case 4:  // the earth rising over the dunes, the site's tip out of the sand
      VerticalGradient(b, 0, 298, Hex(0x000000), Hex(0x0a1830));
      Stars(b, seed, 100, 180);
      World(b, 112, 240, 112, seed, 0.35);
      Dunes(b, 262, Hex(0x3a2a14), Hex(0x201408), seed);
      Site(b, 176, 276, 52, Hex(0x3a3028), Hex(0x30a080), seed, false);
      break;
    case 5:  // ruined pillars in the sand
      VerticalGradient(b, 0, 298, Hex(0x100418), Hex(0x401830));
      Stars(b, seed, 90, 180);
      for (int i = 0; i < 5; ++i) {
        double x = 20 + i * 46, top = 90 + (i * 37) % 60;
        FillPolygon(b, {{x - 9, 298}, {x - 8, top}, {x + 8, top + 6}, {x + 9, 298}}, Hex(0x5a5070));
        for (double y = top + 12; y < 260; y += 22)
          ThickLine(b, {x - 5, y}, {x + 5, y}, 1, Hex(0xff60d0));
      }
      Dunes(b, 240, Hex(0x40283a), Hex(0x281828), seed);
      break;
    case 6:  // the eye of the reconnaissance craft
      VerticalGradient(b, 0, 298, Hex(0x000000), Hex(0x081010));
      Stars(b, seed, 80, 298);
      Eye(b, 112, 140, 48, Hex(0xff3030));
      break;
    case 7: {  // a shower of fallers
      VerticalGradient(b, 0, 298, Hex(0x080000), Hex(0x281008));
      Stars(b, seed, 60, 298);
      Scatter s(seed);
      for (int i = 0; i < 22; ++i) {
        double x = s.Unit() * 225, y = s.Unit() * 298, len = 20 + s.Unit() * 30;
        GlowLine(b, {x - len * 0.3, y - len}, {x, y}, 3, Hex(0xff9030), 180);
        FillDisc(b, x, y, 2, Hex(0xffffa0));
      }
      break;
    }
    case 8:  // sunrise over the buried site
      VerticalGradient(b, 0, 298, Hex(0x101040), Hex(0xff7030));
      Glow(b, 112, 230, 110, Hex(0xffe080), 220);
      Dunes(b, 225, Hex(0x301808), Hex(0x201008), seed);
      Site(b, 150, 240, 110, Hex(0x302028), Hex(0xffd060), seed);
      break;
    case 9:  // a cat climbing a shaft of light
      VerticalGradient(b, 0, 298, Hex(0x000010), Hex(0x001820));
      Stars(b, seed, 140, 298);
      LightShaft(b, 112, Hex(0x80fff0));
      CatSilhouette(b, 112, 110, 1.6, Hex(0x40c0ff), Hex(0xffffff));
      break;
    default:  // the nine cats' eyes in the dark
      VerticalGradient(b, 0, 298, Hex(0x040210), Hex(0x180828));
      Stars(b, seed, 70, 298);
      for (int i = 0; i < 9; ++i) {
        double x = 45 + (i % 3) * 68, y = 70 + (i / 3) * 80;
        Paint c = Hex(0x40ff60 + (i * 0x2a1347) % 0x800000);
        for (int s : {-1, 1}) {
          FillEllipse(b, x + s * 9, y, 5, 3, c);
          FillEllipse(b, x + s * 9, y, 1.2, 2.8, Hex(0x000000));
        }
        Glow(b, x, y, 22, c, 40);
      }
      break;
  }
  return b;
}

Bitmap TitleFlash(int n) {
  Bitmap b(154, 154);
  double c = 77;
  switch (n) {
    case 1: {  // the site's sigil: rings and glyph spokes
      for (int r = 20; r <= 70; r += 16) EllipseRing(b, c, c, r, r, 2, Hex(0x40ffc0));
      for (int i = 0; i < 12; ++i) {
        ThickLine(b, Polar(c, c, i * 30, 22), Polar(c, c, i * 30, i % 2 ? 52 : 68), 2,
                  Hex(0x80ffe0));
      }
      Glow(b, c, c, 60, Hex(0x40ffc0), 120);
      break;
    }
    case 2:  // a cat's eye
      FillEllipse(b, c, c, 70, 42, Hex(0x30ff60));
      FillEllipse(b, c, c, 14, 40, Hex(0x000000));
      FillDisc(b, c + 22, c - 16, 7, Hex(0xffffff));
      break;
    case 3: {  // a burst of light
      for (int i = 0; i < 24; ++i) {
        GlowLine(b, {c, c}, Polar(c, c, i * 15, i % 2 ? 50 : 75), 4, Hex(0xffa040), 200);
      }
      Glow(b, c, c, 40, Hex(0xffffc0), 255);
      break;
    }
    default:  // a winged cat crossing the light
      Glow(b, c, c, 76, Hex(0xc060ff), 120);
      CatSilhouette(b, c, c + 8, 2.9, Hex(0x100418), Hex(0xff60ff));
      break;
  }
  return b;
}

// ---- lettering -------------------------------------------------------------------------

namespace {

// Strokes of the title's letters in a unit cell (x right, y down, 0..1).
using Stroke = std::vector<Pt>;
const std::map<std::string_view, std::vector<Stroke>>& TitleGlyphs() {
  static const std::map<std::string_view, std::vector<Stroke>> kGlyphs = {
      {"ヴ",
       {{{0.47, 0.02}, {0.47, 0.2}},
        {{0.12, 0.42}, {0.12, 0.2}, {0.82, 0.2}, {0.78, 0.5}, {0.62, 0.75}, {0.32, 0.97}},
        {{0.84, 0.0}, {0.9, 0.12}},
        {{0.96, -0.03}, {1.02, 0.09}}}},
      {"ァ",
       {{{0.15, 0.38}, {0.85, 0.38}, {0.72, 0.6}, {0.58, 0.68}},
        {{0.5, 0.52}, {0.47, 0.78}, {0.25, 0.98}}}},
      {"ル", {{{0.3, 0.08}, {0.3, 0.58}, {0.08, 0.95}}, {{0.6, 0.05}, {0.6, 0.92}, {0.95, 0.62}}}},
      {"カ",
       {{{0.08, 0.32}, {0.86, 0.32}, {0.82, 0.8}, {0.66, 0.95}},
        {{0.46, 0.03}, {0.44, 0.5}, {0.12, 0.97}}}},
      {"ナ", {{{0.04, 0.34}, {0.96, 0.34}}, {{0.56, 0.03}, {0.56, 0.6}, {0.3, 0.97}}}},
      {"Ⅵ",
       {{{0.0, 0.06}, {1.0, 0.06}},
        {{0.0, 0.94}, {1.0, 0.94}},
        {{0.08, 0.06}, {0.38, 0.94}, {0.66, 0.06}},
        {{0.86, 0.06}, {0.86, 0.94}}}},
  };
  return kGlyphs;
}

// A 5 x 7 pixel alphabet for the small Latin captions.
const std::map<char, std::array<const char*, 7>>& PixelFont() {
  static const std::map<char, std::array<const char*, 7>> kFont = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
      {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
      {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
      {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
      {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
      {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
      {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
      {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
      {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
      {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
      {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
      {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
      {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
      {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
      {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
      {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
      {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
      {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
      {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
      {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
      {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
  };
  return kFont;
}

// Writes `text` in the pixel alphabet with blocks of `k` pixels; returns the width used.
int PixelText(Bitmap& b, int x, int y, int k, std::string_view text, Paint c, Paint halo) {
  int x0 = x;
  for (char ch : text) {
    auto it = PixelFont().find(ch);
    if (it == PixelFont().end()) continue;
    for (int r = 0; r < 7; ++r) {
      for (int col = 0; col < 5; ++col) {
        if (it->second[r][col] != '#') continue;
        double px = x + col * k + k / 2.0, py = y + r * k + k / 2.0;
        Glow(b, px, py, k * 2.2, halo, 40);
      }
    }
    for (int r = 0; r < 7; ++r) {
      for (int col = 0; col < 5; ++col) {
        if (it->second[r][col] != '#') continue;
        for (int dy = 0; dy < k; ++dy) {
          for (int dx = 0; dx < k; ++dx) {
            Blend(b, x + col * k + dx, y + r * k + dy, Mix(c, Hex(0xffffff), dy == 0 ? 0.5 : 0), 1);
          }
        }
      }
    }
    x += 6 * k;
  }
  return x - x0;
}

// Keeps at most `limit` colours: the most used colours of a 5-bit-per-channel grid form
// the palette and every pixel takes the nearest of them.
void ReduceColours(Bitmap& b, size_t limit) {
  std::map<Colour, int> counts;
  for (Colour c : b.Pixels()) ++counts[c & 0xF8F8F8u];
  std::vector<std::pair<int, Colour>> ranked;
  for (const auto& [c, n] : counts) ranked.push_back({-n, c});
  std::sort(ranked.begin(), ranked.end());
  std::vector<Colour> palette;
  for (size_t i = 0; i < ranked.size() && i < limit; ++i) {
    palette.push_back(ranked[i].second | 0x040404u);
  }
  std::map<Colour, Colour> nearest;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      Colour c = b.Pixel(x, y);
      auto it = nearest.find(c);
      if (it == nearest.end()) {
        Colour best = palette[0];
        int best_d = 1 << 30;
        for (Colour p : palette) {
          int dr = RedOf(p) - RedOf(c), dg = GreenOf(p) - GreenOf(c), db = BlueOf(p) - BlueOf(c);
          int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
          if (d < best_d) best_d = d, best = p;
        }
        it = nearest.emplace(c, best).first;
      }
      b.SetPixel(x, y, it->second);
    }
  }
}

}  // namespace

Bitmap Logo() {
  // The letters glow straight on the title's black, with no band behind them; the whole
  // lettering and its caption are centred on the picture.
  constexpr int kW = 531, kH = 161;
  Bitmap b(kW, kH);
  const char* letters[] = {"ヴ", "ァ", "ル", "カ", "ナ", "Ⅵ"};
  const double cell[] = {80, 58, 80, 80, 80, 78}, scale[] = {1, 0.72, 1, 1, 1, 0.95};
  // Where the strokes reach from a start at 0, to centre them.
  double left = 1e9, right = -1e9, x = 0;
  for (int i = 0; i < 6; ++i) {
    const double size = 96 * scale[i];
    for (const Stroke& st : TitleGlyphs().at(letters[i])) {
      for (const Pt& p : st) {
        left = std::min(left, x + p.x * size * 0.85);
        right = std::max(right, x + p.x * size * 0.85);
      }
    }
    x += cell[i] + 6;
  }
  const double start = (kW - (right - left)) / 2 - left;
  for (int pass = 0; pass < 3; ++pass) {
    x = start;
    for (int i = 0; i < 6; ++i) {
      double size = 96 * scale[i];
      double top = 27 + (96 - size);
      for (const Stroke& st : TitleGlyphs().at(letters[i])) {
        for (size_t k = 0; k + 1 < st.size(); ++k) {
          Pt a{x + st[k].x * size * 0.85, top + st[k].y * size};
          Pt c{x + st[k + 1].x * size * 0.85, top + st[k + 1].y * size};
          Paint hue = Mix(Hex(0x00ff80), Hex(0x40c0ff), (a.x - start) / 470);
          if (i == 5) hue = Hex(0xff50c0);
          if (pass == 0) GlowLine(b, a, c, 22, hue, 90);
          if (pass == 1) ThickLine(b, a, c, 11, hue);
          if (pass == 2)
            ThickLine(b, {a.x - 1, a.y - 1}, {c.x - 1, c.y - 1}, 3.5,
                      Mix(hue, Hex(0xffffff), 0.75));
        }
      }
      x += cell[i] + 6;
    }
  }
  // Faint scan lines across the lit letters (black stays black).
  for (int y = 0; y < kH; y += 3) {
    for (int px = 0; px < kW; ++px)
      b.SetPixel(px, y, ToColour(Scale(FromColour(b.Pixel(px, y)), 0.82)));
  }
  constexpr const char* kCaption = "VALKANA VI";
  const int caption = static_cast<int>(std::string_view(kCaption).size()) * 6 * 2 - 2;
  PixelText(b, (kW - caption) / 2, 138, 2, kCaption, Hex(0x60ff90), Hex(0x00ff60));
  return b;
}

Bitmap CatHeading() {
  Bitmap b(595, 38);
  for (int x = 0; x < 595; ++x) {
    for (int y = 0; y < 38; ++y) {
      double t = std::fabs(y - 18.5) / 19;
      b.SetPixel(x, y, ToColour(Scale(Hex(0x003018), (1 - t) * (0.4 + 0.6 * x / 595.0))));
    }
  }
  ThickLine(b, {0, 1}, {595, 1}, 2, Hex(0x00c060));
  ThickLine(b, {0, 36}, {595, 36}, 2, Hex(0x00c060));
  int w = 15 * 6 * 3;
  PixelText(b, (595 - w) / 2, 9, 3, "SELECT YOUR CAT", Hex(0xffff40), Hex(0xffa000));
  for (int i = 0; i < 8; ++i) {
    FillPolygon(
        b, {{12.0 + i * 18, 19}, {20.0 + i * 18, 11}, {28.0 + i * 18, 19}, {20.0 + i * 18, 27}},
        Hex(0x40ff80), 0.3 + i * 0.09);
    FillPolygon(
        b, {{583.0 - i * 18, 19}, {575.0 - i * 18, 11}, {567.0 - i * 18, 19}, {575.0 - i * 18, 27}},
        Hex(0x40ff80), 0.3 + i * 0.09);
  }
  return b;
}

Bitmap CatBackdrop() {
  Bitmap b(563, 591);
  // hexagon lattice over a slow gradient
  for (int y = 0; y < 591; ++y) {
    for (int x = 0; x < 563; ++x) {
      double t = y / 590.0;
      Paint base = Mix(Hex(0x001008), Hex(0x00140c), t);
      double hx = x / 18.0, hy = y / 15.6;
      int row = static_cast<int>(std::floor(hy));
      double fx = hx - std::floor(hx + (row % 2) * 0.5) - (row % 2) * 0.5, fy = hy - row;
      double edge = std::min({std::fabs(fx - 0.0), std::fabs(fx - 1.0), fy, 1 - fy});
      if (edge < 0.06) base = Mix(base, Hex(0x005028), 0.5);
      b.SetPixel(x, y, ToColour(base));
    }
  }
  // frames where the nine cats stand (64 x 64, three rows) and the description box
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double x = 120 + c * 132, y = 88 + r * 76;
      FillPolygon(b, {{x - 4, y - 4}, {x + 68, y - 4}, {x + 68, y + 68}, {x - 4, y + 68}},
                  Hex(0x000000));
      for (double d : {-3.0, 67.0}) {
        ThickLine(b, {x - 3, y + d}, {x + 67, y + d}, 2, Hex(0x00ff60));
        ThickLine(b, {x + d, y - 3}, {x + d, y + 67}, 2, Hex(0x00ff60));
      }
      Glow(b, x + 32, y + 32, 50, Hex(0x00ff60), 18);
    }
  }
  ThickLine(b, {88, 326}, {481, 326}, 2, Hex(0xffd040));
  ThickLine(b, {88, 495}, {481, 495}, 2, Hex(0xffd040));
  ThickLine(b, {88, 326}, {88, 495}, 2, Hex(0xffd040));
  ThickLine(b, {481, 326}, {481, 495}, 2, Hex(0xffd040));
  // the site's silhouette at the foot of the panel
  Site(b, 282, 591, 150, Hex(0x203830), Hex(0x40ffa0), 77, false);
  PixelText(b, 150, 530, 2, "NINE WINGED CATS - CHOOSE ONE", Hex(0x60ff90), Hex(0x008040));
  ReduceColours(b, 256);
  return b;
}

}  // namespace v6::gen
