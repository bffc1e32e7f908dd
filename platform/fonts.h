// Text rendering through FreeType with faces found by fontconfig: "IPAPGothic" for the
// proportional face, "IPAGothic" for the fixed one. Glyphs are cached per face, height
// and style. With no font installed, text measures as zero and draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace v6 {

// Width and line height of one line of UTF-8 text in this font.
Size MeasureText(const Font& font, std::string_view utf8);

// The sum of the glyphs' advances in 64ths of a pixel: texts put side by side add up, and
// MeasureText's width is this rounded to whole pixels.
int64_t TextAdvance(const Font& font, std::string_view utf8);

// Pixels from the top of a line's cell down to its baseline (0 with no font).
int FontAscent(const Font& font);

// How a glyph's edges meet the pixels beneath: Crisp sets whole pixels in the font's one
// colour (what the play field's merges need); Smooth blends grey-level edges onto the
// background, for the screens' small text.
enum class TextEdges { Crisp, Smooth };

// Draws one line of UTF-8 text with its top-left corner (cell top, not baseline) at
// (x, y) in font.colour, clipped to `clip` and to the bitmap. Both edges measure and
// advance alike, so a text takes the same place either way.
void DrawText(Bitmap& target, int x, int y, const Font& font, std::string_view utf8, Rect clip,
              TextEdges edges = TextEdges::Crisp);

// The smallest place holding every pixel DrawText may touch drawing `utf8` at (x, y), not
// clipped; empty when it draws nothing.
Rect TextInk(int x, int y, const Font& font, std::string_view utf8,
             TextEdges edges = TextEdges::Crisp);

// True when a face with Japanese glyphs was found (tests that compare text pixels skip
// themselves otherwise).
bool FontsAvailable();

}  // namespace v6
