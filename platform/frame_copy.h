// The client area's pixels (0x00BBGGRR) copied into a window's 32-bit pixels, enlarged by a
// whole factor, in one pass over each place: what the window shows of each frame.
#pragma once

#include <cstdint>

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

}  // namespace v6
