// The canvas's drawing operations: boxes, ellipses and rounded boxes with pen and brush, lines,
// text, and the copies between bitmaps. All bounds arithmetic is done in 64 bits and clipped
// to the bitmaps, so no coordinate, however far away, can overflow or touch foreign memory.
#include "platform/canvas.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/fonts.h"
#include "platform/pixel_runs.h"
#include "platform/vector_clones.h"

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
  FillRun(row + first, last + 1 - first, c);
}

// Fills [x1, x2) x [y1, y2), clipped.
void FillBox(Bitmap& bmp, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Colour c) {
  const int64_t top = std::max<int64_t>(y1, 0), bottom = std::min<int64_t>(y2, bmp.Height());
  for (int64_t y = top; y < bottom; ++y) FillSpan(bmp, y, x1, x2 - 1, c);
}

// Each of n destination pixels becomes itself OR the source pixel, eight and four at a time.
void OrRun(Colour* __restrict d, const Colour* __restrict s, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    Four to0, to1, from0, from1;
    std::memcpy(&to0, d + x, sizeof to0);
    std::memcpy(&to1, d + x + 4, sizeof to1);
    std::memcpy(&from0, s + x, sizeof from0);
    std::memcpy(&from1, s + x + 4, sizeof from1);
    to0 |= from0, to1 |= from1;
    std::memcpy(d + x, &to0, sizeof to0);
    std::memcpy(d + x + 4, &to1, sizeof to1);
  }
  for (; x + 4 <= n; x += 4) {
    Four to, from;
    std::memcpy(&to, d + x, sizeof to);
    std::memcpy(&from, s + x, sizeof from);
    to |= from;
    std::memcpy(d + x, &to, sizeof to);
  }
  for (; x < n; ++x) d[x] |= s[x];
}

// The rows of the bitmap that [y1, y2) covers.
std::pair<int64_t, int64_t> VisibleRows(const Bitmap& bmp, int64_t y1, int64_t y2) {
  return {std::max<int64_t>(y1, 0), std::min<int64_t>(y2, bmp.Height())};
}

// One row of a painted shape as three runs: the pen left of the hole (the whole row when
// there is none), the brush in the hole, the pen right of it. Columns are relative to the
// shape's origin.
struct Run {
  int32_t first = 0, count = 0;
};
struct PaintRow {
  Run pen_left, brush, pen_right;
};

// A shape with its pen: the outline is w pixels wide, centred on the shape's one-pixel edge
// with the extra pixel of an even width outside; it is the grown shape less the hole, the
// pixels whose four neighbours lie inside the shrunk shape too. The brush shows only in
// the hole, so each pixel is written once.
struct PaintedShape {
  RoundBox box, outer, core;
  bool brush_in_hole;  // the hole lies within the box (pens of width 1 and 2)

  PaintedShape(const RoundBox& shape, int pen_width)
      : box(shape),
        outer(shape.Grown(std::max(pen_width, 1) / 2)),
        core(shape.Grown(-((std::max(pen_width, 1) - 1) / 2))),
        brush_in_hole(pen_width <= 2) {}

  // Rows [from, to) into out, columns relative to ox and clipped to [lo, hi]: clipping
  // keeps what is painted inside that range.
  void Rows(int64_t from, int64_t to, int64_t ox, int64_t lo, int64_t hi, PaintRow* out) const {
    auto put = [&](int64_t first, int64_t last) {
      first = std::max(first, lo), last = std::min(last, hi);
      if (last < first) return Run{};
      return Run{static_cast<int32_t>(first - ox), static_cast<int32_t>(last - first + 1)};
    };
    Span up = core.At(from - 1), here = core.At(from);
    for (int64_t y = from; y < to; ++y) {
      const Span down = core.At(y + 1);
      PaintRow& row = out[y - from];
      row = {};
      const Span s = outer.At(y);
      Span hole;
      if (!core.Empty() && !up.Empty() && !here.Empty() && !down.Empty()) {
        hole = {std::max({here.first + 1, up.first, down.first}),
                std::min({here.last - 1, up.last, down.last})};
      }
      if (s.Empty()) {
      } else if (hole.Empty()) {
        row.pen_left = put(s.first, s.last);
      } else {
        row.pen_left = put(s.first, std::min(s.last, hole.first - 1));
        const Span in_box = brush_in_hole ? hole : box.At(y);
        row.brush = put(std::max(hole.first, in_box.first), std::min(hole.last, in_box.last));
        row.pen_right = put(std::max(s.first, hole.last + 1), s.last);
      }
      up = here, here = down;
    }
  }
};

// A kept shape as the stores that paint it whole into a bitmap of one width: each run of
// four pixels or more as four-pixel stores (the last one overlapping the one before it),
// shorter runs as two-pixel and one-pixel stores, all as offsets from the shape's outer
// top-left pixel. Pen and brush never share a pixel and a run's stores all write the same
// colour, so they may go in any order: per colour, a plain loop for each store width, whose
// lengths the recurring sizes of the field's dots and discs keep the same from shape to
// shape. All six lists lie in one array, so that a dot's stores are read from one place.
struct Stamp {
  // The lists, in this order, each ending where the next begins.
  enum List { kPenFours, kPenTwos, kPenOnes, kBrushFours, kBrushTwos, kBrushOnes, kLists };
  int64_t stride;  // the bitmap width the offsets are for
  std::vector<int32_t> at;
  std::array<uint32_t, kLists + 1> begin{};

  Stamp(const std::vector<PaintRow>& rows, int64_t bitmap_width) : stride(bitmap_width) {
    std::array<std::vector<int32_t>, kLists> lists;
    int64_t row_offset = 0;
    for (const PaintRow& r : rows) {
      Add(r.pen_left, row_offset, &lists[kPenFours]);
      Add(r.brush, row_offset, &lists[kBrushFours]);
      Add(r.pen_right, row_offset, &lists[kPenFours]);
      row_offset += stride;
    }
    for (int l = 0; l < kLists; ++l) {
      begin[l + 1] = begin[l] + static_cast<uint32_t>(lists[l].size());
      at.insert(at.end(), lists[l].begin(), lists[l].end());
    }
  }
  // Runs of two and three pixels (the small dots' rows) are one and two overlapping stores
  // of two pixels. `to` points at the colour's four-pixel list, the two others after it.
  static void Add(Run run, int64_t row_offset, std::vector<int32_t>* to) {
    const auto first = static_cast<int32_t>(row_offset + run.first);
    if (run.count <= 0) return;
    if (run.count == 1) {
      to[2].push_back(first);
    } else if (run.count < 4) {
      to[1].push_back(first);
      if (run.count == 3) to[1].push_back(first + 1);
    } else {
      for (int32_t i = 0; i + 4 < run.count; i += 4) to[0].push_back(first + i);
      to[0].push_back(first + run.count - 4);
    }
  }
  // The colour's three lists from `fours` on.
  void Paint(Colour* origin, int fours, Colour c) const {
    const Four four = {c, c, c, c};
    const uint64_t two = uint64_t{c} << 32 | c;
    const int32_t* const p = at.data();
    const int32_t *from = p + begin[fours], *to = p + begin[fours + 1];
    if ((to - from) % 2 != 0) std::memcpy(origin + *from++, &four, sizeof four);
    for (; from != to; from += 2) {  // in pairs: half the loop's own steps
      std::memcpy(origin + from[0], &four, sizeof four);
      std::memcpy(origin + from[1], &four, sizeof four);
    }
    for (to = p + begin[fours + 2]; from != to; ++from)
      std::memcpy(origin + *from, &two, sizeof two);
    for (to = p + begin[fours + 3]; from != to; ++from) origin[*from] = c;
  }
};

// The painted rows of rounded shapes by their size, corners and pen width, relative to
// their top-left corner: the same sizes come back frame after frame (bursts, sparkles,
// discs), so each is worked out once and kept in a direct-mapped table, with its stamp for
// the bitmap width it was last drawn whole into. The canvas is drawn on one thread at a
// time.
class RowCache {
 public:
  using Rows = std::vector<PaintRow>;
  struct Slot {
    uint64_t key = ~uint64_t{0};
    Rows rows;
    std::optional<Stamp> stamp;

    // The stores of the whole shape in a bitmap of this width, or nothing for a shape too
    // wide to be worth them.
    __attribute__((always_inline)) const Stamp* StampFor(int64_t stride, int64_t shape_width) {
      if (shape_width > kStampLimit || static_cast<int64_t>(rows.size()) > kStampLimit ||
          stride > kStrideLimit) {
        return nullptr;
      }
      if (!stamp || stamp->stride != stride) NewStamp(stride);
      return &*stamp;
    }
    __attribute__((noinline)) void NewStamp(int64_t stride) { stamp.emplace(rows, stride); }
  };
  // The slot of a shape, its rows from its outer top row, or nothing for a shape too large
  // to keep.
  __attribute__((always_inline)) Slot* Find(const RoundBox& b, int pen_width) {
    const int64_t w = b.x2 - b.x1, h = b.y2 - b.y1;
    if (w <= 0 || h <= 0 || w > kLimit || h > kLimit || pen_width > kPenLimit) return nullptr;
    const uint64_t key = static_cast<uint64_t>(w) | static_cast<uint64_t>(h) << 11 |
                         static_cast<uint64_t>(b.rw) << 22 | static_cast<uint64_t>(b.rh) << 33 |
                         static_cast<uint64_t>(std::max(pen_width, 1)) << 44;
    Slot& slot = slots_[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (slot.key == key) return &slot;
    Fill(slot, key, w, h, b.rw, b.rh, pen_width);
    return &slot;
  }

 private:
  // Works the shape's rows out into its slot, at its own origin, where the rows' columns are
  // relative.
  __attribute__((noinline)) static void Fill(Slot& slot, uint64_t key, int64_t w, int64_t h,
                                             int64_t rw, int64_t rh, int pen_width) {
    const PaintedShape shape(RoundBox(0, 0, w, h, rw, rh), pen_width);
    const int64_t rows = shape.outer.y2 - shape.outer.y1;
    slot.rows.resize(static_cast<size_t>(rows));
    shape.Rows(shape.outer.y1, shape.outer.y2, shape.outer.x1, INT64_MIN, INT64_MAX,
               slot.rows.data());
    slot.key = key;
    slot.stamp.reset();
  }

  static constexpr int64_t kLimit = 1024;  // rows and columns; larger shapes are rare
  static constexpr int kPenLimit = 255;
  static constexpr int64_t kStampLimit = 64;                 // rows and columns kept as stores
  static constexpr int64_t kStrideLimit = int64_t{1} << 24;  // keeps offsets in 32 bits
  static constexpr int kSlotBits = 9;
  std::vector<Slot> slots_ = std::vector<Slot>(size_t{1} << kSlotBits);
};

RowCache& Cache() {
  thread_local RowCache cache;
  return cache;
}

// The common thin plain box: outlined rows at top and bottom, the sides and the brush
// between them, clipped once for all rows. A box whose brush is its pen's colour, or too
// narrow for a hole, is one run on every row.
void PaintThinBox(Bitmap& bmp, const RoundBox& box, std::optional<Colour> brush, Colour pen) {
  const auto [top, bottom] = VisibleRows(bmp, box.y1, box.y2);
  const int64_t width = bmp.Width();
  const int64_t left = std::max<int64_t>(box.x1, 0), right = std::min(box.x2 - 1, width - 1);
  if (left > right || top >= bottom) return;
  Colour* row = bmp.Row(static_cast<int>(top));
  const int64_t solid_run = right + 1 - left;
  if (box.x2 - box.x1 <= 2 || (brush && *brush == pen)) {
    if (solid_run == width) {  // whole rows, as the field's clearing: one block
      const int64_t n = (bottom - top) * width;
      if (pen == 0)
        return static_cast<void>(std::memset(row, 0, static_cast<size_t>(n) * sizeof pen));
      return FillRun(row, n, pen);
    }
    for (int64_t y = top; y < bottom; ++y, row += width) FillRun(row + left, solid_run, pen);
    return;
  }
  const bool left_side = box.x1 >= 0, right_side = box.x2 - 1 < width;
  const int64_t in_first = std::max<int64_t>(box.x1 + 1, 0);
  const int64_t in_run = std::min(box.x2 - 2, width - 1) + 1 - in_first;
  for (int64_t y = top; y < bottom; ++y, row += width) {
    if (y == box.y1 || y == box.y2 - 1) {
      FillRun(row + left, solid_run, pen);
      continue;
    }
    if (left_side) row[box.x1] = pen;
    if (brush) FillRun(row + in_first, in_run, *brush);
    if (right_side) row[box.x2 - 1] = pen;
  }
}

// A shape row by row: its kept rows (`kept`, when it has them) clipped where it is cut, or
// rows worked out for its visible part alone.
__attribute__((noinline)) void PaintShapeRows(Bitmap& bmp, const RoundBox& box,
                                              std::optional<Colour> brush, Colour pen,
                                              int pen_width, const RowCache::Slot* kept) {
  const int64_t outside = std::max(pen_width, 1) / 2;
  const int64_t outer_left = box.x1 - outside, outer_top = box.y1 - outside;
  const auto [top, bottom] = VisibleRows(bmp, outer_top, box.y2 + outside);
  if (top >= bottom) return;
  // Kept rows start at the shape's outer top row; others are worked out for the visible
  // rows only, with absolute columns clamped to the bitmap's width.
  thread_local std::vector<PaintRow> scratch;
  const PaintRow* rows = nullptr;
  int64_t ox = 0, first_row = top;
  const int64_t width = bmp.Width();
  const int64_t outer_right = box.x2 + outside;  // exclusive
  if (kept) {
    rows = kept->rows.data(), ox = outer_left, first_row = outer_top;
  } else {
    scratch.resize(static_cast<size_t>(bottom - top));
    PaintedShape(box, pen_width).Rows(top, bottom, 0, 0, bmp.Width() - 1, scratch.data());
    rows = scratch.data();
  }
  // Rows worked out here are clipped already; kept ones only when the shape is cut.
  const bool clip = kept && (outer_left < 0 || outer_right > width);
  if (!clip) {  // straight through the rows
    Colour* row = bmp.Row(static_cast<int>(top)) + ox;
    for (const PaintRow* r = rows + (top - first_row); r != rows + (bottom - first_row); ++r) {
      FillRun(row + r->pen_left.first, r->pen_left.count, pen);
      if (brush) FillRun(row + r->brush.first, r->brush.count, *brush);
      FillRun(row + r->pen_right.first, r->pen_right.count, pen);
      row += width;
    }
    return;
  }
  for (int64_t y = top; y < bottom; ++y) {
    const PaintRow& r = rows[y - first_row];
    Colour* row = bmp.Row(static_cast<int>(y));
    auto fill = [&](Run run, Colour c) {
      const int64_t first = ox + run.first;
      const int64_t from = std::max<int64_t>(first, 0);
      const int64_t end = std::min(first + run.count, width);
      if (from < end) FillRun(row + from, end - from, c);
    };
    fill(r.pen_left, pen);
    if (brush) fill(r.brush, *brush);
    fill(r.pen_right, pen);
  }
}

// Fills a shape with the brush (unless clear) and outlines it with a pen of width w. The
// common case, a kept shape wholly inside the bitmap, is its stamp's stores straight; it is
// built into each drawing call, where the shape's bounds are still in registers.
__attribute__((always_inline)) inline void PaintShape(Bitmap& bmp, const RoundBox& box,
                                                      std::optional<Colour> brush, Colour pen,
                                                      int pen_width) {
  if (box.Empty()) return;
  if (pen_width <= 1 && (box.rw == 0 || box.rh == 0)) return PaintThinBox(bmp, box, brush, pen);
  const int64_t outside = std::max(pen_width, 1) / 2;
  const int64_t outer_left = box.x1 - outside, outer_top = box.y1 - outside;
  const int64_t outer_right = box.x2 + outside, outer_bottom = box.y2 + outside;  // exclusive
  RowCache::Slot* kept = Cache().Find(box, pen_width);
  const int64_t width = bmp.Width();
  if (kept && outer_left >= 0 && outer_right <= width && outer_top >= 0 &&
      outer_bottom <= bmp.Height()) {
    if (const Stamp* stamp = kept->StampFor(width, outer_right - outer_left)) {
      Colour* origin = bmp.Row(static_cast<int>(outer_top)) + outer_left;
      stamp->Paint(origin, Stamp::kPenFours, pen);
      if (brush) stamp->Paint(origin, Stamp::kBrushFours, *brush);
      return;
    }
  }
  PaintShapeRows(bmp, box, brush, pen, pen_width, kept);
}

// The quotient and remainder of non-negative values, in 32 bits when they fit: the lines of
// the field's size need no wider division, and the narrower one is several times faster.
struct QuotRem {
  int64_t q, r;
};
inline QuotRem DivideNonNegative(int64_t num, int64_t den) {
  if (static_cast<uint64_t>(num) <= UINT32_MAX && static_cast<uint64_t>(den) <= UINT32_MAX) {
    const auto n = static_cast<uint32_t>(num), d = static_cast<uint32_t>(den);
    return {n / d, n % d};
  }
  return {num / den, num % den};
}

// A wide line's stroke rows from its thin runs: stroke row j reaches from the leftmost to
// the rightmost of the disc rows r laid on thin row j - r (`first` and `last` point at thin
// row 0, with w - 1 empty rows before it and enough after). The stroke rows go eight at a
// time, one vector each, over all the disc rows, the arrays reaching to the last block's
// end; run-time dispatch picks the widest vector instructions the processor has.
constexpr size_t kStrokeBlock = 8;
using EightInts = int32_t __attribute__((vector_size(32)));
V6_VECTOR_CLONES("avx2", "sse4.1", "default")
void StrokeRuns(const int32_t* first, const int32_t* last, const Span* disc, size_t w,
                size_t blocks, int32_t* out_first, int32_t* out_last) {
  for (size_t b = 0; b < blocks * kStrokeBlock; b += kStrokeBlock) {
    EightInts lo, hi;
    std::memcpy(&lo, first + b, sizeof lo);
    std::memcpy(&hi, last + b, sizeof hi);
    lo += static_cast<int32_t>(disc[0].first);
    hi += static_cast<int32_t>(disc[0].last);
    for (size_t r = 1; r < w; ++r) {
      EightInts l, h;
      std::memcpy(&l, first + b - r, sizeof l);
      std::memcpy(&h, last + b - r, sizeof h);
      l += static_cast<int32_t>(disc[r].first);
      h += static_cast<int32_t>(disc[r].last);
      lo = l < lo ? l : lo;
      hi = h > hi ? h : hi;
    }
    std::memcpy(out_first + b, &lo, sizeof lo);
    std::memcpy(out_last + b, &hi, sizeof hi);
  }
}

// The disc a pen of width w stamps, as offsets per row from the point, top row first;
// the few widths in use are worked out once each.
const std::vector<Span>& PenDisc(int w) {
  thread_local std::vector<std::vector<Span>> discs;
  thread_local std::vector<Span> odd_size;
  auto make = [w](std::vector<Span>& disc) -> const std::vector<Span>& {
    const int64_t lo = -(w / 2);
    const RoundBox d(lo, lo, lo + w, lo + w, w, w);
    disc.clear();
    for (int64_t r = lo; r < lo + w; ++r) disc.push_back(d.At(r));
    return disc;
  };
  if (w > 64) return make(odd_size);
  if (discs.size() <= static_cast<size_t>(w)) discs.resize(static_cast<size_t>(w) + 1);
  std::vector<Span>& disc = discs[static_cast<size_t>(w)];
  return disc.empty() ? make(disc) : disc;
}

// Two source pixels to three over n destination pixels (n a multiple of three): eight
// source pixels make twelve, three four-pixel stores from two loads.
void EnlargeRow(const Colour* __restrict s, Colour* __restrict d, size_t n) {
  size_t k = 0;
  for (; k + 12 <= n; k += 12, s += 8) {
    // The rows hold pixels, not four-pixel groups: loads and stores through memcpy, which
    // the compiler makes single unaligned moves.
    Four a, b;
    std::memcpy(&a, s, sizeof a);
    std::memcpy(&b, s + 4, sizeof b);
    const Four out[3] = {__builtin_shufflevector(a, a, 0, 0, 1, 2),
                         __builtin_shufflevector(a, b, 2, 3, 4, 4),
                         __builtin_shufflevector(b, b, 1, 2, 2, 3)};
    std::memcpy(d + k, out, sizeof out);
  }
  for (; k < n; k += 3, s += 2) {
    d[k] = d[k + 1] = s[0];
    d[k + 2] = s[1];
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

// The lowest run of neighbouring inked bands of a row's mask, bands first..end - 1, taken
// out of the mask: a busy row is one run, cleared or merged in one pass.
struct InkRun {
  int first, end;
};
inline InkRun TakeInkRun(uint64_t& mask) {
  const int first = __builtin_ctzll(mask);
  const uint64_t above = ~(mask >> first);  // zero only when every band from first is inked
  const int count = above == 0 ? 64 - first : __builtin_ctzll(above);
  mask = count + first >= 64 ? 0 : mask & (~uint64_t{0} << (first + count));
  return {first, first + count};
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
  if (blind_) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  InkShape(x1, y1, x2, y2);
  PaintShape(bitmap_, RoundBox(x1, y1, x2, y2, 0, 0),
             brush_clear_ ? std::nullopt : std::optional<Colour>(brush_colour_), pen_colour_,
             pen_width_);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  ++version_;
  if (blind_) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  InkShape(x1, y1, x2, y2);
  const int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
  PaintShape(bitmap_, RoundBox(x1, y1, x2, y2, w, h),
             brush_clear_ ? std::nullopt : std::optional<Colour>(brush_colour_), pen_colour_,
             pen_width_);
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int rw, int rh) {
  ++version_;
  if (blind_) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  InkShape(x1, y1, x2, y2);
  PaintShape(bitmap_, RoundBox(x1, y1, x2, y2, std::abs(int64_t{rw}), std::abs(int64_t{rh})),
             brush_clear_ ? std::nullopt : std::optional<Colour>(brush_colour_), pen_colour_,
             pen_width_);
}

void Canvas::DrawLineTo(int x, int y) {
  ++version_;
  const int64_t x0 = pen_x_, y0 = pen_y_;
  if (ink_tracked_) {
    // The pen's disc around every point from the start to the end: w / 2 pixels before a
    // point and w - 1 - w / 2 after it on each axis.
    const int64_t pen = std::max(pen_width_, 1), before = pen / 2, after = pen - 1 - before;
    Ink(std::min<int64_t>(x0, x) - before, std::min<int64_t>(y0, y) - before,
        std::max<int64_t>(x0, x) + after + 1, std::max<int64_t>(y0, y) + after + 1);
  }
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
  // Point i's minor offset (in whole pixels) and what is left over, in units of 1 / (2 steps).
  auto minor_step = [&](int64_t i) {
    if (small) return DivideNonNegative(2 * i * minor_total + steps - 1, 2 * steps);
    const __int128 num = static_cast<__int128>(2 * i) * minor_total + steps - 1;
    const auto q = static_cast<int64_t>(num / (2 * static_cast<__int128>(steps)));
    return QuotRem{q, static_cast<int64_t>(num - static_cast<__int128>(q) * 2 * steps)};
  };
  auto minor_at = [&](int64_t i) { return minor0 + minor_sign * minor_step(i).q; };

  // A wide pen stamps a disc of its width centred on each point.
  const int w = std::max(pen_width_, 1);
  const int64_t lo = -(w / 2);
  const std::vector<Span>& disc = PenDisc(w);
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
  const int64_t minor_end = x_major ? y : x;
  const bool minor_inside =
      std::min(minor0, minor_end) >= -reach && std::max(minor0, minor_end) <= minor_size + reach;
  if (!minor_inside) {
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
  if (first > last) return;  // the line passes the bitmap by
  // Walks the points first..last in order, the minor offset carried from point to point
  // instead of divided out for each.
  auto for_each_point = [&](auto&& visit) {
    auto [q, rem] = minor_step(first);
    for (int64_t i = first; i <= last; ++i) {
      const int64_t major = major0 + major_sign * i, minor = minor0 + minor_sign * q;
      if (x_major) {
        visit(major, minor);
      } else {
        visit(minor, major);
      }
      rem += 2 * minor_total;
      if (rem >= 2 * steps) rem -= 2 * steps, ++q;
    }
  };
  if (w == 1) {
    for_each_point([&](int64_t px, int64_t py) {
      if (px >= 0 && py >= 0 && px < Width() && py < Height()) {
        bitmap_.SetPixel(static_cast<int>(px), static_cast<int>(py), pen_colour_);
      }
    });
    return;
  }
  // Neighbouring points are at most a pixel apart on each axis and every row of a disc
  // holds its centre, so on each row the stamped discs overlap into one run. The thin
  // line's run on each of its rows is found first; a stroke row's run then reaches from
  // the leftmost to the rightmost disc row laid on it (StrokeRuns). The walked points lie
  // within reach of the bitmap, so every column fits in 32 bits.
  const int64_t y_first = x_major ? minor_at(first) : major0 + major_sign * first;
  const int64_t y_last = x_major ? minor_at(last) : major0 + major_sign * last;
  const int64_t line_top = std::min(y_first, y_last);
  const size_t line_rows = static_cast<size_t>(std::max(y_first, y_last) - line_top + 1);
  const size_t pad = static_cast<size_t>(w) - 1;  // empty rows on both sides of the thin runs
  const size_t stroke_rows = line_rows + pad;
  constexpr int32_t kNone = INT32_MAX / 2;  // an empty run, kept far from overflowing
  const size_t blocks = (stroke_rows + kStrokeBlock - 1) / kStrokeBlock;
  // One scratch area for the thin runs' first and last columns (with their empty rows) and
  // the stroke rows' runs.
  const size_t thin_size = blocks * kStrokeBlock + pad, run_size = blocks * kStrokeBlock;
  thread_local std::vector<int32_t> scratch;
  if (scratch.size() < 2 * (thin_size + run_size)) scratch.resize(2 * (thin_size + run_size));
  int32_t* const thin_first = scratch.data();
  int32_t* const thin_last = thin_first + thin_size;
  int32_t* const out_first = thin_last + thin_size;
  int32_t* const out_last = out_first + run_size;
  int32_t* const line_first = thin_first + pad;
  int32_t* const line_last = thin_last + pad;
  // The rows around the line stay empty; a shallow line's rows gather their points' columns
  // by min and max, so they start empty too, while a steep line sets each of its rows once.
  auto empty = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) thin_first[i] = kNone, thin_last[i] = -kNone;
  };
  empty(0, x_major ? pad + line_rows : pad);
  empty(pad + line_rows, thin_size);
  if (x_major) {
    for_each_point([&](int64_t px, int64_t py) {
      const size_t t = static_cast<size_t>(py - line_top);
      line_first[t] = std::min(line_first[t], static_cast<int32_t>(px));
      line_last[t] = std::max(line_last[t], static_cast<int32_t>(px));
    });
  } else {  // a steep line has one point on each of its rows
    for_each_point([&](int64_t px, int64_t py) {
      const size_t t = static_cast<size_t>(py - line_top);
      line_first[t] = line_last[t] = static_cast<int32_t>(px);
    });
  }
  // Stroke row j holds disc row r of the point on thin row j - r.
  StrokeRuns(line_first, line_last, disc.data(), static_cast<size_t>(w), blocks, out_first,
             out_last);
  const int64_t stroke_top = line_top + lo;
  const auto [top, bottom] =
      VisibleRows(bitmap_, stroke_top, stroke_top + static_cast<int64_t>(stroke_rows));
  const int32_t right_edge = Width() - 1;
  const int64_t width = Width();
  const Colour colour = pen_colour_;
  Colour* row = bitmap_.Row(static_cast<int>(top));
  for (int64_t y = top; y < bottom; ++y, row += width) {
    const size_t j = static_cast<size_t>(y - stroke_top);
    const int32_t from = std::max(out_first[j], 0), to = std::min(out_last[j], right_edge);
    if (from <= to) FillRun(row + from, to - from + 1, colour);
  }
}

void Canvas::TextOut(int x, int y, std::string_view utf8) {
  ++version_;
  if (blind_) return;
  if (ink_tracked_) {
    // Glyphs may reach past their cell (italics, accents): a character height around it.
    const Size size = MeasureText(font_, utf8);
    const int64_t m = int64_t{std::max(font_.height, 0)} + 2;
    Ink(int64_t{x} - m, int64_t{y} - m, int64_t{x} + size.width + m, int64_t{y} + size.height + m);
  }
  if (!brush_clear_) {
    const Size size = MeasureText(font_, utf8);
    FillBox(bitmap_, x, y, int64_t{x} + size.width, int64_t{y} + size.height, brush_colour_);
  }
  DrawText(bitmap_, x, y, font_, utf8, Rect{0, 0, Width(), Height()});
}

Size Canvas::TextExtent(std::string_view utf8) const { return MeasureText(font_, utf8); }

void Canvas::FillRect(Rect r, Colour c) {
  ++version_;
  if (blind_) return;
  Ink(r.left, r.top, r.right, r.bottom);
  FillBox(bitmap_, r.left, r.top, r.right, r.bottom, c);
}

void Canvas::OrCopy(int dx, int dy, int width, int height, const Bitmap& src_in, int sx, int sy) {
  ++version_;
  if (blind_) return;
  Bitmap snapshot;
  const Bitmap& src = Source(src_in, bitmap_, snapshot);
  const auto b = ClipBlock(dx, dy, width, height, bitmap_, src, sx, sy);
  if (!b) return;
  Ink(b->dx, b->dy, int64_t{b->dx} + b->width, int64_t{b->dy} + b->height);
  for (int y = 0; y < b->height; ++y) {
    OrRun(bitmap_.Row(b->dy + y) + b->dx, src.Row(b->sy + y) + b->sx, b->width);
  }
}

void Canvas::OrCopy(int dx, int dy, const Canvas& src) {
  if (blind_) return;
  if (!src.ink_tracked_ || &src == this) {
    OrCopy(dx, dy, src.Width(), src.Height(), src.bitmap_, 0, 0);
    return;
  }
  ++version_;
  const auto b = ClipBlock(dx, dy, src.Width(), src.Height(), bitmap_, src.bitmap_, 0, 0);
  if (!b) return;
  const int shift = src.ink_shift_;
  const int from = b->sx, to = b->sx + b->width;  // the source columns that land inside
  for (int y = 0; y < b->height; ++y) {
    const int sy = b->sy + y;
    for (uint64_t mask = src.ink_[static_cast<size_t>(sy)]; mask != 0;) {
      const InkRun run = TakeInkRun(mask);
      const int first = std::max(from, run.first << shift);
      const int last = std::min(to, run.end << shift);
      if (first >= last) continue;
      const int x = b->dx + (first - b->sx);
      OrRun(bitmap_.Row(b->dy + y) + x, src.bitmap_.Row(sy) + first, last - first);
      Ink(x, b->dy + y, int64_t{x} + (last - first), int64_t{b->dy} + y + 1);
    }
  }
}

void Canvas::TrackInk() {
  ink_tracked_ = true;
  // Bands of 32 columns, wider when the row would need more than 64 of them.
  ink_shift_ = 5;
  while ((int64_t{Width()} + (int64_t{1} << ink_shift_) - 1) >> ink_shift_ > 64) ++ink_shift_;
  InkAll();
}

bool Canvas::MayHoldInk(int x, int y) const {
  if (!ink_tracked_) return true;
  if (y < 0 || y >= Height() || x < 0 || x >= Width()) return false;
  return (ink_[static_cast<size_t>(y)] >> (x >> ink_shift_)) & 1;
}

void Canvas::ClearToBlack() {
  ++version_;
  if (blind_) return;
  if (!ink_tracked_) {
    bitmap_.Fill(0);
    return;
  }
  const int w = Width();
  for (int y = 0; y < Height(); ++y) {
    uint64_t& mask = ink_[static_cast<size_t>(y)];
    while (mask != 0) {
      const InkRun run = TakeInkRun(mask);
      const int first = run.first << ink_shift_;
      const int last = std::min(w, run.end << ink_shift_);
      std::fill(bitmap_.Row(y) + first, bitmap_.Row(y) + last, Colour{0});
    }
  }
}

void Canvas::Ink(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (!ink_tracked_) return;
  x1 = std::max<int64_t>(x1, 0), y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, Width()), y2 = std::min<int64_t>(y2, Height());
  if (x1 >= x2 || y1 >= y2) return;
  const int64_t first = x1 >> ink_shift_, last = (x2 - 1) >> ink_shift_;
  const uint64_t high = last >= 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
  const uint64_t bits = high & ~((uint64_t{1} << first) - 1);
  for (int64_t y = y1; y < y2; ++y) ink_[static_cast<size_t>(y)] |= bits;
}

void Canvas::InkAll() {
  const int64_t bands = (int64_t{Width()} + (int64_t{1} << ink_shift_) - 1) >> ink_shift_;
  const uint64_t all = bands >= 64 ? ~uint64_t{0} : (uint64_t{1} << bands) - 1;
  ink_.assign(static_cast<size_t>(Height()), all);
}

void Canvas::InkShape(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // The outline is centred on the bounds' one-pixel edge, the extra pixel of an even width
  // outside: it reaches half a pen beyond them, and nothing is painted farther out.
  const int64_t m = std::max(pen_width_, 1) / 2;
  Ink(x1 - m, y1 - m, x2 + m, y2 + m);
}

void Canvas::Copy(int dx, int dy, int width, int height, const Bitmap& src_in, int sx, int sy) {
  ++version_;
  if (blind_) return;
  Bitmap snapshot;
  const Bitmap& src = Source(src_in, bitmap_, snapshot);
  const auto b = ClipBlock(dx, dy, width, height, bitmap_, src, sx, sy);
  if (!b) return;
  Ink(b->dx, b->dy, int64_t{b->dx} + b->width, int64_t{b->dy} + b->height);
  for (int y = 0; y < b->height; ++y) {
    const Colour* s = src.Row(b->sy + y) + b->sx;
    std::copy(s, s + b->width, bitmap_.Row(b->dy + y) + b->dx);
  }
}

void Canvas::StretchCopy(Rect dst, const Bitmap& src_in, Rect src_rect) {
  ++version_;
  if (blind_) return;
  const int64_t dst_w = int64_t{dst.right} - dst.left, dst_h = int64_t{dst.bottom} - dst.top;
  const int64_t src_w = int64_t{src_rect.right} - src_rect.left;
  const int64_t src_h = int64_t{src_rect.bottom} - src_rect.top;
  if (dst_w <= 0 || dst_h <= 0 || src_w <= 0 || src_h <= 0) return;
  const int64_t x_from = std::max<int64_t>(dst.left, 0);
  const int64_t x_to = std::min<int64_t>(dst.right, Width());
  const int64_t y_from = std::max<int64_t>(dst.top, 0);
  const int64_t y_to = std::min<int64_t>(dst.bottom, Height());
  if (x_from >= x_to || y_from >= y_to) return;
  Ink(x_from, y_from, x_to, y_to);
  Bitmap snapshot;
  const Bitmap& src = Source(src_in, bitmap_, snapshot);

  // The source column of each visible destination column, or -1 outside the source bitmap.
  // The offsets are never negative; those of a picture's size multiply within 64 bits.
  auto map = [](int64_t d, int64_t d_origin, int64_t d_size, int64_t s_origin, int64_t s_size) {
    const int64_t from = d - d_origin;
    if (from < INT32_MAX && s_size < INT32_MAX) return s_origin + from * s_size / d_size;
    const __int128 offset = static_cast<__int128>(from) * s_size / d_size;
    return s_origin + static_cast<int64_t>(offset);
  };
  std::vector<int> columns(static_cast<size_t>(x_to - x_from));
  bool all_inside = true;
  for (int64_t x = x_from; x < x_to; ++x) {
    const int64_t s = map(x, dst.left, dst_w, src_rect.left, src_w);
    const bool inside = s >= 0 && s < src.Width();
    columns[x - x_from] = inside ? static_cast<int>(s) : -1;
    all_inside = all_inside && inside;
  }
  // The field's enlargement, two source pixels to three, takes them in threes.
  const bool two_to_three =
      all_inside && src_w * 3 == dst_w * 2 && x_from == dst.left && (x_to - x_from) % 3 == 0;
  const size_t n = columns.size();
  int64_t previous_sy = -1;
  for (int64_t y = y_from; y < y_to; ++y) {
    const int64_t sy = map(y, dst.top, dst_h, src_rect.top, src_h);
    Colour* d = bitmap_.Row(static_cast<int>(y)) + x_from;
    if (sy < 0 || sy >= src.Height()) {
      FillRun(d, static_cast<int64_t>(n), 0);
      previous_sy = -1;
      continue;
    }
    if (sy == previous_sy) {  // an enlarged row repeats the one above it
      std::copy(d - bitmap_.Width(), d - bitmap_.Width() + n, d);
      continue;
    }
    previous_sy = sy;
    const Colour* s = src.Row(static_cast<int>(sy));
    if (two_to_three) {
      EnlargeRow(s + columns[0], d, n);
    } else if (all_inside) {
      for (size_t i = 0; i < n; ++i) d[i] = s[columns[i]];
    } else {
      for (size_t i = 0; i < n; ++i) d[i] = columns[i] >= 0 ? s[columns[i]] : 0;
    }
  }
}

void Canvas::Draw(int x, int y, const Picture& pic) {
  ++version_;
  if (blind_) return;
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
  Ink(b->dx, b->dy, int64_t{b->dx} + b->width, int64_t{b->dy} + b->height);
  for (int row = 0; row < b->height; ++row) {
    const Colour* s = from.Row(b->sy + row) + b->sx;
    Colour* d = bitmap_.Row(b->dy + row) + b->dx;
    for (int i = 0; i < b->width; ++i) {
      if (s[i] != key) d[i] = s[i];
    }
  }
}

}  // namespace v6
