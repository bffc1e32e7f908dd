// A drawing surface in the manner of the old desktop canvases: a bitmap with its own pen,
// brush, font and pen position, and the drawing operations the game uses. Every
// operation clips: no rectangle, however far outside, reads or writes outside a bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace v6 {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom are exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct Size {
  int width = 0, height = 0;
};

enum class FontFace { Proportional, Fixed };

struct Font {
  int height = 12;  // character height (em size) in pixels
  bool bold = false;
  bool italic = false;
  Colour colour = 0;
  FontFace face = FontFace::Proportional;
  int spacing = 0;  // pixels added after each character (negative: set closer)
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height) { SetSize(width, height); }

  // A new size clears the bitmap to black; the drawing state is kept.
  void SetSize(int width, int height) {
    ++version_;
    bitmap_.Resize(width, height);
    if (ink_tracked_) TrackInk(), ink_.assign(static_cast<size_t>(Height()), 0);  // all black
  }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  // Writable access counts as a change of the picture (and may ink all of it).
  Bitmap& bitmap() {
    ++version_;
    if (ink_tracked_) InkAll();
    return bitmap_;
  }
  const Bitmap& bitmap() const { return bitmap_; }
  // Grows whenever the picture may have changed, so a window can repaint only what did.
  uint64_t version() const { return version_; }

  // Pen: a negative width leaves the width unchanged; 0 draws one pixel wide.
  void SetPenColour(Colour c) { pen_colour_ = c; }
  void SetPenWidth(int width) {
    if (width >= 0) pen_width_ = width;
  }
  Colour PenColour() const { return pen_colour_; }
  int PenWidth() const { return pen_width_; }

  // Brush: setting the colour always makes the brush solid.
  void SetBrushColour(Colour c) { brush_colour_ = c, brush_clear_ = false; }
  void SetBrushClear() { brush_clear_ = true; }
  void SetBrushSolid() { brush_clear_ = false; }
  Colour BrushColour() const { return brush_colour_; }
  bool BrushClear() const { return brush_clear_; }

  // Font: `SetFontSize` takes points as the field drawing gives them (at 96 pixels an inch);
  // `font()` gives direct access, with the height in pixels.
  Font& font() { return font_; }
  const Font& font() const { return font_; }
  void SetFontSize(int points);

  int PenX() const { return pen_x_; }
  int PenY() const { return pen_y_; }

  // Fills left <= x < right, top <= y < bottom with the brush unless it is clear, then
  // outlines the same box with the pen.
  void Rectangle(int x1, int y1, int x2, int y2);
  // The ellipse inscribed in the box, filled and outlined the same way.
  void Ellipse(int x1, int y1, int x2, int y2);
  // A rectangle with corners rounded by an ellipse of rw x rh.
  void RoundRect(int x1, int y1, int x2, int y2, int rw, int rh);
  // Lines leave out their last point, as the old canvases do; the pen moves to it.
  void MoveTo(int x, int y) { pen_x_ = x, pen_y_ = y; }
  void LineTo(int x, int y) {
    if (blind_) {  // a frame nobody sees: the pen moves all the same
      ++version_, pen_x_ = x, pen_y_ = y;
      return;
    }
    DrawLineTo(x, y);
  }
  // Text with its top-left corner at (x, y) in the current font; a solid brush fills the
  // text cell with its colour first. UTF-8; line breaks are not interpreted.
  void TextOut(int x, int y, std::string_view utf8);
  Size TextExtent(std::string_view utf8) const;

  // Fills the rectangle with a colour, ignoring pen and brush.
  void FillRect(Rect r, Colour c);
  // Each destination pixel becomes destination OR source.
  void OrCopy(int dx, int dy, int width, int height, const Bitmap& src, int sx, int sy);
  void OrCopy(int dx, int dy, const Bitmap& src) {
    OrCopy(dx, dy, src.Width(), src.Height(), src, 0, 0);
  }
  // Plain copy of a source rectangle.
  void Copy(int dx, int dy, int width, int height, const Bitmap& src, int sx, int sy);
  // Copies the source rectangle onto the destination rectangle of another size: each
  // destination pixel takes the source pixel it maps onto (no smoothing). Source pixels
  // outside the source bitmap read as black.
  void StretchCopy(Rect dst, const Bitmap& src, Rect src_rect);
  // Draws a picture at its own size; a transparent picture leaves the pixels of its
  // transparent colour untouched.
  void Draw(int x, int y, const Picture& pic);

  // A blind canvas keeps its drawing state (pen, brush, font, pen position) through every
  // operation but writes no pixel and inks nothing: for frames that nobody can see.
  void SetBlind(bool blind) { blind_ = blind; }
  bool Blind() const { return blind_; }

  // Ink: for the field's layers, which are cleared and merged every frame and hold little,
  // the canvas can keep in bands of columns of each row where it may hold anything but
  // black, so that clearing and merging touch only those places. TrackInk turns it on with
  // the whole picture counted as inked.
  void TrackInk();
  bool TracksInk() const { return ink_tracked_; }
  // Whether the band of columns holding x in row y may hold ink (always, when not tracked).
  bool MayHoldInk(int x, int y) const;
  // Black over the whole bitmap (the drawing state is kept); with ink tracked, only the
  // inked bands are written.
  void ClearToBlack();
  // OR copy of the whole of `src` with its top-left corner at (dx, dy); with src's ink
  // tracked, only its inked bands are read (black ORs nothing).
  void OrCopy(int dx, int dy, const Canvas& src);

 private:
  // Marks [x1, x2) x [y1, y2), clipped to the bitmap, as possibly inked.
  void Ink(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
  void InkAll();
  // Marks a shape's bounds with room for its outline.
  void InkShape(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

  Bitmap bitmap_;
  Colour pen_colour_ = 0;
  int pen_width_ = 1;
  Colour brush_colour_ = 0xFFFFFF;
  bool brush_clear_ = false;
  Font font_;
  int pen_x_ = 0, pen_y_ = 0;
  uint64_t version_ = 0;
  void DrawLineTo(int x, int y);

  bool blind_ = false;
  bool ink_tracked_ = false;
  std::vector<uint64_t> ink_;  // per row, one bit per band of 1 << ink_shift_ columns
  int ink_shift_ = 5;
};

}  // namespace v6
