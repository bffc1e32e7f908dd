// Painting helpers for the pictures drawn by code.
#include "tools/content/draw.h"

#include <algorithm>
#include <cmath>

namespace v6::gen {

// Shapes are painted by coverage: a shape function walks a box of pixels around its outline, works
// out how far each pixel's centre (x + 0.5, y + 0.5) lies inside, and hands the result to Blend or
// AddLight. Those two read the pixel, compute in doubles and write it back through ToColour. They
// also drop pixels off the bitmap, so shapes may hang over its edges. Nothing is kept between
// calls but the bitmap itself, so later shapes cover earlier ones.
Colour ToColour(Paint c) {
  // Clamping before rounding lets callers pass channels outside 0..255: 327.5 becomes 255 and -4
  // becomes 0.
  auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return v6::Rgb(ch(c.r), ch(c.g), ch(c.b));
}
Paint FromColour(Colour c) {
  return {static_cast<double>(RedOf(c)), static_cast<double>(GreenOf(c)),
          static_cast<double>(BlueOf(c))};
}
Paint Mix(Paint a, Paint b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Paint Scale(Paint a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Paint Hex(unsigned rgb) {
  return {static_cast<double>((rgb >> 16) & 255), static_cast<double>((rgb >> 8) & 255),
          static_cast<double>(rgb & 255)};
}

void Blend(Bitmap& bmp, int x, int y, Paint c, double alpha) {
  if (!bmp.Inside(x, y) || alpha <= 0) return;
  // An alpha above 1 would make Mix overshoot past `c`.
  alpha = std::min(alpha, 1.0);
  bmp.SetPixel(x, y, ToColour(Mix(FromColour(bmp.Pixel(x, y)), c, alpha)));
}

void AddLight(Bitmap& bmp, int x, int y, Paint c, double amount) {
  if (!bmp.Inside(x, y) || amount <= 0) return;
  Paint o = FromColour(bmp.Pixel(x, y));
  bmp.SetPixel(x, y, ToColour({o.r + c.r * amount, o.g + c.g * amount, o.b + c.b * amount}));
}

void FillEllipse(Bitmap& bmp, double cx, double cy, double rx, double ry, Paint c, double alpha) {
  if (rx <= 0 || ry <= 0) return;
  int x0 = static_cast<int>(std::floor(cx - rx - 1)), x1 = static_cast<int>(std::ceil(cx + rx + 1));
  int y0 = static_cast<int>(std::floor(cy - ry - 1)), y1 = static_cast<int>(std::ceil(cy + ry + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      // d is 1 on the outline, so (1 - d) times the smaller radius is roughly the depth inside in
      // pixels, exact for a disc. With radius 10, a centre 9.8 away gives 0.2 + 0.5 = 0.7
      // coverage.
      double d = std::sqrt(dx * dx + dy * dy);
      // a one-pixel soft rim keeps the edges smooth
      double edge = std::clamp((1 - d) * std::min(rx, ry) + 0.5, 0.0, 1.0);
      if (edge > 0) Blend(bmp, x, y, c, edge * alpha);
    }
  }
}

void FillDisc(Bitmap& bmp, double cx, double cy, double r, Paint c, double alpha) {
  FillEllipse(bmp, cx, cy, r, r, c, alpha);
}

void EllipseRing(Bitmap& bmp, double cx, double cy, double rx, double ry, double width, Paint c) {
  int x0 = static_cast<int>(cx - rx - width - 1), x1 = static_cast<int>(cx + rx + width + 1);
  int y0 = static_cast<int>(cy - ry - width - 1), y1 = static_cast<int>(cy + ry + width + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      double d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
      // The band is centred on the outline, half its width to either side. For width 2, coverage
      // is full up to 0.5 pixels from the outline, half at 1 and zero from 1.5.
      double a = std::clamp(width / 2 - std::fabs(d) + 0.5, 0.0, 1.0);
      if (a > 0) Blend(bmp, x, y, c, a);
    }
  }
}

namespace {
double SegmentDistance(Pt p, Pt a, Pt b) {
  double vx = b.x - a.x, vy = b.y - a.y;
  double len2 = vx * vx + vy * vy;
  // Clamping t to the segment measures points beyond an end from that end, which gives lines round
  // caps. A segment of no length takes t = 0 and becomes a dot, without dividing by zero.
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0) : 0;
  double dx = p.x - (a.x + t * vx), dy = p.y - (a.y + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

void ThickLine(Bitmap& bmp, Pt a, Pt b, double width, Paint c, double alpha) {
  double r = width / 2;
  int x0 = static_cast<int>(std::min(a.x, b.x) - r - 1),
      x1 = static_cast<int>(std::max(a.x, b.x) + r + 1);
  int y0 = static_cast<int>(std::min(a.y, b.y) - r - 1),
      y1 = static_cast<int>(std::max(a.y, b.y) + r + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double d = SegmentDistance({x + 0.5, y + 0.5}, a, b);
      double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
      if (cover > 0) Blend(bmp, x, y, c, cover * alpha);
    }
  }
}

// Even-odd scanline fill: each row is cut where its centre line crosses the edges, and the spans
// between pairs of cuts are painted. The last point joins the first by itself. Edges are hard,
// unlike those of the other shapes.
void FillPolygon(Bitmap& bmp, const std::vector<Pt>& poly, Paint c, double alpha) {
  if (poly.size() < 3) return;
  double top = poly[0].y, bottom = poly[0].y;
  for (const Pt& p : poly) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
    double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < poly.size(); ++i) {
      Pt p = poly[i], q = poly[(i + 1) % poly.size()];
      // Counting one end of an edge but not the other makes a corner shared by two edges count
      // once, so cuts come in pairs. Level edges never pass, which also keeps the division below
      // from meeting zero.
      if ((p.y <= sy && q.y > sy) || (q.y <= sy && p.y > sy)) {
        xs.push_back(p.x + (sy - p.y) / (q.y - p.y) * (q.x - p.x));
      }
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // The right end is left out: cuts at 10.4 and 14.6 paint x = 10 to 14. Two polygons sharing
      // an edge therefore don't blend twice along it.
      for (int x = static_cast<int>(std::lround(xs[i])); x < std::lround(xs[i + 1]); ++x) {
        Blend(bmp, x, y, c, alpha);
      }
    }
  }
}

void Glow(Bitmap& bmp, double cx, double cy, double radius, Paint c, double strength) {
  int x0 = static_cast<int>(cx - radius - 1), x1 = static_cast<int>(cx + radius + 1);
  int y0 = static_cast<int>(cy - radius - 1), y1 = static_cast<int>(cy + radius + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double d = std::sqrt(dx * dx + dy * dy) / radius;
      // Strength is on a 0..255 scale and falls with the square of the distance left. At strength
      // 90, white adds about 90 at the centre and 22.5 at half the radius.
      if (d < 1) AddLight(bmp, x, y, c, strength * (1 - d) * (1 - d) / 255.0);
    }
  }
}

// Same falloff as Glow, taken from the nearest point of the segment, so one call is evenly bright
// along its length. Lines drawn separately add up where they meet.
void GlowLine(Bitmap& bmp, Pt a, Pt b, double radius, Paint c, double strength) {
  int x0 = static_cast<int>(std::min(a.x, b.x) - radius - 1);
  int x1 = static_cast<int>(std::max(a.x, b.x) + radius + 1);
  int y0 = static_cast<int>(std::min(a.y, b.y) - radius - 1);
  int y1 = static_cast<int>(std::max(a.y, b.y) + radius + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double d = SegmentDistance({x + 0.5, y + 0.5}, a, b) / radius;
      if (d < 1) AddLight(bmp, x, y, c, strength * (1 - d) * (1 - d) / 255.0);
    }
  }
}

void VerticalGradient(Bitmap& bmp, int top, int bottom, Paint from, Paint to) {
  for (int y = std::max(0, top); y < std::min(bottom, bmp.Height()); ++y) {
    // Dividing by one less than the height makes the last row exactly `to`: five rows get t = 0,
    // 0.25, 0.5, 0.75 and 1. A single row gets `from`. Since t counts from the given top, a
    // gradient starting above the bitmap is cropped, not squeezed.
    Colour c = ToColour(Mix(from, to, bottom - top > 1 ? double(y - top) / (bottom - top - 1) : 0));
    for (int x = 0; x < bmp.Width(); ++x) bmp.SetPixel(x, y, c);
  }
}

}  // namespace v6::gen
