// The window's copy of the client area: converted to the window's byte order and enlarged in
// one pass, it must match a pixel-by-pixel reading of the picture, touch nothing outside the
// enlarged place, and clip a place that reaches past the picture.
#include "platform/frame_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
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

// The play field goes to the window from its own picture, two pixels to three on the way:
// every place, wherever it starts among the threes and at every factor, must be the very
// pixels that copying the field's enlarged picture gives, and nothing outside it is touched.
TEST(FrameCopy, HalfAgainIsTheFieldsEnlargedPictureCopied) {
  struct Case {
    int k;
    PixelOrder order;
    Rect place;  // in the enlarged picture
    int x0, y0;
  };
  const Case cases[] = {
      {1, PixelOrder::Xrgb, {0, 0, 45, 30}, 0, 0},    // the whole picture
      {1, PixelOrder::Xrgb, {1, 0, 45, 30}, 3, 2},    // from the second of a three, as the field
      {1, PixelOrder::Xbgr, {2, 4, 41, 29}, 0, 1},    // from the third, ending inside a three
      {2, PixelOrder::Xrgb, {1, 1, 44, 28}, 4, 3},    // twice the size
      {3, PixelOrder::Xbgr, {5, 7, 26, 8}, 0, 0},     // three times, one row
      {1, PixelOrder::Xrgb, {13, 2, 14, 30}, 1, 1},   // one column
      {2, PixelOrder::Xrgb, {-4, -2, 60, 40}, 6, 4},  // clipped to the picture
  };
  Bitmap field(30, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) field.SetPixel(x, y, Rgb(8 * x + 1, 13 * y, 5 * x + 11 * y + 3));
  }
  Canvas enlarged(45, 30);
  enlarged.StretchCopy({0, 0, 45, 30}, field, {0, 0, 30, 20});
  for (const Case& c : cases) {
    SCOPED_TRACE("factor " + std::to_string(c.k) + " from " + std::to_string(c.place.left) + "," +
                 std::to_string(c.place.top));
    const int w = 160, h = 110, pitch = 4 * w + 12;
    std::vector<uint8_t> want(static_cast<size_t>(pitch) * h, 0xA5), got = want;
    CopyEnlarged(enlarged.bitmap(), c.place, c.order, c.k, want.data(), pitch, c.x0, c.y0);
    CopyHalfAgain(field, c.place, c.order, c.k, got.data(), pitch, c.x0, c.y0);
    for (int wy = 0; wy < h; ++wy) {
      const size_t row = static_cast<size_t>(wy) * pitch;
      ASSERT_EQ(std::memcmp(got.data() + row, want.data() + row, pitch), 0) << "window row " << wy;
    }
  }
}

// A fractional size shares each source pixel's colour out by how much of each window pixel
// it covers: every source pixel gets shown / source window pixels' worth in all, and a
// window pixel mixes two only where a source edge crosses it.
TEST(FrameCopy, AZoomAxisSharesEachPixelByWhatItCovers) {
  struct Case {
    int source, shown;
  };
  for (const Case c : {Case{2, 3}, Case{620, 1030}, Case{650, 1080}, Case{650, 650}, Case{7, 23}}) {
    SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.shown));
    const ZoomAxis a = MakeZoomAxis(c.source, c.shown);
    ASSERT_EQ(a.first.size(), static_cast<size_t>(c.shown));
    std::vector<int> got(static_cast<size_t>(c.source), 0);
    int mixed = 0;
    for (int i = 0; i < c.shown; ++i) {
      const int j = a.first[i], w = a.weight[i];
      ASSERT_GE(j, 0);
      ASSERT_LT(j, c.source);
      got[j] += w;
      if (w < 256) got[j + 1] += 256 - w, ++mixed;
    }
    EXPECT_LE(mixed, c.source - 1) << "at most one mixed pixel at each edge";
    for (int j = 0; j < c.source; ++j) {
      EXPECT_NEAR(got[j], 256.0 * c.shown / c.source, 2.0) << "pixel " << j;
    }
  }
  const ZoomAxis third = MakeZoomAxis(2, 3);
  EXPECT_EQ(third.first, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(third.weight, (std::vector<uint16_t>{256, 128, 256}));  // the middle: half each
}

TEST(FrameCopy, AZoomedPlaceMatchesTheWholeZoomedPictureAndStaysSharp) {
  // Black and white stripes three pixels wide, shown at 1.6 times.
  Bitmap picture(30, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) picture.SetPixel(x, y, ((x / 3 + y / 3) % 2) ? 0xFFFFFF : 0);
  }
  const ZoomAxis across = MakeZoomAxis(30, 48), down = MakeZoomAxis(20, 32);
  const int pitch = 50 * 4;
  std::vector<uint8_t> whole(static_cast<size_t>(pitch) * 34, 0);
  CopyZoomed(picture, across, down, Rect{0, 0, 48, 32}, PixelOrder::Xrgb, whole.data(), pitch, 1,
             1);
  // Only grey where an edge crosses a window pixel: the window row over source row 4 (one
  // stripe edge every three pixels, ten of them) has at most ten greys, the rest pure.
  int greys = 0;
  const auto* row = reinterpret_cast<const uint32_t*>(whole.data() + 8 * pitch) + 1;
  for (int x = 0; x < 48; ++x) greys += row[x] != 0xFF000000u && row[x] != 0xFFFFFFFFu;
  EXPECT_LE(greys, 10);
  EXPECT_GT(greys, 0);
  // Nothing outside the zoomed picture was touched.
  for (int x = 0; x < 50; ++x) EXPECT_EQ(reinterpret_cast<uint32_t*>(whole.data())[x], 0u);
  // A place repainted alone gives exactly the pixels of the whole.
  std::vector<uint8_t> part(whole.size(), 0);
  const Rect place{7, 5, 29, 19};
  CopyZoomed(picture, across, down, place, PixelOrder::Xrgb, part.data(), pitch, 1, 1);
  for (int y = 0; y < 34; ++y) {
    for (int x = 0; x < 50; ++x) {
      const uint32_t p = reinterpret_cast<const uint32_t*>(part.data() + y * pitch)[x];
      const uint32_t w = reinterpret_cast<const uint32_t*>(whole.data() + y * pitch)[x];
      const bool inside =
          x - 1 >= place.left && x - 1 < place.right && y - 1 >= place.top && y - 1 < place.bottom;
      ASSERT_EQ(p, inside ? w : 0u) << x << "," << y;
    }
  }
}

// By a fraction, each window pixel mixes the two source pixels its column and its row reach
// into, channel by channel, in the window's order; with a picture laid over the one zoomed
// (the play field over the client area, enlarged half again or not), the pixels are those of
// the two laid together, their edge mixed as any other, a place alone as the whole.
TEST(FrameCopy, AZoomedPictureWithAnOverlayIsTheTwoLaidTogether) {
  Bitmap picture(31, 21), small(12, 10), plain(8, 9);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 31; ++x) picture.SetPixel(x, y, Rgb(8 * x, 12 * y, 255 - 5 * x - 3 * y));
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) small.SetPixel(x, y, Rgb(255 - 20 * x, 25 * y, (x ^ y) * 17));
  }
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 8; ++x) plain.SetPixel(x, y, Rgb(30 * y, 255 - 30 * x, 99));
  }
  struct Case {
    const char* what;
    std::optional<Overlay> over;
    PixelOrder order;
  };
  const Case cases[] = {
      {"nothing over it", std::nullopt, PixelOrder::Xrgb},
      {"half again from its second column", Overlay{{4, 3, 21, 18}, &small, 3, 3, true},
       PixelOrder::Xrgb},
      {"half again, the other order", Overlay{{4, 3, 21, 18}, &small, 3, 3, true},
       PixelOrder::Xbgr},
      {"as it is, at the edge", Overlay{{23, 12, 31, 21}, &plain, 23, 12, false}, PixelOrder::Xbgr},
  };
  const ZoomAxis across = MakeZoomAxis(31, 52), down = MakeZoomAxis(21, 34);
  const int pitch = 54 * 4;
  auto at = [&](const std::vector<uint8_t>& v, int x, int y) {
    uint32_t p;
    std::memcpy(&p, v.data() + static_cast<size_t>(y) * pitch + 4 * x, 4);
    return p;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap laid = picture;
    if (c.over) {
      const Overlay& o = *c.over;
      for (int y = o.place.top; y < o.place.bottom; ++y) {
        for (int x = o.place.left; x < o.place.right; ++x) {
          const int sx = x - o.left, sy = y - o.top;
          laid.SetPixel(
              x, y,
              o.half_again ? o.source->Pixel(sx * 2 / 3, sy * 2 / 3) : o.source->Pixel(sx, sy));
        }
      }
    }
    std::vector<uint8_t> whole(static_cast<size_t>(pitch) * 36, 0);
    CopyZoomed(picture, across, down, Rect{0, 0, 52, 34}, c.order, whole.data(), pitch, 1, 1,
               c.over ? &*c.over : nullptr);
    for (int y = 0; y < 34; ++y) {
      for (int x = 0; x < 52; ++x) {
        const int j = across.first[x], i = down.first[y];
        const int wx = across.weight[x], wy = down.weight[y];
        uint32_t want = 0xFF000000u;
        for (int shift : {0, 8, 16}) {
          auto channel = [&](int px, int py) { return (laid.Pixel(px, py) >> shift) & 0xFFu; };
          auto row = [&](int py) {
            return (channel(j, py) * wx + channel(std::min(j + 1, 30), py) * (256 - wx)) >> 8;
          };
          const uint32_t v = (row(i) * wy + row(std::min(i + 1, 20)) * (256 - wy)) >> 8;
          const int to = c.order == PixelOrder::Xbgr || shift == 8 ? shift : 16 - shift;
          want |= v << to;
        }
        ASSERT_EQ(at(whole, x + 1, y + 1), want) << x << "," << y;
      }
    }
    std::vector<uint8_t> part(whole.size(), 0);
    const Rect place{5, 4, 40, 31};
    CopyZoomed(picture, across, down, place, c.order, part.data(), pitch, 1, 1,
               c.over ? &*c.over : nullptr);
    for (int y = 0; y < 36; ++y) {
      for (int x = 0; x < 54; ++x) {
        const bool inside = x - 1 >= place.left && x - 1 < place.right && y - 1 >= place.top &&
                            y - 1 < place.bottom;
        ASSERT_EQ(at(part, x, y), inside ? at(whole, x, y) : 0u) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace v6
