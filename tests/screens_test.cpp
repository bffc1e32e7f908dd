// The title's screens by mouse: the story, the encyclopedia's pages, the patterns that
// awaken cats, and the record reset with its question.
#include <gtest/gtest.h>

#include "content/prose.h"
#include "tests/session_fixture.h"

namespace v6 {
namespace {

using v6test::RootWithRecords;
using v6test::Session;

TEST(Screens, StoryRunsOverFortyEightPressesAndStartsAgain) {
  Session t(RootWithRecords("story"));
  const auto& mes = t.form().c.mes_l->text;
  struct Step {
    int press;
    std::string text;
  };
  const Step steps[] = {
      {1, std::string(content::StoryLine(0))},
      {15, std::string(content::StoryLine(14))},
      {16, std::string(content::CreditLine())},
      {17, ""},
      {20, std::string(content::EpilogueLine(0))},
      {45, std::string(content::EpilogueLine(25))},
      {46, ""},
      {48, ""},
      {49, std::string(content::StoryLine(0))},
  };
  int done = 0;
  for (const Step& s : steps) {
    for (; done < s.press; ++done) t.Run("press 50 500");  // MESSAGE
    EXPECT_EQ(mes, s.text) << "press " << s.press;
  }
  EXPECT_EQ(t.form().story_page, 1);
  // The band and the story line itself take presses too, of any button.
  t.NewLog();
  t.Run("press 100 600 right\npress 10 630 middle");
  EXPECT_EQ(t.form().story_page, 3);
  EXPECT_EQ(t.NewLog(), "0 sound 1 2.wav\n0 sound 1 2.wav\n");
}

TEST(Screens, EncyclopediaPagesOpenAndCloseByTheirButtons) {
  Session t(RootWithRecords("pages"));
  const auto& k = t.form().c;
  t.NewLog();
  t.Run("press 100 545");  // the score line
  EXPECT_TRUE(k.help_box->visible);
  t.Run("click 260 616");  // NEXT
  EXPECT_FALSE(k.help_box->visible);
  EXPECT_TRUE(k.help_box2->visible);
  t.Run("click 486 602");  // BACK on page 2 does not reopen page 1
  EXPECT_FALSE(k.help_box2->visible);
  EXPECT_FALSE(k.help_box->visible);
  t.Run("press 100 545\nclick 452 616");  // page 1 and its BACK
  EXPECT_FALSE(k.help_box->visible);
  EXPECT_EQ(t.NewLog(),
            "0 sound 1 3.wav\n0 sound 1 3.wav\n0 sound 1 3.wav\n0 sound 1 3.wav\n"
            "0 sound 1 3.wav\n");
}

TEST(Screens, PatternAwakensItsCatOnTheFirstVisitOnly) {
  Session t(RootWithRecords("pattern"));
  const auto& k = t.form().c;
  t.Run("set my.hi_score 8000000\ntick\npress 100 545\nclick 260 616");
  t.NewLog();
  t.Run("click 70 288");  // パターンＡ
  EXPECT_TRUE(k.help_box3->visible);
  EXPECT_FALSE(k.help_box2->visible);
  EXPECT_EQ(t.world().my.awake_cat0, 1);
  EXPECT_EQ(t.NewLog(),
            "1 sound 1 3.wav\n1 sound 1 start.wav\n1 box テオンがパワーアップした!! -> ok\n");
  EXPECT_FALSE(k.Memo1->text.empty());
  t.Run("press 78 74");  // the chat memo brings page 2 back
  EXPECT_FALSE(k.help_box3->visible);
  EXPECT_TRUE(k.help_box2->visible);
  t.NewLog();
  t.Run("click 70 288");  // a second visit shows the page only
  EXPECT_EQ(t.NewLog(), "1 sound 1 3.wav\n");
  t.Run("press 78 74\nclick 70 336");  // パターンC, whose memo hides page B as well
  EXPECT_EQ(t.world().my.awake_cat2, 1);
  t.Run("press 78 66");
  EXPECT_FALSE(k.help_box5->visible);
  EXPECT_TRUE(k.help_box2->visible);
}

TEST(Screens, RecordResetAsksFirstAndLocksAgainOnTheNextTick) {
  Session t(RootWithRecords("reset"));
  t.Run("set my.hi_score 60000000\nset my.play_count 7\nset my.awake_cat1 1\nset my.keep1 5\ntick");
  ASSERT_TRUE(t.form().c.cat[8]->visible);
  t.Run("press 100 545");
  t.NewLog();
  t.Run("answer no\nclick 64 616");  // 記録初期化, answered No
  EXPECT_EQ(t.world().my.hi_score, 60000000);
  EXPECT_EQ(t.NewLog(), "1 sound 1 2.wav\n1 box 最高スコア等の記録を初期状態に戻します -> no\n");
  t.Run("answer yes\nclick 64 616");
  EXPECT_EQ(t.NewLog(),
            "1 sound 1 2.wav\n1 box 最高スコア等の記録を初期状態に戻します -> yes\n"
            "1 sound 1 2.wav\n1 box Done...! -> ok\n1 sound 1 3.wav\n");
  EXPECT_EQ(t.world().my.hi_score, 0);
  EXPECT_EQ(t.world().my.play_count, 0);
  EXPECT_EQ(t.world().my.awake_cat1, 0);
  EXPECT_EQ(t.world().my.keep1, 5);
  EXPECT_TRUE(t.form().c.cat[8]->visible);  // until the next tick
  t.Run("tick");
  EXPECT_FALSE(t.form().c.cat[8]->visible);
}

}  // namespace
}  // namespace v6
