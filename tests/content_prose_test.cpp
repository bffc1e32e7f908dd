// The game's prose: every text the screens ask for is there, in the numbers of lines the
// screens page through, one line per call, and writable in the game's code page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/prose.h"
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
