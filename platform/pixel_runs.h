// Writing runs of one colour into a row of pixels, shared by the shapes, lines and text.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/bitmap.h"

namespace v6 {

// Four pixels at a time, as the processor's vector registers hold them.
using Four = Colour __attribute__((vector_size(16)));

// n pixels of one colour. Most runs of the field's shapes and glyphs are a few pixels long
// (outlines, dots, bars, strokes), so the stores are four pixels wide from the start, the
// last one overlapping the one before it; runs under four pixels are written one by one.
inline void FillRun(Colour* p, int64_t n, Colour c) {
  if (n <= 0) return;
  if (n < 4) {  // 1 to 3 pixels: the first, the middle and the last, overlapping
    p[0] = c, p[n / 2] = c, p[n - 1] = c;
    return;
  }
  const Four four = {c, c, c, c};
  int64_t i = 0;
  for (; i + 8 < n; i += 8) {
    std::memcpy(p + i, &four, sizeof four);
    std::memcpy(p + i + 4, &four, sizeof four);
  }
  if (i + 4 < n) std::memcpy(p + i, &four, sizeof four);
  std::memcpy(p + n - 4, &four, sizeof four);
}

}  // namespace v6
