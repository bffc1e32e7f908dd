// The window's copy of the client area: converted to the window's byte order and enlarged in
// one pass, it must match a pixel-by-pixel reading of the picture, touch nothing outside the
// enlarged place, and clip a place that reaches past the picture.
#include "platform/frame_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace v6 {
namespace {

uint32_t Expected(Colour c, PixelOrder order) {
  const uint32_t rgb = order == PixelOrder::Xrgb
                           ? (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | BlueOf(c)
                           : c;
  return 0xFF000000u | rgb;
}

TEST(FrameCopy, EachPixelBecomesABlockInTheWindowsOrder) {
  struct Case {
    int k;
    PixelOrder order;
    Rect place;
    int x0, y0;
  };
  const Case cases[] = {
      {1, PixelOrder::Xrgb, {0, 0, 13, 7}, 0, 0},
      {1, PixelOrder::Xbgr, {3, 2, 11, 6}, 5, 1},
      {2, PixelOrder::Xrgb, {1, 1, 12, 7}, 4, 3},
      {3, PixelOrder::Xrgb, {0, 3, 13, 4}, 0, 0},
      {4, PixelOrder::Xbgr, {5, 0, 9, 7}, 2, 2},
      {2, PixelOrder::Xrgb, {-3, -2, 20, 3}, 6, 4},  // clipped to the picture
  };
  Bitmap picture(13, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) picture.SetPixel(x, y, Rgb(17 * x, 31 * y, 7 * x + 11 * y + 1));
  }
  for (const Case& c : cases) {
    const int w = 80, h = 40, pitch = 4 * w + 12;  // a row longer than its pixels, as SDL's
    constexpr uint8_t kUntouched = 0xA5;
    std::vector<uint8_t> window(static_cast<size_t>(pitch) * h, kUntouched);
    CopyEnlarged(picture, c.place, c.order, c.k, window.data(), pitch, c.x0, c.y0);
    for (int wy = 0; wy < h; ++wy) {
      for (int wx = 0; wx < w; ++wx) {
        uint32_t got;
        std::memcpy(&got, window.data() + static_cast<size_t>(wy) * pitch + 4 * wx, 4);
        // The picture's pixel this window pixel shows, if any.
        const int px = c.place.left + (wx - c.x0 + c.k * 16) / c.k - 16;
        const int py = c.place.top + (wy - c.y0 + c.k * 16) / c.k - 16;
        const bool inside = wx >= c.x0 && wy >= c.y0 && px < c.place.right && py < c.place.bottom &&
                            picture.Inside(px, py);
        const uint32_t want = inside ? Expected(picture.Pixel(px, py), c.order) : 0xA5A5A5A5u;
        ASSERT_EQ(got, want) << "factor " << c.k << " at window " << wx << "," << wy;
      }
    }
    // The bytes after each row's pixels are the window's own.
    EXPECT_EQ(window[4 * w + 5], kUntouched);
  }
}

}  // namespace
}  // namespace v6
