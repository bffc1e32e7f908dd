// Text in the window's boxes: memos wrap their lines at their width, labels draw with smooth
// edges, and a label that fits its text shows a line too long for it whole, smaller and on
// the same baseline, where a plain label cuts it.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/fonts.h"
#include "tests/ink_box.h"

namespace v6 {
namespace {

#define REQUIRE_FONTS() \
  if (!FontsAvailable()) GTEST_SKIP() << "no Japanese font installed"

constexpr Colour kBack = 0x00004600, kInk = 0x007AF30C;

Font EntryFont(int height = 13) {
  Font f;
  f.height = height, f.bold = true, f.italic = true, f.colour = kInk;
  return f;
}

using v6test::InkBox;

TEST(TextBox, MemoWrapsLongLinesAtItsWidthInsideItsMargin) {
  REQUIRE_FONTS();
  const std::string text =
      "ネコタ：叫びが二つ増えて、弾も倍になって、どんどん成長するらしい\rユリ：ほしい";
  for (bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "word wrap" : "no wrap");
    ControlTree t;
    Memo& m = t.Add<Memo>(t.root(), "memo");
    m.SetBounds(10, 10, 200, 120);
    m.font = EntryFont();
    m.colour = kBack;
    m.text = text;
    m.word_wrap = wrap;
    Canvas c(kClientWidth, kClientHeight);
    t.Paint(c);
    const std::vector<std::string> lines = TextLines(m.font, m.text, 200 - 2 * kMemoMargin, wrap);
    ASSERT_EQ(lines.back(), "ユリ：ほしい");
    if (wrap) {
      EXPECT_GT(lines.size(), 2u);
    } else {
      EXPECT_EQ(lines.size(), 2u);
    }
    std::string first;  // the long line, whole across its wrapped lines
    for (size_t i = 0; i + 1 < lines.size(); ++i) first += lines[i];
    EXPECT_EQ(first, text.substr(0, text.find('\r')));
    // Each line's ink lies in its own band of one line height, inside the margin.
    const int lh = LineHeight(m.font);
    for (size_t i = 0; i < lines.size(); ++i) {
      const int top = 10 + kMemoMargin + static_cast<int>(i) * lh;
      const Rect ink = InkBox(c.bitmap(), Rect{10, top, 210, top + lh}, kBack);
      EXPECT_LT(ink.left, ink.right) << "line " << i << " shows";
      if (wrap) {
        EXPECT_GE(ink.left, 10 + kMemoMargin - 1) << i;
        EXPECT_LE(ink.right, 210 - kMemoMargin + 1) << i;
      }
    }
    const int below = 10 + kMemoMargin + static_cast<int>(lines.size()) * lh + 2;
    const Rect rest = InkBox(c.bitmap(), Rect{10, below, 210, 130}, kBack);
    EXPECT_GE(rest.left, rest.right) << "nothing below the last line";
  }
}

TEST(TextBox, LabelsDrawWithSmoothEdges) {
  REQUIRE_FONTS();
  ControlTree t;
  Label& l = t.Add<Label>(t.root(), "l");
  l.SetBounds(0, 0, 300, 20);
  l.colour = kBack;
  l.font = EntryFont(12);
  l.text = "弾:120 距離:1000Km";
  Canvas c(kClientWidth, kClientHeight);
  t.Paint(c);
  int full = 0, blended = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 300; ++x) {
      const Colour p = c.bitmap().Pixel(x, y);
      full += p == kInk;
      blended += p != kInk && p != kBack;
    }
  EXPECT_GT(full, 0);
  EXPECT_GT(blended, full / 4);
}

TEST(TextBox, ALabelThatFitsItsTextShowsALongLineWholeOnTheSameBaseline) {
  REQUIRE_FONTS();
  Font status;
  status.height = 12, status.bold = true, status.colour = 0xFFFFFF;
  struct Case {
    const char* line;
    bool too_wide;
    int least_height;  // the fitted line is at least this tall
  };
  const Case cases[] = {
      {"ブルーボム:ΦΦΦΦΦΦΦΦΦ", true, 10},
      {"(Hi-score:60000000pt.)", true, 12},
      {"(Hi-score:2147483647pt.)", true, 12},
      {"Exp.:2147483647/2147483647", true, 10},
      // Sixteen bombs, as many as a cat can gather: whole, though small.
      {"ブルーボム:ΦΦΦΦΦΦΦΦΦΦΦΦΦΦΦΦ", true, kSmallestFittedHeight},
      {"HP:3", false, 12},
      {"ブルーボム:ΦΦΦ", false, 12},
  };
  constexpr int kWidth = 149;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(MeasureText(status, k.line).width > kWidth, k.too_wide);
    const Font fitted = FitToWidth(status, k.line, kWidth);
    EXPECT_LE(MeasureText(fitted, k.line).width, kWidth);
    if (!k.too_wide) {
      EXPECT_EQ(fitted.height, status.height);
      EXPECT_EQ(fitted.spacing, status.spacing);
    }
    // As large as it can be, and never closer than a sixth of the height.
    EXPECT_GE(fitted.height, k.least_height);
    EXPECT_GE(fitted.spacing, -fitted.height / 6);

    Rect ink[2];
    for (bool shrink : {false, true}) {
      ControlTree t;
      Label& l = t.Add<Label>(t.root(), "state_l");
      l.SetBounds(100, 10, kWidth, 25);
      l.colour = kBack;
      l.font = status;
      l.text = std::string(k.line) + "\rLV:0";
      l.shrink_to_fit = shrink;
      Canvas c(kClientWidth, kClientHeight);
      t.Paint(c);
      ink[shrink] = InkBox(c.bitmap(), Rect{100, 10, 100 + kWidth, 10 + 12}, kBack);
      // Drawn on its own with the fitted font and no box to cut it, the line is the same.
      Bitmap alone(kClientWidth, kClientHeight, kBack);
      const Font drawn = shrink ? fitted : status;
      const int dy = FontAscent(status) - FontAscent(drawn);
      DrawText(alone, 100, 10 + dy, drawn, k.line, Rect{0, 0, kClientWidth, 10 + 12},
               TextEdges::Smooth);
      const Rect whole = InkBox(alone, Rect{0, 0, kClientWidth, 10 + 12}, kBack);
      const bool cut = whole.right > 100 + kWidth;
      EXPECT_EQ(cut, !shrink && k.too_wide);
      if (!cut) {
        for (int y = 10; y < 22; ++y)
          for (int x = 100; x < 100 + kWidth; ++x)
            ASSERT_EQ(c.bitmap().Pixel(x, y), alone.Pixel(x, y)) << x << "," << y;
      }
    }
    // The smaller line stands on the baseline of the full-size one.
    EXPECT_LE(std::abs(ink[true].bottom - ink[false].bottom), 1);
  }
}

}  // namespace
}  // namespace v6
