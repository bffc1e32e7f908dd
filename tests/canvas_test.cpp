// The canvas's drawing, pixel by pixel: boxes, ellipses, lines, the copies between bitmaps,
// the font size rule, text cells, and clipping of coordinates far outside the bitmap.
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts.h"

namespace v6 {
namespace {

// Checks the canvas by drawing on small in-memory bitmaps and reading the pixels back. Exact
// shapes go through one path: a canvas with fixed pen, brush and paper colours is drawn on, turned
// into rows of letters and compared as text with a picture written in the test. Larger or moved
// shapes and the copies are compared with a second drawing, or with the copy rule worked out again
// for each pixel. The last tests cover two canvas modes, the record of where ink may lie and the
// blind state, where the order of calls matters: tracking is switched on and the canvas cleared
// before drawing, and pixels are read through a const view.
constexpr Colour kPen = Rgb(255, 0, 0), kBrush = Rgb(0, 0, 255), kPaper = Rgb(0, 0, 0);

// The canvas as rows of characters: 'P' pen, 'B' brush, '.' paper, '?' anything else.
std::vector<std::string> Grid(const Canvas& c) {
  // Pixels are matched by exact colour, so a blended or wrong colour comes out as '?' and fails
  // the comparison, since no expected picture contains that letter.
  std::vector<std::string> rows;
  for (int y = 0; y < c.Height(); ++y) {
    std::string row;
    for (int x = 0; x < c.Width(); ++x) {
      const Colour p = c.bitmap().Pixel(x, y);
      row += p == kPen ? 'P' : p == kBrush ? 'B' : p == kPaper ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Joins the rows into one string so that a mismatch prints both pictures whole. The leading
// newline puts the first row at the left margin, in line with the others.
std::string Show(const std::vector<std::string>& rows) {
  std::string s = "\n";
  for (const auto& r : rows) s += r + "\n";
  return s;
}

// The background is not painted here: the '.' cells of the expected pictures depend on a new
// canvas starting black, which is kPaper. The brush gets its colour even when it is then made
// clear, so a fill drawn by mistake would show up as 'B'.
Canvas Paper(int w, int h, int pen_width, bool clear_brush) {
  Canvas c(w, h);
  c.SetPenColour(kPen);
  c.SetPenWidth(pen_width);
  c.SetBrushColour(kBrush);
  if (clear_brush) c.SetBrushClear();
  return c;
}

// One drawing and the picture it must give. The picture also sets the canvas size, so it needs at
// least one row, and rows of equal length.
struct ShapeCase {
  const char* what;
  int pen_width;
  bool clear_brush;
  std::function<void(Canvas&)> draw;
  std::vector<std::string> expected;
};

void CheckShapes(const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) {
    // The size comes from the expected rows, for example three rows of "..." give a 3 x 3 canvas.
    // Anything drawn beyond the picture is therefore clipped and not seen, which is why the
    // pictures keep a margin of paper where a stroke might spill.
    const int w = static_cast<int>(c.expected[0].size());
    const int h = static_cast<int>(c.expected.size());
    Canvas canvas = Paper(w, h, c.pen_width, c.clear_brush);
    c.draw(canvas);
    EXPECT_EQ(Show(Grid(canvas)), Show(c.expected)) << c.what;
  }
}

// The right and bottom coordinates are exclusive: (1, 1, 6, 5) covers columns 1 to 5 and rows 1 to
// 4. With pen 3, the box (2, 2, 10, 8) has its edge columns at 2 and 9; the stroke widens them to
// 1..3 and 8..10, leaving brush in columns 4 to 7. A box of zero width draws nothing even with a
// wide pen, although its stroke alone would have covered pixels.
TEST(CanvasRectangle, FillAndOutlinePixels) {
  CheckShapes({
      {"filled, pen 1",
       1,
       false,
       [](Canvas& c) { c.Rectangle(1, 1, 6, 5); },
       {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
      {"corners given the other way round",
       1,
       false,
       [](Canvas& c) { c.Rectangle(6, 5, 1, 1); },
       {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
      {"clear brush",
       1,
       true,
       [](Canvas& c) { c.Rectangle(1, 1, 6, 5); },
       {"........", ".PPPPP..", ".P...P..", ".P...P..", ".PPPPP..", "........"}},
      {"pen width 0 draws one pixel wide",
       0,
       true,
       [](Canvas& c) { c.Rectangle(1, 1, 6, 5); },
       {"........", ".PPPPP..", ".P...P..", ".P...P..", ".PPPPP..", "........"}},
      {"pen 3: one pixel each side of the edge",
       3,
       false,
       [](Canvas& c) { c.Rectangle(2, 2, 10, 8); },
       {"............", ".PPPPPPPPPP.", ".PPPPPPPPPP.", ".PPPPPPPPPP.", ".PPPBBBBPPP.",
        ".PPPBBBBPPP.", ".PPPPPPPPPP.", ".PPPPPPPPPP.", ".PPPPPPPPPP.", "............"}},
      {"pen 3, clear brush",
       3,
       true,
       [](Canvas& c) { c.Rectangle(2, 2, 10, 8); },
       {"............", ".PPPPPPPPPP.", ".PPPPPPPPPP.", ".PPPPPPPPPP.", ".PPP....PPP.",
        ".PPP....PPP.", ".PPPPPPPPPP.", ".PPPPPPPPPP.", ".PPPPPPPPPP.", "............"}},
      {"pen 2: the extra pixel goes outside",
       2,
       false,
       [](Canvas& c) { c.Rectangle(2, 2, 8, 7); },
       {"..........", ".PPPPPPPP.", ".PPPPPPPP.", ".PPBBBBPP.", ".PPBBBBPP.", ".PPBBBBPP.",
        ".PPPPPPPP.", ".PPPPPPPP.", ".........."}},
      {"a box of one pixel",
       1,
       false,
       [](Canvas& c) { c.Rectangle(1, 1, 2, 2); },
       {"...", ".P.", "..."}},
      {"an empty box draws nothing",
       3,
       false,
       [](Canvas& c) { c.Rectangle(1, 1, 1, 3); },
       {"...", "...", "..."}},
  });
}

// Ellipses use the same exclusive right and bottom as boxes. At these sizes the rounding takes off
// just the four corner pixels, both for the 6 x 6 circle and for the 12 x 6 box with 6 x 4
// corners.
TEST(CanvasEllipse, SmallShapesPixelExact) {
  CheckShapes({
      {"one pixel", 1, false, [](Canvas& c) { c.Ellipse(1, 1, 2, 2); }, {"...", ".P.", "..."}},
      {"circle of 6",
       1,
       false,
       [](Canvas& c) { c.Ellipse(0, 0, 6, 6); },
       {".PPPP.", "PBBBBP", "PBBBBP", "PBBBBP", "PBBBBP", ".PPPP."}},
      {"round box, corners of 6 x 4",
       1,
       true,
       [](Canvas& c) { c.RoundRect(0, 0, 12, 6, 6, 4); },
       {".PPPPPPPPPP.", "P..........P", "P..........P", "P..........P", "P..........P",
        ".PPPPPPPPPP."}},
  });
}

// The bounding box of the pixels that are not paper.
Rect Inked(const Canvas& c) {
  // The limits start inside out, so the first inked pixel sets all four. With no ink they stay
  // that way, and loops from left to right or top to bottom over the result do not run.
  Rect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.bitmap().Pixel(x, y) != kPaper) {
        // Right and bottom are kept one past the last inked pixel, to match the exclusive
        // coordinates the shapes are drawn with.
        r.left = std::min(r.left, x), r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
      }
  return r;
}

// Covers odd and even sizes, a box one pixel wide and wide pens, without spelling out each
// picture: the ink must fill the box exactly, mirror both ways and be edged with pen.
TEST(CanvasEllipse, FillsItsBoxAndIsSymmetric) {
  struct Case {
    int x1, y1, x2, y2, pen_width;
  };
  const Case cases[] = {{2, 3, 13, 10, 1}, {1, 1, 9, 9, 1},   {0, 0, 20, 7, 1},
                        {3, 2, 4, 12, 1},  {4, 4, 17, 14, 3}, {5, 5, 16, 12, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.x1 << "," << k.y1 << "," << k.x2 << "," << k.y2 << " pen " << k.pen_width);
    // 24 x 18 leaves room for the largest case with its pen: (4, 4, 17, 14) with pen 3 ends at
    // column 17 and row 14. If the canvas clipped a shape, the bounding box and the mirror checks
    // would no longer describe the ellipse.
    Canvas c = Paper(24, 18, k.pen_width, false);
    c.Ellipse(k.x1, k.y1, k.x2, k.y2);
    const Rect r = Inked(c);
    // A wide pen reaches (w - 1) / 2 pixels inside the edge and w / 2 outside.
    const int out = k.pen_width / 2;
    // For (5, 5, 16, 12) with pen 4, out is 2 and the ink must span 3, 3 to 18, 14. A pen of 1
    // gives out 0, so the ink ends exactly at the box.
    EXPECT_EQ(r.left, k.x1 - out);
    EXPECT_EQ(r.top, k.y1 - out);
    EXPECT_EQ(r.right, k.x2 + out);
    EXPECT_EQ(r.bottom, k.y2 + out);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const Colour p = c.bitmap().Pixel(x, y);
        // The -1 is needed because right is exclusive: with left 3 and right 18, column 3 mirrors
        // to 17. Comparing colours, not just ink, makes the inner edge of the stroke symmetric
        // too.
        EXPECT_EQ(p, c.bitmap().Pixel(r.left + r.right - 1 - x, y))
            << "left/right " << x << "," << y;
        EXPECT_EQ(p, c.bitmap().Pixel(x, r.top + r.bottom - 1 - y))
            << "top/bottom " << x << "," << y;
      }
    // The centre is brush and the outline is closed: every row and column of the box starts
    // with pen.
    if (k.x2 - k.x1 > 2 * k.pen_width && k.y2 - k.y1 > 2 * k.pen_width) {
      // Checked only where the box is more than twice the pen's width both ways, since otherwise
      // the strokes of opposite sides can meet and leave no brush. The one-pixel-wide case and the
      // pen 4 case, whose height 7 is not above 8, are left out.
      EXPECT_EQ(c.bitmap().Pixel((k.x1 + k.x2) / 2, (k.y1 + k.y2) / 2), kBrush);
    }
    for (int y = r.top; y < r.bottom; ++y) {
      int x = r.left;
      while (c.bitmap().Pixel(x, y) == kPaper) ++x;
      // The first pixel that is not paper must belong to the outline. A gap in it would let a
      // brush pixel come first in that row.
      EXPECT_EQ(c.bitmap().Pixel(x, y), kPen) << "row " << y;
    }
  }
}

// The box is 15 x 11. A corner width of 0 gives square corners whatever the corner height, corners
// as big as the box give the ellipse, bigger ones are cut down to the box, and negative sizes
// count by their magnitude.
TEST(CanvasRoundRect, ExtremeCornersGiveBoxAndEllipse) {
  struct Case {
    int rw, rh;
    bool like_ellipse;
  };
  for (const Case k : {Case{0, 0, false}, Case{0, 9, false}, Case{15, 11, true}, Case{99, 99, true},
                       Case{-15, -11, true}}) {
    for (int pen : {1, 3}) {
      // Both canvases have the same size, pen and brush, so any difference in the pictures comes
      // from the shape calls alone.
      Canvas round = Paper(20, 16, pen, false), plain = Paper(20, 16, pen, false);
      round.RoundRect(2, 3, 17, 14, k.rw, k.rh);
      if (k.like_ellipse) {
        plain.Ellipse(2, 3, 17, 14);
      } else {
        plain.Rectangle(2, 3, 17, 14);
      }
      EXPECT_EQ(Show(Grid(round)), Show(Grid(plain))) << k.rw << "x" << k.rh << " pen " << pen;
    }
  }
}

// The end point is left unpainted but becomes the pen position. Where the line passes midway
// between two pixels it keeps to the row it started in, so direction matters: from (0, 0) to (4,
// 1) column 2 is in row 0, and drawn back from (4, 1) it is in row 1. A line from a point to
// itself has no points and leaves no dot.
TEST(CanvasLine, LeavesOutTheLastPointAndMovesThePen) {
  struct Case {
    const char* what;
    int pen_width, x0, y0, x1, y1;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"horizontal", 1, 1, 1, 5, 1, {"......", ".PPPP.", "......"}},
      {"leftwards", 1, 5, 1, 1, 1, {"......", "..PPPP", "......"}},
      {"vertical", 1, 2, 0, 2, 3, {"..P.", "..P.", "..P.", "...."}},
      {"diagonal", 1, 0, 0, 4, 4, {"P....", ".P...", "..P..", "...P.", "....."}},
      {"diagonal back", 1, 4, 4, 0, 0, {".....", ".P...", "..P..", "...P.", "....P"}},
      {"shallow", 1, 0, 0, 6, 2, {"PP.....", "..PPP..", ".....P.", "......."}},
      {"a tie stays on the start's side", 1, 0, 0, 4, 1, {"PPP..", "...P.", "....."}},
      {"the same tie drawn back", 1, 4, 1, 0, 0, {".P...", "..PPP", "....."}},
      {"a line to its own start draws nothing", 1, 2, 2, 2, 2, {"....", "....", "....", "...."}},
      {"horizontal, pen 3",
       3,
       2,
       3,
       6,
       3,
       {"........", "........", ".PPPPPP.", ".PPPPPP.", ".PPPPPP.", "........", "........"}},
      {"vertical, pen 3",
       3,
       2,
       1,
       2,
       4,
       {".PPP..", ".PPP..", ".PPP..", ".PPP..", ".PPP..", "......", "......"}},
      {"diagonal, pen 3",
       3,
       2,
       2,
       6,
       6,
       {"........", ".PPP....", ".PPPP...", ".PPPPP..", "..PPPPP.", "...PPPP.", "....PPP.",
        "........"}},
      {"pen 5 stamps round discs",
       5,
       3,
       3,
       4,
       3,
       {"........", "..PPP...", ".PPPPP..", ".PPPPP..", ".PPPPP..", "..PPP...", "........"}},
  };
  for (const Case& k : cases) {
    const int w = static_cast<int>(k.expected[0].size()), h = static_cast<int>(k.expected.size());
    Canvas c = Paper(w, h, k.pen_width, false);
    c.MoveTo(k.x0, k.y0);
    c.LineTo(k.x1, k.y1);
    EXPECT_EQ(Show(Grid(c)), Show(k.expected)) << k.what;
    // The position is checked after each line, including the one of zero length, because a
    // following LineTo starts from it.
    EXPECT_EQ(c.PenX(), k.x1) << k.what;
    EXPECT_EQ(c.PenY(), k.y1) << k.what;
  }
}

// The first line paints columns 0 to 2 and leaves out 3; the second starts at 3 and paints 3 and
// 4. Only the final end point, column 5, stays paper. Were the pen left on the last painted pixel
// instead, the join would still look right but the position would be wrong for later lines.
TEST(CanvasLine, JoinedLinesLeaveNoGap) {
  Canvas c = Paper(6, 4, 1, false);
  c.MoveTo(0, 1);
  c.LineTo(3, 1);
  c.LineTo(5, 1);
  EXPECT_EQ(Show(Grid(c)), Show({"......", "PPPPP.", "......", "......"}));
}

// A wide pen's stroke is the disc of its width stamped at every point the thin line has,
// at any slope and where it leaves the canvas.
TEST(CanvasLine, WidePenStrokeIsItsDiscAtEveryPoint) {
  // The margin must exceed the reach of the widest pen. Some thin points fall outside even the
  // larger canvas, but those lie at least 24 pixels from the small one, too far for a disc 9 wide
  // to touch it.
  constexpr int kSize = 24, kMargin = 24;
  for (int width = 2; width <= 9; ++width) {
    for (int k = 0; k < 80; ++k) {
      // Lines across the canvas, along its edges and passing it by.
      const int x0 = (k * 7) % 64 - 20, y0 = (k * 11) % 64 - 20;
      // The remainders spread the lines over many slopes: the end lies within 10 columns and 15
      // rows of the start, in either direction. Some k may give a line of no length, for which
      // both pictures must stay empty.
      const int x1 = x0 + (k * 13 + width) % 21 - 10, y1 = y0 + (k * 5 + 3 * width) % 31 - 15;
      Canvas wide = Paper(kSize, kSize, width, false);
      wide.MoveTo(x0, y0);
      wide.LineTo(x1, y1);
      // The thin line on a larger canvas gives every point, also those off the small one.
      Canvas thin = Paper(kSize + 2 * kMargin, kSize + 2 * kMargin, 1, false);
      // Shifting both ends by the same margin keeps the slope and the choice at ties, so the
      // points are those of the wide line moved by 24, 24.
      thin.MoveTo(x0 + kMargin, y0 + kMargin);
      thin.LineTo(x1 + kMargin, y1 + kMargin);
      Canvas stamped = Paper(kSize, kSize, 1, false);
      // The brush takes the pen's colour so that the ellipse below becomes a solid disc instead of
      // a ring around blue.
      stamped.SetBrushColour(kPen);
      // The disc starts half a width before the point, rounded down. Width 5 covers offsets -2 to
      // 2, while width 4 covers -2 to 1, so an even pen has its extra pixel to the left and above.
      const int lo = -(width / 2);
      for (int y = 0; y < thin.Height(); ++y) {
        for (int x = 0; x < thin.Width(); ++x) {
          if (thin.bitmap().Pixel(x, y) != kPen) continue;
          const int px = x - kMargin + lo, py = y - kMargin + lo;
          stamped.Ellipse(px, py, px + width, py + width);
        }
      }
      ASSERT_EQ(Show(Grid(wide)), Show(Grid(stamped)))
          << "pen " << width << " from " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
  }
}

// A shape looks the same wherever it is drawn, whole or cut by the canvas's edges, and
// whatever was drawn before it.
TEST(CanvasShapes, SameShapeAnywhereGivesTheSamePixels) {
  // The corner sizes choose the shape: equal to w and h for an ellipse, 0 for a box, between them
  // for a round box. Pens go from thin to nearly as wide as the shape.
  struct Shape {
    int w, h, rw, rh, pen;
    bool clear;
  };
  const Shape shapes[] = {{9, 9, 9, 9, 1, false},   {12, 7, 12, 7, 3, true},
                          {15, 10, 6, 4, 2, false}, {14, 14, 14, 14, 6, false},
                          {8, 11, 0, 0, 4, false},  {10, 10, 10, 10, 9, true}};
  constexpr int kSize = 40, kAt = 12;
  for (const Shape& s : shapes) {
    // The reference lies well inside the canvas. The widest shape ends at column 27 and the pens
    // reach a few pixels beyond, so nothing of it is cut off.
    Canvas whole = Paper(kSize, kSize, s.pen, s.clear);
    whole.RoundRect(kAt, kAt, kAt + s.w, kAt + s.h, s.rw, s.rh);
    // The smallest shift puts the box's exclusive right edge at column 0, so that at most the
    // outer part of the stroke is visible. Steps of 3 and 5 give many different cuts at the edges
    // without trying each position.
    for (int dx = -kAt - s.w; dx <= kAt + s.w; dx += 3) {
      for (int dy = -kAt - s.h; dy <= kAt + s.h; dy += 5) {
        // Bitmaps of two widths in turn, as the field's layers and the screen are.
        const int width = (dx + dy) % 2 == 0 ? kSize : kSize + 13;
        Canvas moved = Paper(width, kSize, s.pen, s.clear);
        // The remainders can be negative, so this shape varies in size and sometimes has its
        // corners reversed. The fill then wipes its pixels, leaving only whatever state the
        // drawing code keeps between shapes to affect the next one.
        moved.Ellipse(1, 1, 4 + dx % 7, 5 + dy % 3);  // another shape first
        moved.FillRect({0, 0, width, kSize}, kPaper);
        moved.RoundRect(kAt + dx, kAt + dy, kAt + dx + s.w, kAt + dy + s.h, s.rw, s.rh);
        for (int y = 0; y < kSize; ++y) {
          for (int x = 0; x < kSize; ++x) {
            // Moves the coordinates back by the shift to find the same point of the reference.
            // They can fall outside its bitmap, where the comparison relies on Pixel giving black,
            // the paper colour. On the wider canvas just the first 40 columns are compared.
            ASSERT_EQ(moved.bitmap().Pixel(x, y), whole.bitmap().Pixel(x - dx, y - dy))
                << s.w << "x" << s.h << " pen " << s.pen << " moved " << dx << "," << dy << " at "
                << x << "," << y;
          }
        }
      }
    }
  }
}

// A bitmap whose every pixel has its own colour bits.
Bitmap Numbered(int w, int h, Colour base = 0) {
  // The column takes the low 9 bits and the row those above, so (3, 2) is 3 + 2 * 512 = 1027.
  // Colours stay distinct as long as the width is at most 512. The base must use a bit above the
  // coordinates; it then tells which bitmap a copied pixel came from.
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, base | static_cast<Colour>(x | (y << 9)));
  return b;
}

// The source is 2 x 2 on a canvas 3 wide. Its black pixel at (1, 1) adds no bits, and column 2
// lies beyond it and stays as it was.
TEST(CanvasCopy, OrCopyCombinesBitsInsideBothBitmaps) {
  Canvas c(3, 2);
  c.bitmap().SetPixel(0, 0, 0x0F0F00);
  c.bitmap().SetPixel(1, 0, 0x000001);
  Bitmap src(2, 2, 0x00F0F0);
  src.SetPixel(1, 1, 0);
  c.OrCopy(0, 0, src);
  EXPECT_EQ(c.bitmap().Pixel(0, 0), 0x0FFFF0u);
  EXPECT_EQ(c.bitmap().Pixel(1, 0), 0x00F0F1u);
  EXPECT_EQ(c.bitmap().Pixel(0, 1), 0x00F0F0u);
  EXPECT_EQ(c.bitmap().Pixel(1, 1), 0u);
  EXPECT_EQ(c.bitmap().Pixel(2, 0), 0u) << "outside the source";
}

// Plain, OR and transparent copies against the rule applied pixel by pixel, for blocks that
// stick out of either bitmap on every side, or lie far away.
TEST(CanvasCopy, ClippedCopiesMatchThePixelRule) {
  struct Case {
    int dx, dy, width, height, sx, sy;
  };
  const Case cases[] = {{0, 0, 5, 4, 0, 0},
                        {2, 1, 5, 4, 0, 0},
                        {-2, -1, 5, 4, 0, 0},
                        {1, 1, 3, 2, 2, 1},
                        {0, 0, 9, 9, -3, -2},
                        {4, 3, 2, 2, 3, 2},
                        {-3, 0, 20, 20, 1, 1},
                        {0, 0, -5, 4, 0, 0},
                        {INT_MIN, 0, 5, 4, 0, 0},
                        {INT_MAX, INT_MAX, 5, 4, 0, 0},
                        {0, 0, INT_MAX, INT_MAX, INT_MIN, 0},
                        {-2, -2, INT_MAX, INT_MAX, 0, 0}};
  // The two bases differ, so a pixel of the result shows whether it was copied or kept, as well as
  // which position it had.
  const Bitmap src = Numbered(5, 4, 0x800000);
  const Bitmap start = Numbered(7, 6, 0x010000);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy << " " << k.width << "x" << k.height
                                    << " from " << k.sx << "," << k.sy);
    Canvas plain(7, 6), ored(7, 6);
    plain.bitmap() = start, ored.bitmap() = start;
    plain.Copy(k.dx, k.dy, k.width, k.height, src, k.sx, k.sy);
    ored.OrCopy(k.dx, k.dy, k.width, k.height, src, k.sx, k.sy);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) {
        // 64-bit arithmetic is needed because x minus INT_MIN does not fit an int. The offset into
        // the block is found first and then added to the source origin: with origin (-3, -2),
        // canvas (3, 2) reads source (0, 0), while canvas (0, 0) would read (-3, -2) and is left
        // alone.
        const int64_t ox = int64_t{x} - k.dx, oy = int64_t{y} - k.dy;
        const int64_t sx = k.sx + ox, sy = k.sy + oy;
        const bool hit = ox >= 0 && oy >= 0 && ox < k.width && oy < k.height && sx >= 0 &&
                         sy >= 0 && sx < src.Width() && sy < src.Height();
        // Zero stands for no copy, which is right for the OR since it adds no bits; the plain copy
        // looks at hit instead and expects the old pixel. A negative width makes hit false
        // everywhere, so such a block draws nothing.
        const Colour s = hit ? src.Pixel(static_cast<int>(sx), static_cast<int>(sy)) : 0;
        EXPECT_EQ(plain.bitmap().Pixel(x, y), hit ? s : start.Pixel(x, y)) << x << "," << y;
        EXPECT_EQ(ored.bitmap().Pixel(x, y), start.Pixel(x, y) | s) << x << "," << y;
      }
  }
}

TEST(CanvasCopy, TransparentPictureKeepsTheKeyColour) {
  // a shares its red with b and its blue with the black key: the whole colour decides.
  const Colour a = Rgb(9, 2, 0), b = Rgb(9, 9, 9), k = Rgb(0, 0, 0);
  Picture pic;
  pic.bitmap = Bitmap(3, 2);
  // Top row a k b, bottom row b a k: the bottom-left pixel is b.
  const Colour px[2][3] = {{a, k, b}, {b, a, k}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pic.bitmap.SetPixel(x, y, px[y][x]);
  const Colour bg = Rgb(200, 100, 50);
  struct Case {
    const char* what;
    std::function<void(Picture&)> set;
    Colour expected[2][3];
  };
  const Case cases[] = {
      {"opaque", [](Picture&) {}, {{a, k, b}, {b, a, k}}},
      {"fixed black", [&](Picture& p) { p.SetTransparentFixed(k); }, {{a, bg, b}, {b, a, bg}}},
      {"automatic: bottom-left",
       [](Picture& p) { p.SetTransparentAuto(); },
       {{a, k, bg}, {bg, a, k}}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the transparency set by one from carrying over to the next.
    Picture p = pic;
    c.set(p);
    Canvas canvas(5, 4);
    canvas.bitmap().Fill(bg);
    canvas.Draw(1, 1, p);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        // The picture is 3 x 2 and drawn at (1, 1), so it covers columns 1 to 3 and rows 1 to 2;
        // the border around it must keep the background.
        const bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
        EXPECT_EQ(canvas.bitmap().Pixel(x, y), in ? c.expected[y - 1][x - 1] : bg)
            << c.what << " at " << x << "," << y;
      }
    // Partly off the canvas: the visible part still follows the key.
    Canvas edge(2, 2);
    edge.bitmap().Fill(bg);
    // Shifted one column left, canvas (0, 0) shows picture column 1 of the top row and canvas (1,
    // 1) shows column 2 of the bottom row. Both are the black k, so the background is expected
    // there just in the fixed black case.
    edge.Draw(-1, 0, p);
    EXPECT_EQ(edge.bitmap().Pixel(0, 0), c.expected[0][1]) << c.what;
    EXPECT_EQ(edge.bitmap().Pixel(1, 1), c.expected[1][2]) << c.what;
  }
}

// The screen is 3/2 the size of the field, so each two field columns fill three screen columns,
// the first of them twice; rows do the same.
TEST(CanvasStretch, FieldToScreenMapsEveryPixel) {
  const Bitmap field = Numbered(300, 400);
  Canvas screen(450, 600);
  screen.StretchCopy(Rect{0, 0, 450, 600}, field, Rect{0, 0, 300, 400});
  struct Map {
    int dst, src;
  };
  // Destination d takes source floor(d * 2 / 3).
  const Map columns[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {448, 298}, {449, 299}};
  const Map rows[] = {{0, 0}, {1, 0}, {2, 1}, {300, 200}, {598, 398}, {599, 399}};
  for (const Map& c : columns)
    for (const Map& r : rows)
      EXPECT_EQ(screen.bitmap().Pixel(c.dst, r.dst), field.Pixel(c.src, r.src))
          << c.dst << "," << r.dst;
  // Field colours are unique, so counting distinct colours on the screen shows that no field row
  // or column was skipped.
  const std::set<Colour> seen(screen.bitmap().Pixels().begin(), screen.bitmap().Pixels().end());
  EXPECT_EQ(seen.size(), 300u * 400u) << "every field pixel reaches the screen";
  // Every pixel by the rule, the rows that repeat the one above them among them.
  int wrong = 0;
  // Counts the mismatches and checks the total once, so a wrong scale gives one failure instead of
  // up to 270,000.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 450; ++x)
      wrong += screen.bitmap().Pixel(x, y) != field.Pixel(x * 2 / 3, y * 2 / 3);
  EXPECT_EQ(wrong, 0);
}

// Positions scale with the full rectangles before clipping, so cutting off part of the destination
// must not change the scale: with the destination starting at -1, canvas (0, 0) is its second
// column and row and reads source (1, 1), index 5. In the huge destination the canvas lies just
// past the middle, so its pixels read column 2 and row 2, index 10. Spans of 2^32 - 1 do not fit
// an int.
TEST(CanvasStretch, RectanglesOutsideTheSourceAndTheCanvas) {
  const Bitmap src = Numbered(4, 4, 0x100000);
  const Colour bg = 0x000042;
  struct Case {
    const char* what;
    Rect dst, src;
    std::vector<std::vector<int>> expected;  // source index x + 4 y, -1 black, -2 untouched
  };
  const Case cases[] = {
      {"halving", {0, 0, 2, 2}, {0, 0, 4, 4}, {{0, 2, -2}, {8, 10, -2}, {-2, -2, -2}}},
      {"source past its bitmap reads black",
       {0, 0, 3, 3},
       {2, 2, 5, 5},
       {{10, 11, -1}, {14, 15, -1}, {-1, -1, -1}}},
      {"destination partly off the canvas",
       {-1, -1, 2, 2},
       {0, 0, 3, 3},
       {{5, 6, -2}, {9, 10, -2}, {-2, -2, -2}}},
      {"inverted destination does nothing",
       {2, 2, 0, 0},
       {0, 0, 4, 4},
       {{-2, -2, -2}, {-2, -2, -2}, {-2, -2, -2}}},
      {"empty source does nothing",
       {0, 0, 3, 3},
       {1, 1, 1, 3},
       {{-2, -2, -2}, {-2, -2, -2}, {-2, -2, -2}}},
      {"huge destination",
       {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       {0, 0, 4, 4},
       {{10, 10, 10}, {10, 10, 10}, {10, 10, 10}}},
      {"huge source",
       {0, 0, 3, 3},
       {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
  };
  for (const Case& k : cases) {
    Canvas c(3, 3);
    c.bitmap().Fill(bg);
    c.StretchCopy(k.dst, src, k.src);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        const int e = k.expected[y][x];
        // Decodes the index by the source width of 4: 14 is column 2, row 3. Black and untouched
        // are kept apart by the background, which is not black.
        const Colour want = e == -2 ? bg : e == -1 ? 0 : src.Pixel(e % 4, e / 4);
        EXPECT_EQ(c.bitmap().Pixel(x, y), want) << k.what << " at " << x << "," << y;
      }
  }
}

// Source and destination are the same bitmap. The last pixel reads (404, 539), which an in-place
// copy from top to bottom would already have overwritten, so the old picture is needed throughout.
// The zoom takes the middle 360 x 480, and the centre (225, 300) maps to itself.
TEST(CanvasStretch, ZoomOntoItselfReadsTheOldPicture) {
  Canvas c(450, 600);
  c.bitmap() = Numbered(450, 600);
  const Bitmap before = c.bitmap();
  c.StretchCopy(Rect{0, 0, 450, 600}, c.bitmap(), Rect{45, 60, 405, 540});
  EXPECT_EQ(c.bitmap().Pixel(0, 0), before.Pixel(45, 60));
  EXPECT_EQ(c.bitmap().Pixel(449, 599), before.Pixel(404, 539));
  EXPECT_EQ(c.bitmap().Pixel(225, 300), before.Pixel(45 + 225 * 360 / 450, 60 + 300 * 480 / 600));
}

// Arguments near the limits of int must be clipped without overflow. A shape covering everything
// shows only brush because its outline lies off the canvas, while the box on rows 1 and 2 is two
// rows high, so both are outline.
TEST(CanvasClip, FarCoordinatesNeitherCrashNorSpill) {
  struct Case {
    const char* what;
    std::function<void(Canvas&)> draw;
    std::vector<std::string> expected;
  };
  const int kFar = 1'000'000'000;
  const std::vector<std::string> untouched = {"....", "....", "...."};
  const Case cases[] = {
      {"rectangle covering everything",
       [](Canvas& c) { c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
       {"BBBB", "BBBB", "BBBB"}},
      {"rectangle rows only",
       [&](Canvas& c) { c.Rectangle(-kFar, 1, kFar, 3); },
       {"....", "PPPP", "PPPP"}},
      {"rectangle far away", [&](Canvas& c) { c.Rectangle(kFar, kFar, kFar + 5, kFar + 5); },
       untouched},
      {"wide pen at the edge of int",
       [](Canvas& c) {
         c.SetPenWidth(7);
         // Pen 7 reaches 3 pixels past the edge, so the stroke's limits go beyond INT_MAX here and
         // below INT_MIN in the next call.
         c.Rectangle(INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX);
         c.Rectangle(INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 2);
       },
       untouched},
      {"ellipse covering everything",
       [](Canvas& c) { c.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
       {"BBBB", "BBBB", "BBBB"}},
      {"ellipse far away", [&](Canvas& c) { c.Ellipse(-kFar, -kFar, -kFar + 9, -kFar + 9); },
       untouched},
      {"round box covering everything",
       [](Canvas& c) { c.RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN); },
       {"BBBB", "BBBB", "BBBB"}},
      {"line across int",
       [](Canvas& c) {
         c.MoveTo(INT_MIN, INT_MIN);
         // The line has about four billion points, of which three fall on this 4 x 3 canvas. They
         // must be the same pixels as those of a short diagonal through (0, 0).
         c.LineTo(INT_MAX, INT_MAX);
       },
       {"P...", ".P..", "..P."}},
      {"line far away",
       [&](Canvas& c) {
         c.SetPenWidth(9);
         c.MoveTo(-kFar, kFar);
         c.LineTo(kFar, kFar);
       },
       untouched},
      {"line from far away through a row",
       [&](Canvas& c) {
         c.MoveTo(-kFar, 1);
         c.LineTo(kFar, 1);
       },
       {"....", "PPPP", "...."}},
      {"fill far",
       [](Canvas& c) {
         c.FillRect(Rect{INT_MIN, INT_MIN, INT_MAX, 1}, kPen);
       },
       {"PPPP", "....", "...."}},
      {"text far away",
       [](Canvas& c) {
         c.TextOut(INT_MAX, INT_MAX, "テキスト");
         c.TextOut(INT_MIN, INT_MIN, "テキスト");
       },
       untouched},
  };
  for (const Case& k : cases) {
    Canvas c = Paper(4, 3, 1, false);
    k.draw(c);
    EXPECT_EQ(Show(Grid(c)), Show(k.expected)) << k.what;
  }
}

// Height is points * 96 / 72, rounded to the nearest pixel: 10 points give 13.33 and so 13, while
// 8 give 10.67 and so 11.
TEST(CanvasFont, PointsBecomePixelsAtNinetySixAnInch) {
  struct Case {
    int points, pixels;
  };
  const Case cases[] = {{9, 12}, {10, 13}, {12, 16}, {15, 20}, {8, 11}, {11, 15}, {0, 0}};
  Canvas c(1, 1);
  for (const Case& k : cases) {
    c.SetFontSize(k.points);
    EXPECT_EQ(c.font().height, k.pixels) << k.points << " points";
  }
}

TEST(CanvasText, SolidBrushFillsTheCellThenDrawsGlyphs) {
  // Cell size and glyph pixels need a real font, so without one the test is skipped rather than
  // failed.
  if (!FontsAvailable()) GTEST_SKIP() << "no Japanese font installed";
  const Colour ink = Rgb(0, 255, 0), bg = Rgb(10, 10, 10);
  for (bool clear : {false, true}) {
    Canvas c(80, 30);
    c.bitmap().Fill(bg);
    c.SetBrushColour(kBrush);
    if (clear) c.SetBrushClear();
    c.font().height = 16;
    c.font().colour = ink;
    const Size cell = c.TextExtent("ネコ");
    // An empty cell would leave the checks on its inside with no pixels to look at.
    ASSERT_GT(cell.width, 0);
    ASSERT_GT(cell.height, 0);
    c.TextOut(5, 4, "ネコ");
    int glyph_pixels = 0;
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) {
        const bool in = x >= 5 && x < 5 + cell.width && y >= 4 && y < 4 + cell.height;
        const Colour p = c.bitmap().Pixel(x, y);
        if (!in) {
          EXPECT_EQ(p, bg) << x << "," << y;
        } else if (p == ink) {
          ++glyph_pixels;
        } else {
          // Pixels in the cell are either the exact ink or the exact backing, so smoothed glyph
          // edges would fail here.
          EXPECT_EQ(p, clear ? bg : kBrush) << x << "," << y;
        }
      }
    // The glyph shapes depend on the installed font, so this asks just for a visible amount of
    // ink.
    EXPECT_GT(glyph_pixels, 20) << (clear ? "clear" : "solid");
  }
}

// A canvas that keeps its ink must count every pixel it draws: whatever is not black has to
// lie in an inked band, or clearing and merging the layer would leave it or miss it. The
// shapes start on the bands' edges (multiples of 32), where a pen reaching out of its
// bounds crosses into the band before.
TEST(CanvasInk, EveryDrawnPixelLiesInAnInkedBandAndClearingLeavesBlack) {
  // One black corner pixel matches the key, so the transparent path of Draw is used. The picture
  // is placed to stick out of the layer to the right and below.
  Picture sprite;
  sprite.bitmap = Bitmap(40, 30, 0x00FF00);
  sprite.bitmap.SetPixel(0, 29, 0x000000);
  sprite.SetTransparentFixed(0x000000);
  const Bitmap pattern(80, 90, 0x0A0B0C);
  struct InkCase {
    const char* what;
    int width;
    std::function<void(Canvas&)> draw;
  };
  const std::vector<InkCase> cases = {
      {"thin box", 300, [](Canvas& c) { c.Rectangle(31, 40, 97, 45); }},
      {"box with pen 0", 300, [](Canvas& c) { c.SetPenWidth(0), c.Rectangle(64, 64, 65, 65); }},
      {"wide outline past the edge", 300,
       [](Canvas& c) { c.SetPenWidth(9), c.Rectangle(288, -3, 330, 64); }},
      {"ellipse with a wide pen", 300,
       [](Canvas& c) { c.SetPenWidth(13), c.Ellipse(96, 96, 128, 192); }},
      {"reversed round box", 300, [](Canvas& c) { c.RoundRect(200, 300, 150, 250, 20, 30); }},
      {"outline only", 300,
       [](Canvas& c) { c.SetBrushClear(), c.SetPenWidth(4), c.Ellipse(32, 5, 64, 33); }},
      {"thick diagonal line", 300,
       [](Canvas& c) { c.SetPenWidth(11), c.MoveTo(32, 390), c.LineTo(288, 20); }},
      {"text in a large bold italic font", 300,
       [](Canvas& c) {
         // Slanted bold strokes can lean out of the measured cell, and the clear brush leaves them
         // as the only pixels drawn, so their own reach has to be counted as ink.
         c.font().height = 40, c.font().bold = true, c.font().italic = true;
         c.font().colour = 0xFFFFFF;
         c.SetBrushClear();
         c.TextOut(64, 200, "ライフUP Wjy");
       }},
      {"text on a solid brush", 300, [](Canvas& c) { c.TextOut(-5, 390, "GAME"); }},
      {"filled rectangle", 300,
       [](Canvas& c) {
         c.FillRect({33, 1, 34, 399}, 0x010101);
       }},
      {"transparent picture", 300, [&](Canvas& c) { c.Draw(270, 380, sprite); }},
      {"copy and OR copy", 300,
       [&](Canvas& c) {
         c.Copy(-20, 50, 80, 90, pattern, 0, 0);
         c.OrCopy(250, 250, pattern);
       }},
      {"stretch", 300,
       [&](Canvas& c) {
         c.StretchCopy({100, 10, 230, 50}, pattern, {0, 0, 40, 20});
       }},
      {"far coordinates", 300, [](Canvas& c) { c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }},
      {"written through the bitmap", 300, [](Canvas& c) { c.bitmap().SetPixel(299, 0, 0x0000FF); }},
      {"wide canvas, bands of 64", 3000,
       [](Canvas& c) { c.SetPenWidth(3), c.Ellipse(2900, 10, 3010, 50), c.Rectangle(0, 0, 2, 2); }},
  };
  for (const InkCase& k : cases) {
    Canvas c(k.width, 400);
    c.TrackInk();
    c.ClearToBlack();
    // A cleared canvas must report no ink, or the later checks would pass whatever was drawn. The
    // step of 7 rows is less than a band, so the sample passes through each of them in the middle
    // column.
    for (int y = 0; y < c.Height(); y += 7) ASSERT_FALSE(c.MayHoldInk(k.width / 2, y)) << k.what;
    c.SetPenColour(0x3040FF);
    c.SetBrushColour(0x80FF20);
    // Twice, with a clear between, so that the second drawing starts from a cleared canvas.
    for (int round = 0; round < 2; ++round) {
      k.draw(c);
      // Read through a const view: writable access to the bitmap would ink all of it.
      const Bitmap& drawn = std::as_const(c).bitmap();
      int64_t lit = 0;
      for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
          if (drawn.Pixel(x, y) == 0) continue;
          ++lit;
          // The promise runs one way: a lit pixel must be reported, but a black one may be
          // reported as well, since bands are coarser than pixels.
          ASSERT_TRUE(c.MayHoldInk(x, y)) << k.what << " at " << x << "," << y;
        }
      }
      ASSERT_GT(lit, 0) << k.what;
      // Merging only the inked bands gives what merging the whole layer gives.
      Canvas by_ink(k.width, 400), whole(k.width, 400);
      // The background is not black and both targets start alike, so a lit band missed by the
      // merge shows as a difference.
      by_ink.bitmap().Fill(0x100000), whole.bitmap().Fill(0x100000);
      // Passing the canvas lets the merge use its ink record; the call below passes the bare
      // bitmap, which has none, and so reads the whole area.
      by_ink.OrCopy(0, 0, c);
      whole.OrCopy(0, 0, c.Width(), c.Height(), drawn, 0, 0);
      ASSERT_TRUE(by_ink.bitmap() == whole.bitmap()) << k.what;
      c.ClearToBlack();
      // drawn refers to the canvas's own bitmap, so it shows the cleared state. A band with
      // unrecorded ink would survive the clear and differ from a new black bitmap.
      ASSERT_TRUE(drawn == Bitmap(k.width, 400)) << k.what;
    }
  }
  // A new size, wider than 64 bands of 32 columns, is all black and keeps counting ink.
  Canvas resized(300, 400);
  // Tracking is switched on before the resize and has to survive it, with the bands fitted to the
  // new width: 64 bands of 32 would end at column 2048, short of the ink drawn at 2490.
  resized.TrackInk();
  resized.SetSize(2500, 50);
  EXPECT_FALSE(resized.MayHoldInk(2400, 10));
  resized.FillRect({2490, 10, 2500, 12}, 0xFFFFFF);
  EXPECT_TRUE(resized.MayHoldInk(2499, 11));
  EXPECT_FALSE(resized.MayHoldInk(100, 11));
  // A small drawing inks its own neighbourhood, not the whole layer.
  Canvas small(300, 400);
  small.TrackInk();
  small.ClearToBlack();
  small.FillRect({10, 10, 12, 12}, 0xFFFFFF);
  EXPECT_TRUE(small.MayHoldInk(11, 11));
  // The distant points are on the same row and the same column as the drawing, so ink has to be
  // limited both across and down.
  EXPECT_FALSE(small.MayHoldInk(200, 11));
  EXPECT_FALSE(small.MayHoldInk(11, 200));
}

// An OR merge of a layer that keeps its ink onto another canvas at an offset, partly
// outside it, reads the same pixels as the plain merge.
TEST(CanvasInk, MergeAtAnOffsetMatchesThePlainMerge) {
  Canvas layer(300, 400);
  layer.TrackInk();
  layer.ClearToBlack();
  layer.SetPenWidth(5);
  for (int i = 0; i < 12; ++i) {
    // Red and green add up to 255 in each of the 12 colours, so no line is black and lost to the
    // comparison.
    layer.SetPenColour(Rgb(20 * i, 255 - 20 * i, 7 * i));
    layer.MoveTo(25 * i, 0);
    layer.LineTo(299 - 20 * i, 399);
  }
  // The offsets place the layer wholly inside, cut at the left, cut at the top and right, and cut
  // at the bottom. Shifts such as -33 are no multiple of a band, so the bands must be moved along
  // with the pixels.
  for (const auto& [dx, dy] :
       std::vector<std::pair<int, int>>{{0, 0}, {-33, 17}, {190, -250}, {5, 399}}) {
    Canvas by_ink(450, 600), whole(450, 600);
    by_ink.bitmap().Fill(0x000101), whole.bitmap().Fill(0x000101);
    by_ink.OrCopy(dx, dy, layer);
    // Without the const view the layer would be inked all over after the first offset, and the
    // later merges would no longer test skipping.
    whole.OrCopy(dx, dy, 300, 400, std::as_const(layer).bitmap(), 0, 0);
    EXPECT_TRUE(by_ink.bitmap() == whole.bitmap()) << dx << "," << dy;
  }
}

// A blind canvas writes no pixel and inks nothing through any operation, but its pen still
// moves, so that the first frame drawn after blind ones starts where they left it.
TEST(CanvasBlind, NoOperationWritesAPixelButThePenMoves) {
  Picture sprite;
  sprite.bitmap = Bitmap(8, 8, 0x00FF00);
  const Bitmap pattern(20, 20, 0x0A0B0C);
  Canvas layer(64, 64);
  layer.TrackInk();
  layer.ClearToBlack();
  layer.FillRect({0, 0, 4, 4}, 0xFFFFFF);  // ink in the first band only
  Canvas c(64, 64);
  c.TrackInk();
  // Writable access inks the whole canvas, and the colour is not black, so a clear or a black fill
  // that got through would show.
  c.bitmap().Fill(0x123456);
  const Bitmap before = std::as_const(c).bitmap();
  c.SetBlind(true);
  c.SetPenWidth(3);
  c.Rectangle(1, 1, 30, 30);
  c.Ellipse(5, 5, 60, 60);
  c.RoundRect(0, 0, 64, 64, 9, 9);
  c.MoveTo(2, 3);
  c.LineTo(50, 40);
  c.TextOut(3, 3, "ライフUP");
  c.FillRect({0, 0, 64, 64}, 0);
  c.OrCopy(0, 0, pattern);
  // Merges from a layer with its own ink record, a separate path from the plain bitmap above; the
  // blind state of the target has to stop both.
  c.OrCopy(40, 40, layer);
  c.Copy(0, 0, 20, 20, pattern, 0, 0);
  c.StretchCopy({0, 0, 64, 64}, pattern, {0, 0, 20, 20});
  c.Draw(10, 10, sprite);
  c.ClearToBlack();
  EXPECT_TRUE(std::as_const(c).bitmap() == before);
  // If the blind clear dropped the record without clearing pixels, the real clear at the end would
  // skip those bands and leave the old colour behind.
  EXPECT_TRUE(c.MayHoldInk(63, 63)) << "the ink it had is kept for the next clear";
  // The position is the end of the LineTo; the text, fills and copies after it do not move the
  // pen.
  EXPECT_EQ(c.PenX(), 50);
  EXPECT_EQ(c.PenY(), 40);
  c.SetBlind(false);
  c.ClearToBlack();
  EXPECT_TRUE(std::as_const(c).bitmap() == Bitmap(64, 64));
}

}  // namespace
}  // namespace v6
