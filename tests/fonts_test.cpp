// Text drawing: crisp glyphs stay inside the measured cell in the font's one colour, smooth
// ones blend onto the background at the same places and keep small bold kanji open, the
// styles change the shapes as they should, clipping holds, and bad UTF-8 is skipped safely.
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace v6 {
namespace {

constexpr Colour kInk = Rgb(255, 255, 0), kPaper = Rgb(20, 40, 60);

#define REQUIRE_FONTS() \
  if (!FontsAvailable()) GTEST_SKIP() << "no Japanese font installed"

Font MakeFont(int height, bool bold = false, bool italic = false,
              FontFace face = FontFace::Proportional) {
  Font f;
  f.height = height, f.bold = bold, f.italic = italic, f.colour = kInk, f.face = face;
  return f;
}

Bitmap Drawn(const Font& font, std::string_view text, int x = 6, int y = 4, int w = 320,
             int h = 60) {
  Bitmap b(w, h, kPaper);
  DrawText(b, x, y, font, text, Rect{0, 0, w, h});
  return b;
}

int Ink(const Bitmap& b) {
  int n = 0;
  for (Colour c : b.Pixels()) n += c == kInk;
  return n;
}

TEST(Text, JapaneseGlyphsStayInsideTheMeasuredCell) {
  REQUIRE_FONTS();
  struct Case {
    Font font;
    const char* text;
  };
  const Case cases[] = {
      {MakeFont(12), "ヴァルカナⅥ"},
      {MakeFont(13), "ステージ１　クリア！"},
      {MakeFont(16, true), "ボーナス＋５０００"},
      {MakeFont(21, true), "▼"},
      {MakeFont(12, false, false, FontFace::Fixed), "ＭＳ ゴシック 123"},
      {MakeFont(20, true, false, FontFace::Fixed), "あいうえお"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.text << " at " << c.font.height << (c.font.bold ? " bold" : ""));
    const Size cell = MeasureText(c.font, c.text);
    ASSERT_GT(cell.width, 0);
    EXPECT_GE(cell.height, c.font.height);
    EXPECT_LE(cell.height, c.font.height * 3 / 2);
    const Bitmap b = Drawn(c.font, c.text);
    int left = INT_MAX, right = INT_MIN;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const Colour p = b.Pixel(x, y);
        if (p == kPaper) continue;
        EXPECT_EQ(p, kInk) << "monochrome, no blending, at " << x << "," << y;
        EXPECT_TRUE(x >= 6 && x < 6 + cell.width && y >= 4 && y < 4 + cell.height)
            << "outside the cell at " << x << "," << y;
        left = std::min(left, x), right = std::max(right, x);
      }
    // The ink spans the cell, not one corner of it.
    EXPECT_LT(left - 6, cell.width / 4 + 2);
    EXPECT_GT(right - 6, cell.width * 3 / 4 - 2);
  }
}

Bitmap DrawnSmooth(const Font& font, std::string_view text, Colour paper = kPaper) {
  Bitmap b(320, 60, paper);
  DrawText(b, 6, 4, font, text, Rect{0, 0, 320, 60}, TextEdges::Smooth);
  return b;
}

// The box around every pixel that differs from the paper.
Rect InkBox(const Bitmap& b, Colour paper) {
  Rect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      if (b.Pixel(x, y) == paper) continue;
      r.left = std::min(r.left, x), r.top = std::min(r.top, y);
      r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
    }
  return r;
}

// How far a pixel has gone from the paper towards the ink, 0..255, by its green channel
// (the one where the two differ most).
int Coverage(Colour p, Colour paper = kPaper) {
  return (GreenOf(p) - GreenOf(paper)) * 255 / (GreenOf(kInk) - GreenOf(paper));
}

TEST(Text, SmoothEdgesBlendOntoTheBackgroundInTheCrispPlaces) {
  REQUIRE_FONTS();
  struct Case {
    Font font;
    const char* text;
  };
  const Case cases[] = {
      {MakeFont(12, true), "弾:0 距離:5Km"},
      {MakeFont(13, true, true), "遺跡の浅い層。"},
      {MakeFont(15, false, true), "ずっと昔、翼を持つ猫たち"},
      {MakeFont(16, true), "ＮＥＸＴ BACK"},
      {MakeFont(13, false, true, FontFace::Fixed), "SELECT YOUR CAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.text << " at " << c.font.height << (c.font.bold ? " bold" : ""));
    const Bitmap smooth = DrawnSmooth(c.font, c.text), crisp = Drawn(c.font, c.text);
    int full = 0, partial = 0;
    for (Colour p : smooth.Pixels()) {
      // Each channel lies between the paper's and the ink's: a blend of the two, no other.
      EXPECT_GE(RedOf(p), RedOf(kPaper));
      EXPECT_LE(GreenOf(p), GreenOf(kInk));
      EXPECT_GE(GreenOf(p), GreenOf(kPaper));
      EXPECT_LE(BlueOf(p), BlueOf(kPaper));
      full += p == kInk;
      partial += p != kInk && p != kPaper;
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0) << "grey levels at the edges";
    // The text takes the place the layout measured for it, as the crisp text does.
    const Rect s = InkBox(smooth, kPaper), k = InkBox(crisp, kPaper);
    EXPECT_LE(std::abs(s.left - k.left), 1);
    EXPECT_LE(std::abs(s.right - k.right), 1);
    EXPECT_LE(std::abs(s.top - k.top), 1);
    EXPECT_LE(std::abs(s.bottom - k.bottom), 1);
    const Size cell = MeasureText(c.font, c.text);
    EXPECT_GE(s.left, 6 - 1);
    EXPECT_LE(s.right, 6 + cell.width + 1);
    EXPECT_GE(s.top, 4);
    EXPECT_LE(s.bottom, 4 + cell.height);
  }
}

TEST(Text, SmoothEdgesTakeTheColourOfWhatLiesBeneath) {
  REQUIRE_FONTS();
  const Font f = MakeFont(13, true, true);
  const Colour dark = Rgb(0, 0x20, 0), light = Rgb(0, 0x80, 0);
  const Bitmap on_dark = DrawnSmooth(f, "サテライト２", dark);
  const Bitmap on_light = DrawnSmooth(f, "サテライト２", light);
  int edges = 0;
  for (size_t i = 0; i < on_dark.Pixels().size(); ++i) {
    const Colour a = on_dark.Pixels()[i], b = on_light.Pixels()[i];
    // The same glyph pixels are touched on either background; full ink is the same ink,
    // and an edge pixel is lighter over the lighter background.
    EXPECT_EQ(a == dark, b == light) << i;
    if (a == kInk) {
      EXPECT_EQ(b, kInk) << i;
    }
    if (a != dark && a != kInk) {
      EXPECT_GE(GreenOf(b), GreenOf(a)) << i;
      ++edges;
    }
  }
  EXPECT_GT(edges, 0);
}

TEST(Text, SmallBoldKanjiStayOpenWhenSmooth) {
  REQUIRE_FONTS();
  // Dense kanji at the sizes of the status column and the encyclopedia: emboldened whole
  // pixels fill their inner gaps into a block; smooth ones keep a share of the box dark.
  for (int height : {12, 13, 14}) {
    for (const char* kanji : {"弾", "距", "離", "層", "遺", "跡"}) {
      const Font f = MakeFont(height, true);
      const Bitmap crisp = Drawn(f, kanji), smooth = DrawnSmooth(f, kanji);
      auto open_share = [](const Bitmap& b) {
        const Rect box = InkBox(b, kPaper);
        int open = 0;
        for (int y = box.top; y < box.bottom; ++y)
          for (int x = box.left; x < box.right; ++x) open += Coverage(b.Pixel(x, y)) < 128;
        return open * 100 / (box.Width() * box.Height());
      };
      SCOPED_TRACE(testing::Message() << kanji << " at " << height);
      EXPECT_GE(open_share(smooth), 20);
      EXPECT_GT(open_share(smooth), open_share(crisp));
    }
  }
}

TEST(Text, BoldIsWiderAndHeavierItalicLeansAtTheSameAdvance) {
  REQUIRE_FONTS();
  for (int height : {12, 16, 24}) {
    const char* text = "ヴァルカナ";
    const Font regular = MakeFont(height), bold = MakeFont(height, true),
               italic = MakeFont(height, false, true);
    const Size r = MeasureText(regular, text), b = MeasureText(bold, text),
               i = MeasureText(italic, text);
    EXPECT_GT(b.width, r.width) << height;
    EXPECT_EQ(b.height, r.height) << height;
    EXPECT_EQ(i.width, r.width) << height;
    const Bitmap plain = Drawn(regular, text);
    EXPECT_GT(Ink(Drawn(bold, text)), Ink(plain) * 6 / 5) << height;
    // Slanting moves the top of the glyphs right and the bottom left.
    const Bitmap slanted = Drawn(italic, text);
    EXPECT_NE(slanted, plain) << height;
    auto first_ink_x = [](const Bitmap& bm, int y0, int y1) {
      for (int x = 0; x < bm.Width(); ++x)
        for (int y = y0; y < y1; ++y)
          if (bm.Pixel(x, y) == kInk) return x;
      return INT_MAX;
    };
    const int top = 4 + r.height / 4, mid = 4 + r.height / 2;
    EXPECT_GT(first_ink_x(slanted, 4, top) - first_ink_x(slanted, mid, 4 + r.height),
              first_ink_x(plain, 4, top) - first_ink_x(plain, mid, 4 + r.height))
        << height;
  }
}

TEST(Text, LargerFontsMeasureLarger) {
  REQUIRE_FONTS();
  Size last{0, 0};
  for (int height : {9, 12, 15, 20, 32}) {
    const Size s = MeasureText(MakeFont(height), "スコア");
    EXPECT_GT(s.width, last.width) << height;
    EXPECT_GT(s.height, last.height) << height;
    last = s;
  }
}

TEST(Text, FixedFaceGivesEveryFullWidthCharacterOneAdvance) {
  REQUIRE_FONTS();
  const Font fixed = MakeFont(16, false, false, FontFace::Fixed);
  const Font prop = MakeFont(16);
  const int one = MeasureText(fixed, "Ｗ").width;
  ASSERT_GT(one, 0);
  for (const char* text : {"ｉｉｉｉ", "ＷＷＷＷ", "あ。ー★"}) {
    EXPECT_EQ(MeasureText(fixed, text).width, 4 * one) << text;
  }
  EXPECT_EQ(MeasureText(fixed, "iiii").width, MeasureText(fixed, "WWWW").width);
  EXPECT_LT(MeasureText(prop, "iiii").width, MeasureText(prop, "WWWW").width);
}

TEST(Text, NothingToDrawDrawsNothing) {
  REQUIRE_FONTS();
  const Font f = MakeFont(14);
  EXPECT_EQ(MeasureText(f, "").width, 0);
  EXPECT_EQ(MeasureText(MakeFont(0), "あ").width, 0);
  EXPECT_EQ(MeasureText(MakeFont(-5), "あ").width, 0);
  const Bitmap paper(320, 60, kPaper);
  for (std::string_view text :
       {std::string_view(""), std::string_view("   "), std::string_view("\x80\xBF\xC0\xF8", 4)}) {
    EXPECT_EQ(Drawn(f, text), paper) << "text of " << text.size() << " bytes";
  }
  EXPECT_EQ(Drawn(MakeFont(0), "あ"), paper);
}

TEST(Text, BrokenUtf8IsSkippedByteByByte) {
  REQUIRE_FONTS();
  const Font f = MakeFont(14);
  struct Case {
    std::string_view text;
  };
  // Each text is "あb" with broken sequences around it: a stray continuation, a truncated
  // three-byte sequence, an overlong slash, a surrogate, a value past U+10FFFF.
  const Case cases[] = {
      {std::string_view("\x80\xE3\x81\x82"
                        "b",
                        5)},
      {std::string_view("\xE3\x81\xE3\x81\x82"
                        "b",
                        6)},
      {std::string_view("\xE3\x81\x82\xC0\xAF"
                        "b",
                        6)},
      {std::string_view("\xED\xA0\x80\xE3\x81\x82"
                        "b",
                        7)},
      {std::string_view("\xE3\x81\x82\xF4\x90\x80\x80"
                        "b",
                        8)},
      {std::string_view("\xE3\x81\x82"
                        "b\xE3",
                        5)},
  };
  const Bitmap clean = Drawn(f, "あb");
  const Size clean_size = MeasureText(f, "あb");
  for (const Case& c : cases) {
    EXPECT_EQ(MeasureText(f, c.text).width, clean_size.width) << testing::PrintToString(c.text);
    EXPECT_EQ(Drawn(f, c.text), clean) << testing::PrintToString(c.text);
  }
}

TEST(Text, ClipRectangleAndFarPositionsAreRespected) {
  REQUIRE_FONTS();
  const Font f = MakeFont(20, true);
  const char* text = "ネコの弾幕";
  const Bitmap whole = Drawn(f, text);
  const Rect clip{20, 8, 70, 18};
  Bitmap clipped(320, 60, kPaper);
  DrawText(clipped, 6, 4, f, text, clip);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      EXPECT_EQ(clipped.Pixel(x, y), in ? whole.Pixel(x, y) : kPaper) << x << "," << y;
    }
  EXPECT_GT(Ink(clipped), 0);

  // Text hanging over the bitmap's edges is cut, wherever it starts.
  const Bitmap paper(320, 60, kPaper);
  for (auto [x, y] : {std::pair{INT_MIN, 0},
                      {INT_MAX, 0},
                      {0, INT_MIN},
                      {0, INT_MAX},
                      {-1'000'000'000, -1'000'000'000}}) {
    Bitmap b(320, 60, kPaper);
    DrawText(b, x, y, f, text, Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_EQ(b, paper) << x << "," << y;
  }
  Bitmap edge(30, 10, kPaper);
  DrawText(edge, -12, -6, f, text, Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  EXPECT_GT(Ink(edge), 0) << "the visible part of text hanging off the top-left";
}

TEST(Text, UnknownCharactersStillAdvance) {
  REQUIRE_FONTS();
  const Font f = MakeFont(16);
  // A private-use code point has no glyph: the face's stand-in glyph keeps its place.
  EXPECT_GT(MeasureText(f, "\xEE\x80\x80").width, 0);
  EXPECT_GT(MeasureText(f,
                        "a\xEE\x80\x80"
                        "b")
                .width,
            MeasureText(f, "ab").width);
}

}  // namespace
}  // namespace v6
