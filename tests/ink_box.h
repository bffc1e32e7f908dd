// Where a test finds ink: the smallest box around the pixels of an area that differ from the
// paper beneath them.
#pragma once

#include <algorithm>
#include <climits>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace v6test {

// The rows and columns of an area of `b` where anything differs from `back`; an empty box
// (left > right) when nothing does.
inline v6::Rect InkBox(const v6::Bitmap& b, v6::Rect area, v6::Colour back) {
  v6::Rect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      if (b.Pixel(x, y) == back) continue;
      r.left = std::min(r.left, x), r.top = std::min(r.top, y);
      r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
    }
  return r;
}

}  // namespace v6test
