// The message boxes' text: the message is broken into lines at the box's width by the
// Japanese rules with nothing lost, and every text of the box is drawn with smooth edges
// inside the box.
#include "platform/modal_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/font_utf8.h"
#include "platform/fonts.h"
#include "platform/line_break.h"
#include "tests/ink_box.h"

namespace v6 {
namespace {

#define REQUIRE_FONTS() \
  if (!FontsAvailable()) GTEST_SKIP() << "no Japanese font installed"

constexpr Colour kBack = 0x00402010;  // what lies under the box

ModalBox Message(std::string text) {
  ModalBox b;
  b.caption = "valkana6";
  b.text = std::move(text);
  return b;
}

ModalBox Question(std::string text) {
  ModalBox b;
  b.kind = ModalBox::Kind::YesNo;
  b.caption = "確認";
  b.text = std::move(text);
  return b;
}

// A record error in Japanese, with its folder's name `extra` characters longer: the line
// ends fall on different characters, 。 and 」 among them.
std::string JapaneseRecordError(int extra) {
  const std::string kana = "ねこのしっぽのさきっぽのほうにあるはこ";  // three bytes each
  const std::string folder = "ヴァルカナ" + kana.substr(0, 3 * extra);
  return "記録ファイル「/ホーム/" + folder +
         "/記録/my.dat」の七行目は数ではありませんでした。読めた行までの記録で始めます。"
         "元のファイルは「my.dat.bad-1」として残してあります。閉じるときに新しい記録を書きます。"
         "\r別の行「ここ」。";
}

std::vector<ModalBox> Boxes() {
  std::vector<ModalBox> boxes;
  for (int extra = 0; extra < 14; ++extra) boxes.push_back(Message(JapaneseRecordError(extra)));
  boxes.push_back(Message("GAME CLEAR!!"));
  boxes.push_back(Question("最高スコア等の記録を初期状態に戻します"));
  std::string path = "/tmp";
  while (path.size() < 160) path += "/valkana6_records_folder";
  boxes.push_back(
      Message("Cannot open file \"" + path + "/dat/my.dat\": No such file or directory"));
  return boxes;
}

std::optional<char32_t> FirstChar(const std::string& s) { return Utf8Reader(s).Next(); }

std::optional<char32_t> LastChar(const std::string& s) {
  size_t i = s.size();
  while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
  if (i == 0) return std::nullopt;
  return Utf8Reader(std::string_view(s).substr(i - 1)).Next();
}

// The lines as a break at any character that fits would give them (how the box once broke).
std::vector<std::string> AnyCharacterLines(const std::string& para, const Font& f, int width) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < para.size();) {
    size_t n = 1;
    while (i + n < para.size() && (static_cast<unsigned char>(para[i + n]) & 0xC0) == 0x80) ++n;
    const std::string next = lines.back() + para.substr(i, n);
    if (!lines.back().empty() && MeasureText(f, next).width > width) {
      lines.push_back(para.substr(i, n));
    } else {
      lines.back() = next;
    }
    i += n;
  }
  return lines;
}

TEST(ModalBoxText, LinesFollowTheBreakingRulesAndKeepEveryCharacter) {
  REQUIRE_FONTS();
  const Font font = ModalTextFont();
  int rule_moved_a_break = 0;  // lines a break at any character would have started wrongly
  for (const ModalBox& box : Boxes()) {
    SCOPED_TRACE(box.text);
    const ModalLayout l = LayOutModalBox(box);
    ASSERT_FALSE(l.lines.empty());
    // The text read back from the lines: a line ends at a line break of the text, or at a
    // break inside a paragraph, where only spaces may be left out.
    size_t at = 0;
    for (size_t i = 0; i < l.lines.size(); ++i) {
      const std::string& line = l.lines[i];
      SCOPED_TRACE("line " + std::to_string(i) + ": " + line);
      if (i > 0) {
        const bool paragraph = at < box.text.size() && box.text[at] == '\r';
        if (paragraph) {
          ++at;
        } else {
          while (at < box.text.size() && box.text[at] == ' ') ++at;
          EXPECT_TRUE(MayEndLine(*LastChar(l.lines[i - 1])));
          EXPECT_TRUE(MayStartLine(*FirstChar(line)));
        }
      }
      ASSERT_EQ(box.text.compare(at, line.size(), line), 0) << "at byte " << at;
      at += line.size();
      EXPECT_LE(MeasureText(font, line).width, kModalMaxTextWidth);
    }
    EXPECT_EQ(at, box.text.size()) << "characters were lost at the end";

    // The box follows its text: a text that had to be broken fills most of the widest box,
    // the short ones keep a small box, and the lines lie inside it.
    int widest = 0;
    for (const std::string& line : l.lines)
      widest = std::max(widest, MeasureText(font, line).width);
    const size_t paragraphs = 1 + std::count(box.text.begin(), box.text.end(), '\r');
    if (l.lines.size() > paragraphs) {
      EXPECT_GT(l.frame.Width(), (kClientWidth - 20) * 9 / 10);
    } else {
      EXPECT_LT(l.frame.Width(), kClientWidth / 2);
    }
    EXPECT_GE(l.text_left, l.text_area.left);
    EXPECT_LE(l.text_left + widest, l.text_area.right);
    EXPECT_LE(l.text_top + static_cast<int>(l.lines.size()) * l.line_height, l.text_area.bottom);

    const std::string first = box.text.substr(0, box.text.find('\r'));
    const std::vector<std::string> naive = AnyCharacterLines(first, font, kModalMaxTextWidth);
    for (size_t i = 1; i < naive.size(); ++i)
      rule_moved_a_break += !MayStartLine(*FirstChar(naive[i]));
  }
  // The table holds breaks that the rules had to move.
  EXPECT_GT(rule_moved_a_break, 0);
}

using v6test::InkBox;

// The pixels of an area that differ from the paper: all of them, and those of a grey level
// strictly between paper and ink (a one-bit text has none).
struct Edges {
  int inked = 0, between = 0;
};
Edges CountEdges(const Bitmap& b, Rect area, Colour paper, Colour ink) {
  Edges e;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const Colour p = b.Pixel(x, y);
      e.inked += p != paper;
      e.between += p != paper && p != ink;
    }
  return e;
}

TEST(ModalBoxText, EveryTextIsDrawnSmoothInsideTheBox) {
  REQUIRE_FONTS();
  const Colour ink = ModalTextFont().colour;
  for (const ModalBox& box : Boxes()) {
    SCOPED_TRACE(box.text);
    const ModalLayout l = LayOutModalBox(box);
    Canvas c(kClientWidth, kClientHeight);
    c.FillRect({0, 0, kClientWidth, kClientHeight}, kBack);
    PaintModalBox(c, box, 1);
    const Bitmap& b = c.bitmap();

    // Nothing outside the box.
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x) {
        const bool inside =
            x >= l.frame.left && x < l.frame.right && y >= l.frame.top && y < l.frame.bottom;
        if (!inside) {
          ASSERT_EQ(b.Pixel(x, y), kBack) << x << "," << y;
        }
      }

    // Each line's ink lies in its own band, whole: paper is left on both sides of it, so
    // no line is cut at the box's edge.
    const Colour paper = b.Pixel(l.text_area.left + 2, l.text_area.top + 2);
    ASSERT_NE(paper, kBack);
    const Rect& area = l.text_area;
    for (size_t i = 0; i < l.lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i) + ": " + l.lines[i]);
      const int top = l.text_top + static_cast<int>(i) * l.line_height;
      const Rect band = InkBox(b, {area.left, top, area.right, top + l.line_height}, paper);
      ASSERT_LT(band.left, band.right) << "the line shows";
      EXPECT_GE(band.left, area.left + 4);
      EXPECT_LE(band.right, area.right - 4);
    }
    const int below = l.text_top + static_cast<int>(l.lines.size()) * l.line_height;
    const Rect rest = InkBox(b, {area.left, below, area.right, area.bottom}, paper);
    EXPECT_GE(rest.left, rest.right) << "nothing below the last line";
    const Rect above = InkBox(b, {area.left, area.top, area.right, l.text_top}, paper);
    EXPECT_GE(above.left, above.right) << "nothing above the first line";

    // Grey-level edges: the message, the caption and each button's label.
    const Edges text = CountEdges(b, area, paper, ink);
    EXPECT_GT(text.between, text.inked / 4) << "the message";
    const Colour bar = b.Pixel(l.caption.left + 1, l.caption.top + 1);
    const Edges caption = CountEdges(b, l.caption, bar, 0x00FFFFFF);
    EXPECT_GT(caption.between, caption.inked / 4) << "the caption";
    for (int i = 0; i < l.buttons; ++i) {
      // Inside the button's edge and focus mark, only its label is drawn.
      const Rect r = l.button[i];
      const Rect face{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
      const Edges label = CountEdges(b, face, paper, ink);
      EXPECT_GT(label.between, label.inked / 4) << "button " << i << ": " << l.label[i];
    }
  }
}

}  // namespace
}  // namespace v6
