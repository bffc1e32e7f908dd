// The game's icon for the desktop: a winged cat's head, drawn by code four times larger than
// each size and averaged down, with the drawn outline as the icon's transparency.
#include <algorithm>
#include <cmath>

#include "tools/content/art.h"
#include "tools/content/draw.h"

namespace v6::gen {
namespace {

constexpr int kOversample = 4;

// Paints the head on a 256-unit square scaled by k. With `mask` every shape is painted
// white, which gives the coverage that becomes the icon's alpha.
void PaintHead(Bitmap& b, double k, bool mask) {
  const Paint white = Hex(0xffffff);
  auto C = [&](unsigned rgb) { return mask ? white : Hex(rgb); };
  auto P = [&](double x, double y) { return Pt{x * k, y * k}; };
  auto Mirror = [&](std::vector<Pt> poly) {  // left to right
    for (Pt& p : poly) p.x = 256 * k - p.x;
    return poly;
  };

  // The wings, spread up and out behind the head: three feathers a side fanning from the
  // head's shoulder, each with a dark edge and a shaft.
  struct Feather {
    double angle, length, width;
  };
  constexpr Feather kFeathers[] = {{200, 84, 26}, {222, 108, 30}, {246, 96, 26}};
  auto Leaf = [&](Pt root, double deg, double length, double width) {
    const double a = deg * 3.14159265358979 / 180, nx = -std::sin(a), ny = std::cos(a);
    const Pt tip{root.x + std::cos(a) * length, root.y + std::sin(a) * length};
    const Pt mid{root.x + std::cos(a) * length * 0.45, root.y + std::sin(a) * length * 0.45};
    return std::vector<Pt>{P(root.x, root.y), P(mid.x + nx * width / 2, mid.y + ny * width / 2),
                           P(tip.x, tip.y), P(mid.x - nx * width / 2, mid.y - ny * width / 2)};
  };
  for (double side : {1.0, -1.0}) {
    for (const Feather& f : kFeathers) {
      const double deg = side > 0 ? f.angle : 180 - f.angle;
      const Pt root{128 - side * 36, 138};
      FillPolygon(b, Leaf(root, deg, f.length + 8, f.width + 10), C(0x3a4a8c));
      FillPolygon(b, Leaf(root, deg, f.length, f.width), C(0xdfe8ff));
      if (!mask) {
        const double a = deg * 3.14159265358979 / 180;
        ThickLine(b, P(root.x, root.y),
                  P(root.x + std::cos(a) * f.length * 0.8, root.y + std::sin(a) * f.length * 0.8),
                  2.5 * k, Hex(0x9aaae0));
      }
    }
  }

  // Ears (edge, fur, the pink inside), then the head over their roots.
  const std::vector<Pt> ear[3] = {{P(70, 136), P(78, 50), P(126, 108)},
                                  {P(76, 134), P(80, 60), P(122, 110)},
                                  {P(84, 122), P(86, 72), P(114, 106)}};
  const unsigned ear_colours[3] = {0x5a2c10, 0xf2a23c, 0xf4a0b4};
  for (int i = 0; i < 3; ++i) {
    FillPolygon(b, ear[i], C(ear_colours[i]));
    FillPolygon(b, Mirror(ear[i]), C(ear_colours[i]));
  }
  FillEllipse(b, 128 * k, 160 * k, 68 * k, 58 * k, C(0x5a2c10));
  FillEllipse(b, 128 * k, 160 * k, 62 * k, 52 * k, C(0xf2a23c));
  if (mask) return;

  // A lighter muzzle and forehead, the glowing eyes of the game's cats, nose and whiskers.
  FillEllipse(b, 128 * k, 186 * k, 34 * k, 22 * k, Hex(0xffe0b0));
  FillEllipse(b, 128 * k, 124 * k, 14 * k, 10 * k, Hex(0xf8c070));
  for (double ex : {100.0, 156.0}) {
    Glow(b, ex * k, 156 * k, 22 * k, Hex(0x40e0ff), 90);
    FillEllipse(b, ex * k, 156 * k, 13 * k, 15 * k, Hex(0x103040));
    FillEllipse(b, ex * k, 156 * k, 11 * k, 13 * k, Hex(0x50e8ff));
    FillEllipse(b, ex * k, 157 * k, 3.5 * k, 11 * k, Hex(0x082030));
    FillDisc(b, (ex - 4) * k, 150 * k, 3 * k, Hex(0xffffff));
  }
  FillPolygon(b, {P(120, 178), P(136, 178), P(128, 188)}, Hex(0xe06080));
  ThickLine(b, P(128, 188), P(120, 198), 3 * k, Hex(0x5a2c10));
  ThickLine(b, P(128, 188), P(136, 198), 3 * k, Hex(0x5a2c10));
  for (double s : {1.0, -1.0}) {
    auto X = [&](double x) { return 128 + s * x; };
    ThickLine(b, P(X(30), 186), P(X(70), 178), 2 * k, Hex(0xfff4e0));
    ThickLine(b, P(X(30), 192), P(X(72), 196), 2 * k, Hex(0xfff4e0));
  }
}

}  // namespace

GameIconImage GameIcon(int size) {
  const int big = size * kOversample;
  const double k = big / 256.0;
  Bitmap colour(big, big), mask(big, big);
  colour.Fill(0);
  mask.Fill(0);
  PaintHead(colour, k, false);
  PaintHead(mask, k, true);

  // Each icon pixel averages its block: the colour drawn over black is weighted by its
  // coverage already, so dividing by the coverage gives the colour of the shape itself.
  GameIconImage icon;
  icon.bitmap = Bitmap(size, size);
  icon.alpha.assign(static_cast<size_t>(size) * size, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, bl = 0, a = 0;
      for (int dy = 0; dy < kOversample; ++dy) {
        for (int dx = 0; dx < kOversample; ++dx) {
          const Colour c = colour.Pixel(x * kOversample + dx, y * kOversample + dy);
          r += RedOf(c), g += GreenOf(c), bl += BlueOf(c);
          a += RedOf(mask.Pixel(x * kOversample + dx, y * kOversample + dy));
        }
      }
      const double n = kOversample * kOversample;
      const double cover = a / n;  // 0..255
      if (cover > 0) {
        const double unmix = 255.0 / cover / n;
        icon.bitmap.SetPixel(x, y, ToColour({r * unmix, g * unmix, bl * unmix}));
      } else {
        icon.bitmap.SetPixel(x, y, 0);
      }
      icon.alpha[static_cast<size_t>(y) * size + x] =
          static_cast<uint8_t>(std::lround(std::clamp(cover, 0.0, 255.0)));
    }
  }
  return icon;
}

}  // namespace v6::gen
