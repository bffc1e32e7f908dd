#include "platform/frame_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/vector_clones.h"

namespace v6 {
namespace {

// Eight pixels at a time in vectors of the compiler's own (two SSE registers, or one AVX2
// register where the processor has it, chosen when the program starts), the rest one by
// one: the plain loops are not vectorised at the optimisation the game is built with.
using Eight = uint32_t __attribute__((vector_size(32)));
using Four = uint32_t __attribute__((vector_size(16)));

// One pixel, or eight, put in the window's order with the top byte set (in place: a vector
// passed by value would depend on the instructions the caller was built for).
template <typename Pixels>
inline void ToWindowOrder(Pixels& c, PixelOrder order) {
  c |= 0xFF000000u;
  if (order == PixelOrder::Xrgb) c = (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

V6_VECTOR_CLONES("avx2", "default")
void Convert(const Colour* __restrict src, uint32_t* __restrict dst, int n, PixelOrder order) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    Eight c;
    std::memcpy(&c, src + x, sizeof c);
    ToWindowOrder(c, order);
    std::memcpy(dst + x, &c, sizeof c);
  }
  for (; x < n; ++x) {
    uint32_t c = src[x];
    ToWindowOrder(c, order);
    dst[x] = c;
  }
}

// Each pixel twice, four at a time.
V6_VECTOR_CLONES("avx2", "default")
void Double(const uint32_t* __restrict src, uint32_t* __restrict dst, int n) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    Four c;
    std::memcpy(&c, src + x, sizeof c);
    const Eight d = __builtin_shufflevector(c, c, 0, 0, 1, 1, 2, 2, 3, 3);
    std::memcpy(dst + 2 * x, &d, sizeof d);
  }
  for (; x < n; ++x) dst[2 * x] = dst[2 * x + 1] = src[x];
}

}  // namespace

void CopyEnlarged(const Bitmap& picture, Rect r, PixelOrder order, int k, uint8_t* pixels,
                  int pitch, int x0, int y0) {
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int right = std::min(r.right, picture.Width());
  const int bottom = std::min(r.bottom, picture.Height());
  if (left >= right || top >= bottom || k < 1) return;
  x0 += (left - r.left) * k;
  y0 += (top - r.top) * k;
  const int n = right - left;
  // Converted once into a row of its own when enlarged, then widened into the first of
  // its k rows, which the other k - 1 copy.
  thread_local std::vector<uint32_t> converted;
  if (k > 1) converted.resize(static_cast<size_t>(n));
  for (int y = top; y < bottom; ++y) {
    uint8_t* first = pixels + static_cast<ptrdiff_t>(y0 + (y - top) * k) * pitch;
    auto* dst = reinterpret_cast<uint32_t*>(first) + x0;
    if (k == 1) {
      Convert(picture.Row(y) + left, dst, n, order);
      continue;
    }
    Convert(picture.Row(y) + left, converted.data(), n, order);
    if (k == 2) {
      Double(converted.data(), dst, n);
    } else {
      for (int x = 0; x < n; ++x) std::fill_n(dst + static_cast<ptrdiff_t>(k) * x, k, converted[x]);
    }
    for (int i = 1; i < k; ++i) {
      std::memcpy(first + static_cast<ptrdiff_t>(i) * pitch + x0 * 4, dst,
                  static_cast<size_t>(n) * k * 4);
    }
  }
}

namespace {

// A row widened half again: window pixels [left, left + n) of pixels spread two to three,
// `src` holding pixel left * 2 / 3 and those after it, put in the window's order on the way
// unless `keep` (for a row still to be zoomed). Away from the ends, four threes at a time
// from eight source pixels.
V6_VECTOR_CLONES("avx2", "default")
void HalfAgain(const Colour* __restrict src, uint32_t* __restrict dst, int left, int n,
               PixelOrder order, bool keep) {
  const int first = left * 2 / 3;
  int x = left;
  const int end = left + n;
  auto one = [&](int at) {
    uint32_t c = src[at * 2 / 3 - first];
    if (!keep) ToWindowOrder(c, order);
    *dst++ = c;
  };
  for (; x < end && x % 3 != 0; ++x) one(x);
  for (; x + 12 <= end; x += 12) {
    Eight c;
    std::memcpy(&c, src + (x * 2 / 3 - first), sizeof c);
    if (!keep) ToWindowOrder(c, order);
    const Eight a = __builtin_shufflevector(c, c, 0, 0, 1, 2, 2, 3, 4, 4);
    const Four b = __builtin_shufflevector(c, c, 5, 6, 6, 7);
    std::memcpy(dst, &a, sizeof a);
    std::memcpy(dst + 8, &b, sizeof b);
    dst += 12;
  }
  for (; x < end; ++x) one(x);
}

}  // namespace

void CopyHalfAgain(const Bitmap& picture, Rect r, PixelOrder order, int k, uint8_t* pixels,
                   int pitch, int x0, int y0) {
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int right = std::min(r.right, picture.Width() * 3 / 2);
  const int bottom = std::min(r.bottom, picture.Height() * 3 / 2);
  if (left >= right || top >= bottom || k < 1) return;
  x0 += (left - r.left) * k;
  y0 += (top - r.top) * k;
  const int n = right - left;
  const int from = left * 2 / 3;
  // Each source row is converted and widened half again (and k times) once, into the first
  // window row that shows it, which every other such row copies.
  thread_local std::vector<uint32_t> wide;
  if (k > 1) wide.resize(static_cast<size_t>(n));
  const size_t bytes = static_cast<size_t>(n) * k * 4;
  const uint8_t* shown_row = nullptr;  // the window row showing source row `shown_y`
  int shown_y = -1;
  for (int y = top; y < bottom; ++y) {
    const int sy = y * 2 / 3;
    uint8_t* first = pixels + static_cast<ptrdiff_t>(y0 + (y - top) * k) * pitch + x0 * 4;
    if (sy != shown_y) {
      const Colour* src = picture.Row(sy) + from;
      auto* dst = reinterpret_cast<uint32_t*>(first);
      if (k == 1) {
        HalfAgain(src, dst, left, n, order, false);
      } else {
        HalfAgain(src, wide.data(), left, n, order, false);
        if (k == 2) {
          Double(wide.data(), dst, n);
        } else {
          for (int x = 0; x < n; ++x) std::fill_n(dst + static_cast<ptrdiff_t>(k) * x, k, wide[x]);
        }
      }
      shown_row = first;
      shown_y = sy;
    } else {
      std::memcpy(first, shown_row, bytes);
    }
    for (int i = 1; i < k; ++i)
      std::memcpy(first + static_cast<ptrdiff_t>(i) * pitch, first, bytes);
  }
}

ZoomAxis MakeZoomAxis(int source, int shown) {
  ZoomAxis a;
  a.source = source;
  if (source <= 0 || shown < source) return a;
  a.first.resize(static_cast<size_t>(shown));
  a.weight.resize(static_cast<size_t>(shown));
  // In units of 1 / shown of a source pixel: window pixel i spans [i * source, (i + 1) *
  // source), source pixel j spans [j * shown, (j + 1) * shown).
  for (int i = 0; i < shown; ++i) {
    const int64_t from = static_cast<int64_t>(i) * source, to = from + source;
    const int j = static_cast<int>(from / shown);
    const int64_t edge = static_cast<int64_t>(j + 1) * shown;
    const int64_t covered = std::min(to, edge) - from;
    a.first[static_cast<size_t>(i)] = j;
    a.weight[static_cast<size_t>(i)] =
        j + 1 >= source ? 256 : static_cast<uint16_t>((covered * 256 + source / 2) / source);
    a.second.push_back(std::min(j + 1, source - 1));
    a.weight32.push_back(a.weight[static_cast<size_t>(i)]);
  }
  return a;
}

namespace {

// w / 256 of a and the rest of b, each channel on its own, eight pixels at a time where the
// processor has the vectors (the weights per pixel, or one for the whole row).
// (In place: a vector passed by value would depend on the instructions the caller was
// built for.)
template <typename Pixels>
inline void Mix(Pixels& a, const Pixels& b, const Pixels& w) {
  const Pixels v = 256 - w;
  const Pixels rb = (((a & 0xFF00FFu) * w + (b & 0xFF00FFu) * v) >> 8) & 0xFF00FFu;
  const Pixels g = (((a & 0x00FF00u) * w + (b & 0x00FF00u) * v) >> 8) & 0x00FF00u;
  a = rb | g;
}

// Two rows in the window's order mixed by one weight, the top byte set again.
V6_VECTOR_CLONES("avx2", "default")
void MixRows(const uint32_t* __restrict a, const uint32_t* __restrict b, uint32_t w,
             uint32_t* __restrict out, int n) {
  int x = 0;
  const Eight vw = Eight{} + w;
  for (; x + 8 <= n; x += 8) {
    Eight va, vb;
    std::memcpy(&va, a + x, sizeof va);
    std::memcpy(&vb, b + x, sizeof vb);
    Mix(va, vb, vw);
    va |= 0xFF000000u;
    std::memcpy(out + x, &va, sizeof va);
  }
  for (; x < n; ++x) {
    uint32_t c = a[x];
    Mix(c, b[x], w);
    out[x] = c | 0xFF000000u;
  }
}

// Two rows mixed pixel by pixel, each by its own weight, then put in the window's order.
// (Mixing takes each channel on its own, so it comes out the same in either order.)
V6_VECTOR_CLONES("avx2", "default")
void MixEach(const uint32_t* __restrict a, const uint32_t* __restrict b,
             const uint32_t* __restrict w, uint32_t* __restrict out, int n, PixelOrder order) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    Eight va, vb, vw;
    std::memcpy(&va, a + x, sizeof va);
    std::memcpy(&vb, b + x, sizeof vb);
    std::memcpy(&vw, w + x, sizeof vw);
    Mix(va, vb, vw);
    ToWindowOrder(va, order);
    std::memcpy(out + x, &va, sizeof va);
  }
  for (; x < n; ++x) {
    uint32_t c = a[x];
    Mix(c, b[x], w[x]);
    ToWindowOrder(c, order);
    out[x] = c;
  }
}

// One window row of a source row in the window's order, across the window columns
// [x0, x1): each window pixel's two source pixels gathered, then all mixed by their weights
// at once.
void ZoomRow(const Colour* src, const ZoomAxis& across, int x0, int x1, uint32_t* out,
             PixelOrder order) {
  const int n = x1 - x0;
  thread_local std::vector<uint32_t> first, second;
  first.resize(static_cast<size_t>(n));
  second.resize(static_cast<size_t>(n));
  const int* j = across.first.data() + x0;
  const int* k = across.second.data() + x0;
  for (int x = 0; x < n; ++x) first[x] = src[j[x]], second[x] = src[k[x]];
  MixEach(first.data(), second.data(), across.weight32.data() + x0, out, n, order);
}

// Row y of `picture` with the overlay in its place: the picture's own row where the overlay
// does not reach it, else the two laid together in `row`.
const Colour* RowWith(const Bitmap& picture, const Overlay* over, int y, std::vector<Colour>& row) {
  if (!over || !over->source || y < over->place.top || y >= over->place.bottom) {
    return picture.Row(y);
  }
  const Overlay& o = *over;
  const int left = std::max({o.place.left, o.left, 0});
  const int right = std::min(o.place.right, picture.Width());
  if (left >= right) return picture.Row(y);
  row.assign(picture.Row(y), picture.Row(y) + picture.Width());
  const int from = left - o.left, n = right - left;
  if (o.half_again) {
    HalfAgain(o.source->Row((y - o.top) * 2 / 3) + from * 2 / 3, row.data() + left, from, n,
              PixelOrder::Xbgr, true);
  } else {
    std::memcpy(row.data() + left, o.source->Row(y - o.top) + from, static_cast<size_t>(n) * 4);
  }
  return row.data();
}

}  // namespace

void CopyZoomed(const Bitmap& picture, const ZoomAxis& across, const ZoomAxis& down, Rect place,
                PixelOrder order, uint8_t* pixels, int pitch, int x0, int y0, const Overlay* over) {
  if (across.source != picture.Width() || down.source != picture.Height()) return;
  const int left = std::max(place.left, 0), top = std::max(place.top, 0);
  const int right = std::min(place.right, static_cast<int>(across.first.size()));
  const int bottom = std::min(place.bottom, static_cast<int>(down.first.size()));
  if (left >= right || top >= bottom) return;
  const int n = right - left;
  // Each source row is zoomed across once, in the window's order, and kept while the window
  // rows below still mix it.
  thread_local std::vector<uint32_t> upper, lower;
  thread_local std::vector<Colour> laid;
  upper.resize(static_cast<size_t>(n));
  lower.resize(static_cast<size_t>(n));
  int upper_row = -1, lower_row = -1;
  const int last = down.source - 1;
  for (int y = top; y < bottom; ++y) {
    const int j = down.first[static_cast<size_t>(y)];
    const int k = std::min(j + 1, last);
    const uint32_t w = down.weight[static_cast<size_t>(y)];
    if (upper_row != j) {
      if (lower_row == j) {
        std::swap(upper, lower);
        std::swap(upper_row, lower_row);
      } else {
        ZoomRow(RowWith(picture, over, j, laid), across, left, right, upper.data(), order);
        upper_row = j;
      }
    }
    auto* dst =
        reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y0 + y) * pitch) + x0 + left;
    if (w >= 256) {
      std::memcpy(dst, upper.data(), static_cast<size_t>(n) * 4);
      continue;
    }
    if (lower_row != k) {
      ZoomRow(RowWith(picture, over, k, laid), across, left, right, lower.data(), order);
      lower_row = k;
    }
    MixRows(upper.data(), lower.data(), w, dst, n);
  }
}

}  // namespace v6
