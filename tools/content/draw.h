// Painting helpers for the pictures drawn by code: colours in floating point, discs,
// ellipses, thick lines, polygons, glows and gradients on a plain bitmap.
#pragma once

#include <cmath>
#include <vector>

#include "platform/bitmap.h"

namespace v6::gen {

struct Paint {
  double r = 0, g = 0, b = 0;
};

Colour ToColour(Paint c);
Paint FromColour(Colour c);
Paint Mix(Paint a, Paint b, double t);
Paint Scale(Paint a, double k);
// A colour from its 0xRRGGBB hex value (as artists write it, red first).
Paint Hex(unsigned rgb);

struct Pt {
  double x, y;
};

constexpr double kPi = 3.14159265358979;

// The point at `deg` degrees (0 toward +x, 90 toward +y) and distance r from (cx, cy).
inline Pt Polar(double cx, double cy, double deg, double r) {
  const double a = deg * kPi / 180;
  return {cx + std::cos(a) * r, cy + std::sin(a) * r};
}

// Sets the pixel to `c` blended over what is there by `alpha` (0..1).
void Blend(Bitmap& bmp, int x, int y, Paint c, double alpha);
// Adds light: each channel grows by c * amount, saturating.
void AddLight(Bitmap& bmp, int x, int y, Paint c, double amount);

void FillEllipse(Bitmap& bmp, double cx, double cy, double rx, double ry, Paint c,
                 double alpha = 1);
void FillDisc(Bitmap& bmp, double cx, double cy, double r, Paint c, double alpha = 1);
void EllipseRing(Bitmap& bmp, double cx, double cy, double rx, double ry, double width, Paint c);
void ThickLine(Bitmap& bmp, Pt a, Pt b, double width, Paint c, double alpha = 1);
void FillPolygon(Bitmap& bmp, const std::vector<Pt>& poly, Paint c, double alpha = 1);
// A soft round light that fades to nothing at `radius`.
void Glow(Bitmap& bmp, double cx, double cy, double radius, Paint c, double strength);
// A line of light: a bright core with a soft halo.
void GlowLine(Bitmap& bmp, Pt a, Pt b, double radius, Paint c, double strength);
void VerticalGradient(Bitmap& bmp, int top, int bottom, Paint from, Paint to);

// A deterministic random source for scattering stars and debris.
class Scatter {
 public:
  explicit Scatter(unsigned seed) : s_(seed * 2654435761u + 1) {}
  unsigned Next() { return s_ = s_ * 1664525u + 1013904223u; }
  double Unit() { return (Next() >> 8) / 16777216.0; }
  int Below(int n) { return static_cast<int>(Unit() * n); }

 private:
  unsigned s_;
};

}  // namespace v6::gen
