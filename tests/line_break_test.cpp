// Line breaking: lines fill the width, break between Japanese characters and after spaces,
// and never start with a closing mark, a small kana or a length mark, nor end with an
// opening bracket; a line the rules cannot break still ends at the width.
#include "platform/line_break.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/prose.h"
#include "platform/font_utf8.h"
#include "platform/fonts.h"

namespace v6 {
namespace {

#define REQUIRE_FONTS() \
  if (!FontsAvailable()) GTEST_SKIP() << "no Japanese font installed"

using Lines = std::vector<std::string>;

// In the fixed face every full-width character takes one advance and an ASCII one half,
// so a width of n advances holds exactly n full-width characters.
Font Fixed() {
  Font f;
  f.height = 16;
  f.face = FontFace::Fixed;
  return f;
}

TEST(LineBreak, RulesOfWhichCharactersMayStartOrEndALine) {
  for (char32_t c :
       std::u32string_view(U"。、」』）々ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ？！…")) {
    EXPECT_FALSE(MayStartLine(c)) << static_cast<uint32_t>(c);
    EXPECT_TRUE(MayEndLine(c)) << static_cast<uint32_t>(c);
  }
  for (char32_t c : std::u32string_view(U"「『（")) {
    EXPECT_FALSE(MayEndLine(c)) << static_cast<uint32_t>(c);
    EXPECT_TRUE(MayStartLine(c)) << static_cast<uint32_t>(c);
  }
  for (char32_t c : std::u32string_view(U"あア漢ＡaΦ★")) {
    EXPECT_TRUE(MayStartLine(c)) << static_cast<uint32_t>(c);
    EXPECT_TRUE(MayEndLine(c)) << static_cast<uint32_t>(c);
  }
}

TEST(LineBreak, TableOfParagraphsAndWidths) {
  REQUIRE_FONTS();
  const Font f = Fixed();
  const int one = MeasureText(f, "あ").width;
  ASSERT_GT(one, 0);
  ASSERT_EQ(MeasureText(f, "ab").width, one);
  struct Case {
    const char* para;
    int chars;  // the width, in full-width characters
    Lines lines;
  };
  const Case cases[] = {
      // Japanese breaks between any two characters.
      {"あいうえおかきくけこ", 5, {"あいうえお", "かきくけこ"}},
      {"あいうえおかき", 10, {"あいうえおかき"}},
      // A full stop, a small kana, the iteration mark, the length mark and ？！ take the
      // character before them to the next line rather than start it.
      {"あいうえ。かきく", 4, {"あいう", "え。かき", "く"}},
      {"あいうえっと", 4, {"あいう", "えっと"}},
      {"あいう人々が", 4, {"あいう", "人々が"}},
      {"あいうターン", 4, {"あいう", "ターン"}},
      {"あいうえ？！", 4, {"あいう", "え？！"}},
      {"あいうえャ", 4, {"あいう", "えャ"}},
      // An opening bracket goes down with what it opens.
      {"あいう「えお」", 4, {"あいう", "「えお」"}},
      // Closing marks in a row move back together.
      {"あい「うえ」。お", 5, {"あい「う", "え」。お"}},
      // Nothing on the line may be broken by the rules: it breaks at the width.
      {"あ、、、、、、", 3, {"あ、、", "、、、", "、"}},
      // ASCII words stay whole; the spaces at a break are dropped.
      {"LV BONUS x12", 4, {"LV BONUS", "x12"}},
      {"LVボーナスが上がり", 4, {"LVボーナ", "スが上が", "り"}},
      // A word too wide on its own is split between its letters.
      {"abcdefghij", 2, {"abcd", "efgh", "ij"}},
      // No width at all: one character a line, still never a line of its own for nothing.
      {"あい。", 0, {"あ", "い", "。"}},
      {"", 5, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BreakLines(c.para, f, c.chars * one), c.lines) << c.para << " at " << c.chars;
  }
}

// The characters of a text with its spaces left out: breaking may drop spaces, nothing else.
std::u32string Letters(std::string_view text) {
  std::u32string out;
  for (Utf8Reader r(text); auto c = r.Next();) {
    if (*c != U' ') out += *c;
  }
  return out;
}

TEST(LineBreak, TheGamesProseAtManyWidthsKeepsEveryRule) {
  REQUIRE_FONTS();
  Font f;
  f.height = 13, f.bold = true, f.italic = true;
  std::vector<std::string> texts;
  for (int n = 1; n <= 10; ++n) texts.emplace_back(content::CreatureDescription(n));
  for (int i = 0; i < 15; ++i) texts.emplace_back(content::StoryLine(i));
  for (int i = 0; i < 26; ++i) texts.emplace_back(content::EpilogueLine(i));
  for (const std::string& text : texts) {
    for (int width = 40; width <= 420; width += 19) {
      SCOPED_TRACE(testing::Message() << text << " at " << width);
      const Lines lines = BreakLines(text, f, width);
      std::string joined;
      for (size_t i = 0; i < lines.size(); ++i) {
        const std::u32string l = Letters(lines[i]);
        ASSERT_FALSE(l.empty());
        EXPECT_LE(MeasureText(f, lines[i]).width, width) << lines[i];
        if (i > 0) {
          EXPECT_TRUE(MayStartLine(l.front())) << lines[i];
        }
        if (i + 1 < lines.size()) {
          EXPECT_TRUE(MayEndLine(l.back())) << lines[i];
        }
        joined += lines[i];
      }
      EXPECT_EQ(Letters(joined), Letters(text));
    }
  }
}

}  // namespace
}  // namespace v6
