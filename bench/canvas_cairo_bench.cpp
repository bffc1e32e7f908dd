// The game's canvas beside cairo on the shapes a busy frame draws. The mix is that of the
// heaviest frame (frame_bench's mass destruction with the field), counted by kind and size
// from its drawing: some 3,300 debris dots, 540 sparkle balls, 300 bullet discs with pens
// of one to four pixels, 50 large shot and shout discs, 650 hit-flash bars and 100 shot
// boxes, and 790 bullet strokes with pens of two to six pixels; no text. Both draw the same
// shapes, in the same order and colours, into a 300 x 400 picture of 32-bit pixels (cairo's
// ARGB32 image surface) cleared to black first, cairo with antialiasing off, as the canvas
// draws hard edges: a shape is filled, then outlined with its pen, a stroke has round ends
// as the canvas's pen disc gives it.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"

namespace {

using v6::Canvas;
using v6::Colour;

constexpr int kWidth = 300, kHeight = 400;

struct Shape {
  enum Kind { Ellipse, Box, Line } kind;
  int x1, y1, x2, y2;
  int pen_width;
  Colour pen, brush;
  bool filled;
};

// The frame's shapes, the same every run: a fixed generator spreads them over the picture.
std::vector<Shape> FrameMix() {
  uint32_t seed = 2024;
  auto r = [&seed](int n) {
    seed = seed * 134775813u + 1u;
    return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
  };
  std::vector<Shape> mix;
  auto add_ellipses = [&](int count, int smallest, int largest, int widest_pen, bool filled) {
    for (int i = 0; i < count; ++i) {
      const int size = smallest + r(largest - smallest + 1);
      const int x = r(kWidth), y = r(kHeight);
      mix.push_back({Shape::Ellipse, x, y, x + size, y + size, 1 + r(widest_pen), 0xFF00FF,
                     0xFF95FF, filled});
    }
  };
  add_ellipses(3340, 2, 5, 1, true);   // debris and burst dots
  add_ellipses(540, 4, 14, 1, true);   // sparkle balls
  add_ellipses(300, 4, 12, 4, true);   // bullet discs and orbs
  add_ellipses(50, 20, 60, 2, false);  // shot and shout rings
  for (int i = 0; i < 750; ++i) {      // hit-flash bars and shot boxes, brush and pen alike
    const int x = r(kWidth), y = r(kHeight);
    const bool bar = i < 650;
    const int w = bar ? 3 + r(4) : 2, h = bar ? 6 + r(7) : 10;
    mix.push_back({Shape::Box, x, y, x + w, y + h, 1, 0x0000BB, 0x0000BB, true});
  }
  for (int i = 0; i < 790; ++i) {  // bullet strokes
    const int x = r(kWidth), y = r(kHeight);
    const int length = 4 + r(27);
    const double turn = r(360) * 3.1415 / 180;
    mix.push_back({Shape::Line, x, y, x + static_cast<int>(length * std::cos(turn)),
                   y + static_cast<int>(length * std::sin(turn)), 2 + r(5), 0x00FF00, 0, false});
  }
  return mix;
}

const std::vector<Shape>& TheMix() {
  static const std::vector<Shape> mix = FrameMix();
  return mix;
}

void DrawWithCanvas(Canvas& c, const std::vector<Shape>& mix) {
  c.ClearToBlack();
  for (const Shape& s : mix) {
    c.SetPenWidth(s.pen_width);
    c.SetPenColour(s.pen);
    if (s.filled) {
      c.SetBrushColour(s.brush);
    } else {
      c.SetBrushClear();
    }
    switch (s.kind) {
      case Shape::Ellipse:
        c.Ellipse(s.x1, s.y1, s.x2, s.y2);
        break;
      case Shape::Box:
        c.Rectangle(s.x1, s.y1, s.x2, s.y2);
        break;
      case Shape::Line:
        c.MoveTo(s.x1, s.y1);
        c.LineTo(s.x2, s.y2);
        break;
    }
  }
}

void SetColour(cairo_t* cr, Colour c) {
  // The canvas's colours are 0x00BBGGRR.
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       ((c >> 16) & 0xFF) / 255.0);
}

void DrawWithCairo(cairo_t* cr, const std::vector<Shape>& mix) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  for (const Shape& s : mix) {
    const double w = s.x2 - s.x1, h = s.y2 - s.y1;
    switch (s.kind) {
      case Shape::Ellipse:
        cairo_save(cr);
        cairo_translate(cr, s.x1 + w / 2, s.y1 + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        break;
      case Shape::Box:
        cairo_rectangle(cr, s.x1 + 0.5, s.y1 + 0.5, w - 1, h - 1);
        break;
      case Shape::Line:
        cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
        cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
        break;
    }
    if (s.filled) {
      SetColour(cr, s.brush);
      cairo_fill_preserve(cr);
    }
    SetColour(cr, s.pen);
    cairo_set_line_width(cr, s.pen_width);
    cairo_stroke(cr);
  }
}

// One repetition draws the whole mix once.
void BM_Canvas(benchmark::State& state) {
  Canvas c;
  c.SetSize(kWidth, kHeight);
  if (state.range(0) != 0) c.TrackInk();  // as the game keeps its layers
  for (auto _ : state) {
    DrawWithCanvas(c, TheMix());
    benchmark::DoNotOptimize(c.bitmap().Pixel(150, 200));
  }
  state.counters["shapes"] = static_cast<double>(TheMix().size());
  int lit = 0;
  for (const Colour p : c.bitmap().Pixels()) lit += p != 0 ? 1 : 0;
  state.counters["lit_pixels"] = lit;
}
BENCHMARK(BM_Canvas)->Name("ShapeMix/canvas")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Canvas)->Name("ShapeMix/canvas/ink_tracked")->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Cairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (auto _ : state) {
    DrawWithCairo(cr, TheMix());
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  state.counters["shapes"] = static_cast<double>(TheMix().size());
  // The pictures hold the same shapes: about as many pixels come out lit.
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = data + static_cast<ptrdiff_t>(y) * stride + 4 * x;
      lit += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
    }
  }
  state.counters["lit_pixels"] = lit;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_Cairo)->Name("ShapeMix/cairo")->Unit(benchmark::kMicrosecond);

}  // namespace
