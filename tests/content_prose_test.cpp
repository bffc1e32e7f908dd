// The game's prose: every text the screens ask for is there, in the numbers of lines the
// screens page through, one line per call, and writable in the game's code page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/prose.h"
#include "content/prose_lines.h"
#include "content/wording.h"
#include "platform/cp932.h"

namespace {

using v6::content::CatTagline;
using v6::content::ChatPage;
using v6::content::CreatureDescription;
using v6::content::EpilogueLine;
using v6::content::StaffCredit;
using v6::content::StoryLine;

// A text the game can show: not empty, one line, and nothing that CP932 cannot hold.
void ExpectOneLine(std::string_view text, const std::string& what) {
  EXPECT_FALSE(text.empty()) << what;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string_view::npos) << what;
  EXPECT_EQ(v6::Utf8ToCp932(text).find('?'), std::string::npos) << what << ": " << text;
}

TEST(Prose, EachSeriesHasExactlyItsLines) {
  struct Series {
    const char* name;
    std::function<std::string_view(int)> line;
    int first, count;
  };
  const Series series[] = {
      {"story", StoryLine, 0, 15},
      {"epilogue", EpilogueLine, 0, 26},
      {"creature", CreatureDescription, 1, 10},
      {"tagline", CatTagline, 0, 12},
      {"staff", StaffCredit, 0, 5},
  };
  for (const Series& s : series) {
    for (int i = s.first; i < s.first + s.count; ++i) {
      ExpectOneLine(s.line(i), std::string(s.name) + " " + std::to_string(i));
    }
    EXPECT_TRUE(s.line(s.first - 1).empty()) << s.name;
    EXPECT_TRUE(s.line(s.first + s.count).empty()) << s.name;
  }
  ExpectOneLine(v6::content::CreditLine(), "credit");
  ExpectOneLine(v6::content::ProducerLine(), "producer");
  EXPECT_NE(v6::content::CreditLine(), StoryLine(14));
}

TEST(Prose, LinesOfASeriesDiffer) {
  for (int i = 0; i < 15; ++i) {
    for (int j = i + 1; j < 15; ++j) EXPECT_NE(StoryLine(i), StoryLine(j));
  }
  for (int i = 0; i < 12; ++i) {
    for (int j = i + 1; j < 12; ++j) EXPECT_NE(CatTagline(i), CatTagline(j));
  }
}

TEST(Prose, ChatPagesAreAboutThirtyLinesJoinedByCarriageReturns) {
  for (int n = 1; n <= 3; ++n) {
    std::string_view page = ChatPage(n);
    EXPECT_EQ(page.find('\n'), std::string_view::npos);
    int lines = 1;
    for (char c : page) lines += c == '\r';
    EXPECT_GE(lines, 25) << n;
    EXPECT_LE(lines, 35) << n;
    EXPECT_EQ(page.find("\r\r"), std::string_view::npos) << n;
    EXPECT_EQ(v6::Utf8ToCp932(page).find('?'), std::string::npos) << n;
  }
  EXPECT_NE(ChatPage(1), ChatPage(2));
  EXPECT_TRUE(ChatPage(0).empty());
  EXPECT_TRUE(ChatPage(4).empty());
}

}  // namespace

namespace {

using v6::content::Language;
using v6::content::ProseLines;

// Each prose file's English twin has a line for each of its lines, none left in Japanese,
// and every line of the other texts' words says something.
TEST(Prose, EnglishTwinsWordEveryLine) {
  for (const char* file :
       {"story", "epilogue", "creatures", "chat_a", "chat_b", "chat_c", "taglines", "credits"}) {
    const auto held = ProseLines(file), shown = ProseLines(std::string("en/") + file);
    EXPECT_EQ(shown.size(), held.size()) << file;
    for (const std::string& line : shown) {
      EXPECT_EQ(v6::Utf8ToCp932(line), line) << file << ": not plain English: " << line;
    }
  }
  const v6::Wording* en = v6::content::WordingFor(Language::English);
  ASSERT_NE(en, nullptr);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(en->Say(StoryLine(i)), ProseLines("en/story")[i]);
  EXPECT_EQ(v6::content::WordingFor(Language::Japanese), nullptr);
}

// The words' patterns: the held text around the holes, each hole worded when it is a known
// text and kept when it is not, line by line; a line no one words shows as held.
TEST(Prose, EnglishWordsFillTheirHoles) {
  const v6::Wording& en = *v6::content::WordingFor(Language::English);
  struct Case {
    const char* held;
    const char* shown;
  };
  const Case cases[] = {
      {"名前覚醒せしテオン", "Name: Awakened Theon"},
      {"距離:1234Km", "Distance:1234km"},
      {"前スコア：12pt. / 最高スコア：3400pt.\r最高コンボ：5Combo / プレイ回数：6回",
       "Last score: 12 pt. / Best score: 3400 pt.\rBest combo: 5 / Games played: 6"},
      {"得点倍率 x5 / レベルアップ速度 C / SHOUT+2 / ボム 7",
       "Score rate x5 / Level-up pace C / SHOUT+2 / Bombs 7"},
      {"得点倍率 x1 / レベルアップ速度 SS / ボム 0", "Score rate x1 / Level-up pace SS / Bombs 0"},
      {"★もふちゃん", "★Fluffy"},
      {"　　減点：－4500点", "  Penalty: -4500 pts"},
      {"HP:3\r\rまだ知らない言葉", "HP:3\r\rまだ知らない言葉"},
      {"エナジー:", "Energy:"},  // a hole may hold nothing: no energy left
      {"ブルーボム:ΦΦ", "Bombs:ΦΦ"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(en.Say(c.held), c.shown) << c.held;
  EXPECT_EQ(v6::content::LanguageNamed("en"), Language::English);
  EXPECT_EQ(v6::content::LanguageNamed("ja"), Language::Japanese);
  EXPECT_FALSE(v6::content::LanguageNamed("EN"));
}

}  // namespace
