// Pictures that belong to the program's layout rather than to the data folders, built
// into the executable as BMP bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace v6::content {

// BMP bytes of a layout picture, empty if there is none of that name:
//   "logo" 531x161, "cat_heading" 595x38, "cat_background" 563x591 (8 bits per pixel),
//   "cat0" .. "cat8" 30x30, "creature1" .. "creature10" (20, 30 or 60 pixels square).
std::span<const uint8_t> LayoutPicture(std::string_view name);

// The window's icon, the installed icon at kWindowIconPixels square: red, green, blue and
// alpha bytes a pixel, row by row.
constexpr int kWindowIconPixels = 64;
std::span<const uint8_t> WindowIconRgba();

}  // namespace v6::content
