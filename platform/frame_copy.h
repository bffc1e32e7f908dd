// The client area's pixels (0x00BBGGRR) copied into a window's 32-bit pixels, enlarged by a
// whole factor, in one pass over each place: what the window shows of each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace v6 {

// The byte order of a 32-bit window pixel: 0xXXRRGGBB (what X servers and most displays
// use) or 0xXXBBGGRR (the client area's own order). The top byte is always written 0xFF.
enum class PixelOrder { Xrgb, Xbgr };

// Copies the place `r` of `picture` (clipped to it) to `pixels`, rows `pitch` bytes apart,
// each pixel becoming a k x k block, the place's top-left pixel landing at (x0, y0) of
// `pixels` (which must hold the whole enlarged place).
void CopyEnlarged(const Bitmap& picture, Rect r, PixelOrder order, int k, uint8_t* pixels,
                  int pitch, int x0, int y0);

// As CopyEnlarged, from a picture shown half as large again before the factor k: the
// shown picture's pixel (x, y) is `picture`'s (2x / 3, 2y / 3), each two pixels becoming
// three, and `r` is a place of the shown picture (clipped to it, 3/2 of `picture`'s size).
// The same pixels as enlarging `picture` into a picture of its own first and copying that.
void CopyHalfAgain(const Bitmap& picture, Rect r, PixelOrder order, int k, uint8_t* pixels,
                   int pitch, int x0, int y0);

// How one side of the picture is spread over more window pixels than it has (a size by a
// fraction): window pixel i covers source pixels first[i] and first[i] + 1, taking the first
// with weight[i] / 256 of its colour and the second with the rest, as much as it covers of
// each. Edges stay sharp: a window pixel mixes two only where a source edge crosses it.
struct ZoomAxis {
  int source = 0;
  std::vector<int> first;
  std::vector<uint16_t> weight;
  std::vector<int> second;         // first + 1, or the last pixel at the far edge
  std::vector<uint32_t> weight32;  // the weights again, as wide as the pixels they mix
};
// `shown` >= `source` window pixels for `source` picture pixels.
ZoomAxis MakeZoomAxis(int source, int shown);

// A picture shown over part of another: the place `place` of it shows `source` with its
// top-left pixel at (left, top), each two of its pixels as three when `half_again`.
struct Overlay {
  Rect place;
  const Bitmap* source = nullptr;
  int left = 0, top = 0;
  bool half_again = false;
};

// The window pixels `place` (in the zoomed picture's coordinates, clipped to it) of
// `picture` zoomed along `across` and `down`, written to `pixels` (rows `pitch` bytes apart)
// with the zoomed picture's top-left corner at (x0, y0). With `over`, the picture zoomed is
// `picture` with that overlay in its place, as if it had been drawn there.
void CopyZoomed(const Bitmap& picture, const ZoomAxis& across, const ZoomAxis& down, Rect place,
                PixelOrder order, uint8_t* pixels, int pitch, int x0, int y0,
                const Overlay* over = nullptr);

}  // namespace v6
