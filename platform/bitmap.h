// A plain 32-bit pixel surface holding COLORREF values (0x00BBGGRR), and the picture
// wrapper that adds a transparent colour, as the game's sprites and title images need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace v6 {

using Colour = uint32_t;  // 0x00BBGGRR: blue in the high byte, red in the low byte

constexpr Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Colour c) { return c & 0xFF; }
constexpr int GreenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(Colour c) { return (c >> 16) & 0xFF; }

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Colour fill = 0) { Resize(width, height, fill); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Pixels outside the bitmap read as black and ignore writes.
  Colour Pixel(int x, int y) const {
    return Inside(x, y) ? pixels_[static_cast<size_t>(y) * width_ + x] : 0;
  }
  void SetPixel(int x, int y, Colour c) {
    if (Inside(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = c;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Colour* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const Colour* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const std::vector<Colour>& Pixels() const { return pixels_; }

  // A new size; every pixel becomes `fill` (negative sizes count as 0).
  void Resize(int width, int height, Colour fill = 0) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * height_, fill);
  }
  void Fill(Colour c) { pixels_.assign(pixels_.size(), c); }

  bool operator==(const Bitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Colour> pixels_;
};

// A loaded image with the transparency setting of the toolkit's bitmaps: either a fixed
// transparent colour or the automatic one, which is the colour of the bottom-left pixel.
struct Picture {
  Bitmap bitmap;
  bool transparent = false;
  bool automatic = false;   // true: the bottom-left pixel's colour is transparent
  Colour fixed_colour = 0;  // used when !automatic

  Colour TransparentColour() const {
    return automatic ? bitmap.Pixel(0, bitmap.Height() - 1) : fixed_colour;
  }
  void SetTransparentFixed(Colour c) { transparent = true, automatic = false, fixed_colour = c; }
  void SetTransparentAuto() { transparent = true, automatic = true; }
};

}  // namespace v6
