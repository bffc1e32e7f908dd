// The canvas's drawing operations: boxes, ellipses and rounded boxes with pen and brush, lines,
// text, and the copies between bitmaps. All bounds arithmetic is done in 64 bits and clipped
// to the bitmaps, so no coordinate, however far away, can overflow or touch foreign memory.
#include "platform/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"

namespace v6 {
namespace {

// Rounding of the values a shape's rows give (well inside 64 bits), without a library call.
int64_t Floor(double v) {
  const auto i = static_cast<int64_t>(v);
  return v < static_cast<double>(i) ? i - 1 : i;
}
int64_t Ceil(double v) {
  const auto i = static_cast<int64_t>(v);
  return v > static_cast<double>(i) ? i + 1 : i;
}

// One row's run of pixels, first..last inclusive; empty when last < first.
struct Span {
  int64_t first = 0, last = -1;
  bool Empty() const { return last < first; }
};

// A box whose corners are cut by quarter-ellipses of rw x rh: rw = rh = 0 is a plain box,
// rw and rh equal to the box's size give the inscribed ellipse.
struct RoundBox {
  int64_t x1, y1, x2, y2;  // x2 and y2 exclusive; x1 < x2 and y1 < y2 unless empty
  int64_t rw, rh;

  RoundBox(int64_t ax1, int64_t ay1, int64_t ax2, int64_t ay2, int64_t arw, int64_t arh)
      : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {
    rw = std::clamp<int64_t>(arw, 0, std::max<int64_t>(x2 - x1, 0));
    rh = std::clamp<int64_t>(arh, 0, std::max<int64_t>(y2 - y1, 0));
  }
  bool Empty() const { return x2 <= x1 || y2 <= y1; }
  // The same shape grown by d pixels on every side (shrunk for negative d).
  RoundBox Grown(int64_t d) const {
    return RoundBox(x1 - d, y1 - d, x2 + d, y2 + d, rw > 0 ? rw + 2 * d : 0,
                    rh > 0 ? rh + 2 * d : 0);
  }

  // The pixels of row y whose centres lie inside the shape. Left and right runs mirror each
  // other about the box's centre, as do the top and bottom rows.
  Span At(int64_t y) const {
    if (Empty() || y < y1 || y >= y2) return {};
    Span s{x1, x2 - 1};
    if (rw == 0 || rh == 0) return s;
    const double b = rh / 2.0, a = rw / 2.0;
    const double yc = y + 0.5;
    double dy = 0;
    if (yc < y1 + b) {
      dy = y1 + b - yc;
    } else if (yc > y2 - b) {
      dy = yc - (y2 - b);
    } else {
      return s;
    }
    const double t = 1.0 - (dy / b) * (dy / b);
    if (t < 0) return {};
    const double half = a * std::sqrt(t);
    // Pixel x is inside when |x + 0.5 - centre| <= half.
    s.first = Ceil(x1 + a - 0.5 - half);
    s.last = Floor(x2 - a - 0.5 + half);
    return s;
  }
};

// Writes colour c over x in [first, last] of row y, clipped to the bitmap.
void FillSpan(Bitmap& bmp, int64_t y, int64_t first, int64_t last, Colour c) {
  if (y < 0 || y >= bmp.Height()) return;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, bmp.Width() - 1);
  if (last < first) return;
  Colour* row = bmp.Row(static_cast<int>(y));
  std::fill(row + first, row + last + 1, c);
}

// Fills [x1, x2) x [y1, y2), clipped.
void FillBox(Bitmap& bmp, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Colour c) {
  const int64_t top = std::max<int64_t>(y1, 0), bottom = std::min<int64_t>(y2, bmp.Height());
  for (int64_t y = top; y < bottom; ++y) FillSpan(bmp, y, x1, x2 - 1, c);
}

// The rows of the bitmap that [y1, y2) covers.
std::pair<int64_t, int64_t> VisibleRows(const Bitmap& bmp, int64_t y1, int64_t y2) {
  return {std::max<int64_t>(y1, 0), std::min<int64_t>(y2, bmp.Height())};
}

// Fills a shape with the brush (unless clear) and outlines it with a pen of width w: the
// outline is w pixels wide, centred on the shape's one-pixel edge, with the extra pixel of
// an even width on the outside.
// The row spans of shapes by their size and corners, relative to their top-left corner:
// the same sizes come back frame after frame (bursts, sparkles, discs), so each is worked
// out once. The canvas is drawn on one thread at a time.
std::unordered_map<uint64_t, std::vector<Span>>& RowCache() {
  thread_local std::unordered_map<uint64_t, std::vector<Span>> cache;
  return cache;
}
// Called before a shape takes its rows, never while it holds them.
void TrimRowCache() {
  if (RowCache().size() >= 1024) RowCache().clear();
}

const std::vector<Span>* CachedRows(const RoundBox& box) {
  const int64_t w = box.x2 - box.x1, h = box.y2 - box.y1;
  constexpr int64_t kLimit = 4096;
  // Plain boxes are worked out faster than looked up.
  if (box.rw == 0 || box.rh == 0) return nullptr;
  if (w <= 0 || h <= 0 || w > kLimit || h > kLimit) return nullptr;
  const uint64_t key = static_cast<uint64_t>(w) | static_cast<uint64_t>(h) << 13 |
                       static_cast<uint64_t>(box.rw) << 26 | static_cast<uint64_t>(box.rh) << 39;
  std::unordered_map<uint64_t, std::vector<Span>>& cache = RowCache();
  auto it = cache.find(key);
  if (it != cache.end()) return &it->second;
  const RoundBox origin(0, 0, w, h, box.rw, box.rh);
  std::vector<Span> rows(static_cast<size_t>(h));
  for (int64_t r = 0; r < h; ++r) rows[static_cast<size_t>(r)] = origin.At(r);
  return &cache.emplace(key, std::move(rows)).first->second;
}

// A shape's span at any row: from the cache where the shape's size allows, else worked out.
class ShapeRows {
 public:
  explicit ShapeRows(const RoundBox& shape) : shape_(shape), rows_(CachedRows(shape)) {}
  Span operator()(int64_t y) const {
    if (!rows_) return shape_.At(y);
    if (y < shape_.y1 || y >= shape_.y2) return {};
    const Span& s = (*rows_)[static_cast<size_t>(y - shape_.y1)];
    return s.Empty() ? Span{} : Span{s.first + shape_.x1, s.last + shape_.x1};
  }

 private:
  const RoundBox& shape_;
  const std::vector<Span>* rows_;
};

void PaintShape(Bitmap& bmp, const RoundBox& box, std::optional<Colour> brush, Colour pen,
                int pen_width) {
  if (box.Empty()) return;
  const int64_t w = std::max(pen_width, 1);
  const int64_t inside = (w - 1) / 2, outside = w / 2;
  // The outline is the grown shape less the interior of the shrunk one; the box lies
  // within the grown shape's rows.
  const RoundBox outer = box.Grown(outside);
  const RoundBox core = box.Grown(-inside);
  const auto [top, bottom] = VisibleRows(bmp, outer.y1, outer.y2);
  if (top >= bottom) return;
  TrimRowCache();
  const ShapeRows box_rows(box), outer_rows(outer), core_rows(core);
  if (brush) {
    for (int64_t y = top; y < bottom; ++y) {
      const Span s = box_rows(y);
      FillSpan(bmp, y, s.first, s.last, *brush);
    }
  }
  for (int64_t y = top; y < bottom; ++y) {
    const Span s = outer_rows(y);
    if (s.Empty()) continue;
    // A pixel of the hole has its four neighbours inside the core too.
    const Span up = core_rows(y - 1), here = core_rows(y), down = core_rows(y + 1);
    Span hole;
    if (!core.Empty() && !up.Empty() && !here.Empty() && !down.Empty()) {
      hole = {std::max({here.first + 1, up.first, down.first}),
              std::min({here.last - 1, up.last, down.last})};
    }
    if (hole.Empty() || hole.first > s.last || hole.last < s.first) {
      FillSpan(bmp, y, s.first, s.last, pen);
    } else {
      FillSpan(bmp, y, s.first, hole.first - 1, pen);
      FillSpan(bmp, y, hole.last + 1, s.last, pen);
    }
  }
}

// The clipped overlap of a width x height block between a source at (sx, sy) and a
// destination at (dx, dy).
struct Block {
  int dx, dy, sx, sy, width, height;
};
std::optional<Block> ClipBlock(int64_t dx, int64_t dy, int64_t width, int64_t height,
                               const Bitmap& dst, const Bitmap& src, int64_t sx, int64_t sy) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // Move the start so that both corners are inside their bitmaps.
  const int64_t skip_x = std::max<int64_t>({0, -dx, -sx});
  const int64_t skip_y = std::max<int64_t>({0, -dy, -sy});
  dx += skip_x, sx += skip_x, width -= skip_x;
  dy += skip_y, sy += skip_y, height -= skip_y;
  width = std::min<int64_t>({width, dst.Width() - dx, src.Width() - sx});
  height = std::min<int64_t>({height, dst.Height() - dy, src.Height() - sy});
  if (width <= 0 || height <= 0) return std::nullopt;
  return Block{static_cast<int>(dx), static_cast<int>(dy),    static_cast<int>(sx),
               static_cast<int>(sy), static_cast<int>(width), static_cast<int>(height)};
}

// Copying a bitmap onto itself reads from a snapshot, so overlapping blocks come out whole.
const Bitmap& Source(const Bitmap& src, const Bitmap& dst, Bitmap& snapshot) {
  if (&src != &dst) return src;
  snapshot = src;
  return snapshot;
}

}  // namespace

void Canvas::SetFontSize(int points) {
  font_.height = static_cast<int>((static_cast<int64_t>(points) * 96 + 36) / 72);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  ++version_;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  PaintShape(bitmap_, RoundBox(x1, y1, x2, y2, 0, 0),
             brush_clear_ ? std::nullopt : std::optional<Colour>(brush_colour_), pen_colour_,
             pen_width_);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  ++version_;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
  PaintShape(bitmap_, RoundBox(x1, y1, x2, y2, w, h),
             brush_clear_ ? std::nullopt : std::optional<Colour>(brush_colour_), pen_colour_,
             pen_width_);
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int rw, int rh) {
  ++version_;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  PaintShape(bitmap_, RoundBox(x1, y1, x2, y2, std::abs(int64_t{rw}), std::abs(int64_t{rh})),
             brush_clear_ ? std::nullopt : std::optional<Colour>(brush_colour_), pen_colour_,
             pen_width_);
}

void Canvas::LineTo(int x, int y) {
  ++version_;
  const int64_t x0 = pen_x_, y0 = pen_y_;
  pen_x_ = x, pen_y_ = y;
  const int64_t ddx = int64_t{x} - x0, ddy = int64_t{y} - y0;
  const int64_t adx = std::abs(ddx), ady = std::abs(ddy);
  const int64_t steps = std::max(adx, ady);  // the points 0 .. steps-1; the last is left out
  if (steps == 0) return;
  const bool x_major = adx >= ady;
  const int64_t major_sign = (x_major ? ddx : ddy) < 0 ? -1 : 1;
  const int64_t minor_sign = (x_major ? ddy : ddx) < 0 ? -1 : 1;
  const int64_t minor_total = x_major ? ady : adx;
  const int64_t major0 = x_major ? x0 : y0, minor0 = x_major ? y0 : x0;

  // Point i lies at major0 + i along the major axis and at the minor offset rounded to the
  // nearest pixel, an exact half staying on the start's side: the points the classic
  // step-by-step error walk from the start gives.
  // Lines of the field's size fit in 64 bits; only far-flung ones need 128.
  const bool small = steps < (int64_t{1} << 30);
  auto minor_at = [&](int64_t i) {
    if (small) return minor0 + minor_sign * ((2 * i * minor_total + steps - 1) / (2 * steps));
    const __int128 num = static_cast<__int128>(2 * i) * minor_total + steps - 1;
    return minor0 + minor_sign * static_cast<int64_t>(num / (2 * static_cast<__int128>(steps)));
  };

  // A wide pen stamps a disc of its width centred on each point.
  const int w = std::max(pen_width_, 1);
  thread_local std::vector<Span> disc;  // offsets per row, top row first
  disc.clear();
  const int64_t lo = -(w / 2);
  if (w > 1) {
    const RoundBox d(lo, lo, lo + w, lo + w, w, w);
    for (int64_t r = lo; r < lo + w; ++r) disc.push_back(d.At(r));
  }
  const int64_t reach = w;  // points farther than this outside the bitmap draw nothing

  // Only the points near the bitmap are walked: first along the major axis, then (the minor
  // coordinate being monotonic in i) by bisection on the minor axis.
  const int64_t major_size = x_major ? Width() : Height();
  const int64_t minor_size = x_major ? Height() : Width();
  int64_t first = 0, last = steps - 1;
  if (major_sign > 0) {
    first = std::max(first, -reach - major0);
    last = std::min(last, major_size + reach - major0);
  } else {
    first = std::max(first, major0 - (major_size + reach));
    last = std::min(last, major0 + reach);
  }
  if (first > last) return;
  auto minor_ok_from = [&](int64_t i) {  // true once the minor axis has reached the bitmap
    const int64_t m = minor_at(i);
    return minor_sign > 0 ? m >= -reach : m <= minor_size + reach;
  };
  auto minor_ok_until = [&](int64_t i) {  // true while the minor axis has not left it
    const int64_t m = minor_at(i);
    return minor_sign > 0 ? m <= minor_size + reach : m >= -reach;
  };
  {
    int64_t a = first, b = last + 1;  // first i in [a, b) with minor_ok_from
    while (a < b) {
      const int64_t mid = a + (b - a) / 2;
      if (minor_ok_from(mid))
        b = mid;
      else
        a = mid + 1;
    }
    first = a;
    a = first, b = last + 1;  // first i in [a, b) where minor_ok_until fails
    while (a < b) {
      const int64_t mid = a + (b - a) / 2;
      if (minor_ok_until(mid))
        a = mid + 1;
      else
        b = mid;
    }
    last = a - 1;
  }
  for (int64_t i = first; i <= last; ++i) {
    const int64_t major = major0 + major_sign * i, minor = minor_at(i);
    const int64_t px = x_major ? major : minor, py = x_major ? minor : major;
    if (w == 1) {
      if (px >= 0 && py >= 0 && px < Width() && py < Height()) {
        bitmap_.SetPixel(static_cast<int>(px), static_cast<int>(py), pen_colour_);
      }
      continue;
    }
    for (int r = 0; r < w; ++r) {
      const Span& s = disc[r];
      if (!s.Empty()) FillSpan(bitmap_, py + lo + r, px + s.first, px + s.last, pen_colour_);
    }
  }
}

void Canvas::TextOut(int x, int y, std::string_view utf8) {
  ++version_;
  const Size size = MeasureText(font_, utf8);
  if (!brush_clear_) {
    FillBox(bitmap_, x, y, int64_t{x} + size.width, int64_t{y} + size.height, brush_colour_);
  }
  DrawText(bitmap_, x, y, font_, utf8, Rect{0, 0, Width(), Height()});
}

Size Canvas::TextExtent(std::string_view utf8) const { return MeasureText(font_, utf8); }

void Canvas::FillRect(Rect r, Colour c) {
  ++version_;
  FillBox(bitmap_, r.left, r.top, r.right, r.bottom, c);
}

void Canvas::OrCopy(int dx, int dy, int width, int height, const Bitmap& src_in, int sx, int sy) {
  ++version_;
  Bitmap snapshot;
  const Bitmap& src = Source(src_in, bitmap_, snapshot);
  const auto b = ClipBlock(dx, dy, width, height, bitmap_, src, sx, sy);
  if (!b) return;
  for (int y = 0; y < b->height; ++y) {
    const Colour* s = src.Row(b->sy + y) + b->sx;
    Colour* d = bitmap_.Row(b->dy + y) + b->dx;
    for (int x = 0; x < b->width; ++x) d[x] |= s[x];
  }
}

void Canvas::Copy(int dx, int dy, int width, int height, const Bitmap& src_in, int sx, int sy) {
  ++version_;
  Bitmap snapshot;
  const Bitmap& src = Source(src_in, bitmap_, snapshot);
  const auto b = ClipBlock(dx, dy, width, height, bitmap_, src, sx, sy);
  if (!b) return;
  for (int y = 0; y < b->height; ++y) {
    const Colour* s = src.Row(b->sy + y) + b->sx;
    std::copy(s, s + b->width, bitmap_.Row(b->dy + y) + b->dx);
  }
}

void Canvas::StretchCopy(Rect dst, const Bitmap& src_in, Rect src_rect) {
  ++version_;
  const int64_t dst_w = int64_t{dst.right} - dst.left, dst_h = int64_t{dst.bottom} - dst.top;
  const int64_t src_w = int64_t{src_rect.right} - src_rect.left;
  const int64_t src_h = int64_t{src_rect.bottom} - src_rect.top;
  if (dst_w <= 0 || dst_h <= 0 || src_w <= 0 || src_h <= 0) return;
  const int64_t x_from = std::max<int64_t>(dst.left, 0);
  const int64_t x_to = std::min<int64_t>(dst.right, Width());
  const int64_t y_from = std::max<int64_t>(dst.top, 0);
  const int64_t y_to = std::min<int64_t>(dst.bottom, Height());
  if (x_from >= x_to || y_from >= y_to) return;
  Bitmap snapshot;
  const Bitmap& src = Source(src_in, bitmap_, snapshot);

  // The source column of each visible destination column, or -1 outside the source bitmap.
  auto map = [](int64_t d, int64_t d_origin, int64_t d_size, int64_t s_origin, int64_t s_size) {
    const __int128 offset = static_cast<__int128>(d - d_origin) * s_size / d_size;
    return s_origin + static_cast<int64_t>(offset);
  };
  std::vector<int> columns(static_cast<size_t>(x_to - x_from));
  for (int64_t x = x_from; x < x_to; ++x) {
    const int64_t s = map(x, dst.left, dst_w, src_rect.left, src_w);
    columns[x - x_from] = s >= 0 && s < src.Width() ? static_cast<int>(s) : -1;
  }
  for (int64_t y = y_from; y < y_to; ++y) {
    const int64_t sy = map(y, dst.top, dst_h, src_rect.top, src_h);
    Colour* d = bitmap_.Row(static_cast<int>(y)) + x_from;
    if (sy < 0 || sy >= src.Height()) {
      std::fill(d, d + columns.size(), Colour{0});
      continue;
    }
    const Colour* s = src.Row(static_cast<int>(sy));
    for (size_t i = 0; i < columns.size(); ++i) d[i] = columns[i] >= 0 ? s[columns[i]] : 0;
  }
}

void Canvas::Draw(int x, int y, const Picture& pic) {
  ++version_;
  const Bitmap& src = pic.bitmap;
  if (!pic.transparent) {
    Copy(x, y, src.Width(), src.Height(), src, 0, 0);
    return;
  }
  const Colour key = pic.TransparentColour();
  Bitmap snapshot;
  const Bitmap& from = Source(src, bitmap_, snapshot);
  const auto b = ClipBlock(x, y, from.Width(), from.Height(), bitmap_, from, 0, 0);
  if (!b) return;
  for (int row = 0; row < b->height; ++row) {
    const Colour* s = from.Row(b->sy + row) + b->sx;
    Colour* d = bitmap_.Row(b->dy + row) + b->dx;
    for (int i = 0; i < b->width; ++i) {
      if (s[i] != key) d[i] = s[i];
    }
  }
}

}  // namespace v6
