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

}  // namespace v6
