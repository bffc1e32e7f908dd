// From the title into a run: the keys on the title and the cat panel, the cursor, the
// descriptions, the choice of a cat with its awakened forms, and the run's sprites.
#include <gtest/gtest.h>

#include "content/embedded.h"
#include "platform/image_io.h"
#include "tests/session_fixture.h"

namespace v6 {
namespace {

using v6test::RootWithRecords;
using v6test::Session;

// Two Enter presses, both with their releases, go from title to panel to run. Both stages compare
// the whole new log as one string, so an extra sound or a changed order fails just as a missing
// one does.
TEST(RunStart, EnterOpensThePanelAndEnterAgainStartsARunWithCatZero) {
  Session t(RootWithRecords("enter"));
  t.Run("tick");
  // Throws away what start-up and the first tick logged; NewLog gives what was added since its
  // last call, so the next comparison covers the key press alone.
  t.NewLog();
  t.Run("down Enter\nup Enter");
  EXPECT_EQ(t.NewLog(), "1 sound 1 1.wav\n1 music cats.mid\n");
  EXPECT_TRUE(t.form().c.start_box2->visible);
  // Read with the panel already open, so the +1 below belongs to the second Enter, the one that
  // starts the run.
  const int32_t plays = t.world().my.play_count;
  t.Run("down Enter\nup Enter");
  EXPECT_EQ(t.NewLog(), "1 music 1.mid\n1 sound 2 start.wav\n");
  EXPECT_FALSE(t.form().c.start_box->visible);
  EXPECT_FALSE(t.form().c.start_box2->visible);
  EXPECT_EQ(t.world().my.play_count, plays + 1);
  const tmy& my = t.world().my;
  EXPECT_EQ(my.name, "テオン");
  EXPECT_EQ(my.hp, 3);
  EXPECT_EQ(my.energy, 2);
  EXPECT_EQ(my.energy_max, 5);
  EXPECT_EQ(my.exp_step, 10);
  EXPECT_EQ(my.bombs, 3);
  EXPECT_EQ(my.stability, 2);
  EXPECT_EQ(my.speed, 6);
  EXPECT_EQ(my.shout_speed, 15);
  EXPECT_EQ(my.combo_grace, 90);
  EXPECT_EQ(my.barrier, 1);
  EXPECT_EQ(my.score_rate, 1);
  EXPECT_EQ(my.guard, 1);
  EXPECT_EQ(my.x, 150);
  EXPECT_EQ(my.y, 300);
  // The control's maximum has to agree with my.combo_grace, 90 for cat 0.
  EXPECT_EQ(t.form().c.combo_l->max(), 90);
}

// The panel's background is decoded as the panel opens and let go as the run starts; an
// opening after that decodes it again, the same picture.
TEST(RunStart, TheCatPanelsBackgroundIsHeldOnlyWhileThePanelIsOpen) {
  Session t(RootWithRecords("background"));
  const ImageResult stored = DecodeBmp(content::LayoutPicture("cat_background"));
  ASSERT_TRUE(stored.ok);
  // Taken once before the first opening and used through both, so the checks follow one canvas as
  // it is filled and emptied.
  const Canvas& background = t.form().c.Image6->canvas;
  t.Run("tick");
  EXPECT_EQ(background.Width(), 0) << "decoded before the panel opens";
  for (int opening = 0; opening < 2; ++opening) {
    if (opening == 0) {
      t.Run("down Enter\nup Enter");
    } else {
      // The first pass has left the title for a run, so the second opening asks the form directly
      // instead of going through the title's Enter.
      t.form().OpenCatPanel();
    }
    ASSERT_TRUE(t.form().c.start_box2->visible);
    EXPECT_TRUE(background.bitmap() == stored.bitmap) << "opening " << opening;
    t.Run("down Enter\nup Enter");
    ASSERT_FALSE(t.form().c.start_box2->visible);
    EXPECT_EQ(background.Width(), 0) << "kept into the run, opening " << opening;
  }
}

// The counter starts at INT32_MAX and the run start adds one: 2147483647 + 1 must come out as
// -2147483648. Plain signed overflow is undefined in C++, so the increment has to wrap by defined
// means.
TEST(RunStart, ThePlayCountWrapsIn32Bits) {
  Session t(RootWithRecords("plays"));
  t.Run("tick\nset my.play_count 2147483647\ndown Enter\nup Enter\ndown Enter\nup Enter");
  EXPECT_EQ(t.world().my.play_count, INT32_MIN);
}

// The second key-down comes with no key-up between, as auto-repeat sends it: the first opens the
// panel and the second already picks the cat under the cursor, cat 0.
TEST(RunStart, HoldingEnterOnTheTitleChoosesOnTheFirstRepeat) {
  Session t(RootWithRecords("hold"));
  t.Run("down Enter\ndown Enter");
  EXPECT_FALSE(t.form().c.start_box->visible);
  EXPECT_EQ(t.world().chosen_cat, 0);
}

TEST(RunStart, CursorClampsAndJumpsBackFromHiddenCats) {
  struct Case {
    int32_t hi_score;
    int32_t from;
    const char* key;
    int32_t to;
  };
  // Left stops at 0 and Right at 8. A step right onto a cat the high score has not yet revealed
  // goes back to 0: from 2, a score of 0 gives 0 while 600000 gives 3, and from 3 the same 600000
  // gives 0 again.
  const Case cases[] = {
      {0, 0, "Left", 0},        {0, 0, "Right", 1},        {0, 2, "Right", 0},
      {600000, 2, "Right", 3},  {600000, 3, "Right", 0},   {6000000, 5, "Right", 6},
      {2000000, 5, "Right", 0}, {60000000, 8, "Right", 8}, {60000000, 8, "Left", 7},
      {0, 1, "Left", 0},
  };
  for (const Case& c : cases) {
    Session t(RootWithRecords("cursor"));
    t.Run("set my.hi_score " + std::to_string(c.hi_score) + "\ntick\ndown Enter\nup Enter");
    // Placed by hand, so a case can start on any cat without stepping there through the hidden
    // ones.
    t.form().cat_cursor = c.from;
    t.NewLog();
    t.Run(std::string("down ") + c.key);
    EXPECT_EQ(t.form().cat_cursor, c.to) << c.hi_score << " " << c.from << " " << c.key;
    // The selection sound plays even when the cursor stays put, as with Left at 0.
    EXPECT_EQ(t.NewLog(), "1 sound 2 sel.wav\n");
    EXPECT_TRUE(t.world().key_left == 0 && t.world().key_right == 0);  // the panel took the key
  }
}

// Splits a description into its lines.
std::vector<std::string> Lines(const std::string& text) {
  // Splits at carriage returns alone and keeps empty pieces, so "a\r\rb" gives "a", "" and "b";
  // the blank lines of a description therefore count.
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = text.find('\r', start)) != std::string::npos; start = p + 1)
    out.push_back(text.substr(start, p - start));
  out.push_back(text.substr(start));
  return out;
}

// Counting starts at " > ", which leaves out any star in front of it. The step of 3 is the length
// of ★ in UTF-8; without the separator the search begins at npos and the result is 0.
int CountStars(const std::string& line) {
  int n = 0;
  for (size_t p = line.find(" > "); (p = line.find("★", p)) != std::string::npos; p += 3) ++n;
  return n;
}

TEST(RunStart, DescriptionsHaveTheirStructureAndFigures) {
  struct Case {
    uint32_t cat;
    int32_t awake;
    const char* title;
    const char* figures;
    const char* rates;
    int stars[5];
  };
  const Case cases[] = {
      {0,
       0,
       "★テオン",
       "初期HP > 3 / 初期MP > 3 / 最大MP > 5",
       "得点倍率 x1 / レベルアップ速度 C / ボム 3",
       {5, 2, 2, 1, 2}},
      {0,
       2,
       "★覚醒せしテオン",
       "初期HP > 3 / 初期MP > 3 / 最大MP > 5",
       "得点倍率 x5 / レベルアップ速度 C / SHOUT+2 / ボム 7",
       {5, 2, 3, 1, 2}},
      {1,
       0,
       "★アルマ",
       "初期HP > 3 / 初期MP > 2 / 最大MP > 6",
       "得点倍率 x1 / レベルアップ速度 A / ボム 2",
       {1, 1, 3, 3, 4}},
      {1,
       1,
       "★覚醒せしアルマ",
       "初期HP > 3 / 初期MP > 2 / 最大MP > 6",
       "得点倍率 x2 / レベルアップ速度 S / ボム 5",
       {1, 1, 3, 3, 10}},
      {2,
       0,
       "★ロビン",
       "初期HP > 2 / 初期MP > 2 / 最大MP > 4",
       "得点倍率 x2 / レベルアップ速度 F / ボム 1",
       {5, 6, 1, 2, 1}},
      {2,
       1,
       "★覚醒せしロビン",
       "初期HP > 2 / 初期MP > 2 / 最大MP > 3",
       "得点倍率 x1 / レベルアップ速度 SSS / ボム 2",
       {5, 6, 1, 2, 1}},
      {3,
       0,
       "★ヘルプ！！！",
       "初期HP > 3 / 初期MP > 3 / 最大MP > 4",
       "得点倍率 x3 / レベルアップ速度 A / ボム 9",
       {1, 3, 2, 5, 3}},
      {4,
       0,
       "★ＶＩＣＴＯＲＹ",
       "初期HP > 6 / 初期MP > 4 / 最大MP > 8",
       "得点倍率 x8 / レベルアップ速度 C / ボム 5",
       {6, 3, 5, 0, 0}},
      {5,
       0,
       "★あんこくねこ",
       "初期HP > 3 / 初期MP > 0 / 最大MP > 5",
       "得点倍率 x4 / レベルアップ速度 S / ボム 6",
       {1, 3, 4, 3, 4}},
      {6,
       0,
       "★交響曲12番",
       "初期HP > 5 / 初期MP > 0 / 最大MP > 6",
       "得点倍率 x5 / レベルアップ速度 SS / ボム 4",
       {0, 5, 0, 6, 7}},
      {7,
       0,
       "★Ｃ・ステフ",
       "初期HP > 5 / 初期MP > 0 / 最大MP > 1",
       "得点倍率 x5 / レベルアップ速度 SS / ボム 0",
       {6, 6, 5, 7, 8}},
      {8,
       0,
       "★もふちゃん",
       "初期HP > 3 / 初期MP > 1 / 最大MP > 3",
       "得点倍率 x2 / レベルアップ速度 S / ボム 5",
       {1, 3, 5, 7, 5}},
  };
  const char* labels[5] = {"安定性", "スピード", "弾の速さ", "バリア", "Combo解消猶予"};
  for (const Case& c : cases) {
    Session t(RootWithRecords("info"));
    const char* flags[3] = {"my.awake_cat0", "my.awake_cat1", "my.awake_cat2"};
    // The bound is tested before flags is indexed, as just cats 0 to 2 have a flag; awake is
    // unused for the others.
    if (c.cat <= 2) t.Run("set " + std::string(flags[c.cat]) + " " + std::to_string(c.awake));
    t.form().ShowCatInfo(c.cat);
    const auto lines = Lines(t.form().c.cat_l->text);
    // An assertion, because the loop below reads up to lines[10]: six lines of heading and
    // figures, then five rated ones.
    ASSERT_EQ(lines.size(), 11u) << c.title;
    EXPECT_EQ(lines[0], c.title);
    EXPECT_EQ(lines[1], "");
    EXPECT_FALSE(lines[2].empty()) << c.title;  // the tagline
    EXPECT_EQ(lines[3], c.figures);
    EXPECT_EQ(lines[4], c.rates);
    EXPECT_EQ(lines[5], "");
    for (int i = 0; i < 5; ++i) {
      const std::string& l = lines[6 + i];
      EXPECT_NE(l.find(std::string(labels[i]) + " > "), std::string::npos) << l;
      EXPECT_EQ(CountStars(l), c.stars[i]) << c.title << " " << labels[i];
    }
  }
  Session t(RootWithRecords("info9"));
  const std::string before = t.form().c.cat_l->text;
  // Cat 9 is one past the last, and asking for it leaves the text as it was.
  t.form().ShowCatInfo(9);
  EXPECT_EQ(t.form().c.cat_l->text, before);
}

TEST(RunStart, AwakenedFormNeedsItsFlagAtExactlyOne) {
  struct Case {
    uint32_t cat;
    const char* flag;
    int32_t value;
    const char* name;
    int32_t score_rate;
  };
  // A flag of 2 gives cat 0 its ordinary form and score rate 1 here, although its description at 2
  // carries the awakened title.
  const Case cases[] = {
      {0, "my.awake_cat0", 1, "覚醒せしテオン", 5}, {0, "my.awake_cat0", 2, "テオン", 1},
      {1, "my.awake_cat1", 1, "覚醒せしアルマ", 2}, {1, "my.awake_cat1", 0, "アルマ", 1},
      {2, "my.awake_cat2", 1, "覚醒せしロビン", 1}, {2, "my.awake_cat2", 0, "ロビン", 2},
  };
  for (const Case& c : cases) {
    Session t(RootWithRecords("awake"));
    t.Run("set " + std::string(c.flag) + " " + std::to_string(c.value));
    t.form().SelectCat(c.cat);
    EXPECT_EQ(t.world().my.name, c.name);
    EXPECT_EQ(t.world().my.score_rate, c.score_rate) << c.name;
  }
  Session t(RootWithRecords("awake1"));
  t.Run("set my.awake_cat1 1");
  t.form().SelectCat(1);
  EXPECT_EQ(t.world().my.combo_grace, 250);
  EXPECT_EQ(t.world().my.exp_step, 5);
  EXPECT_EQ(t.world().my.bombs, 5);

  Session u(RootWithRecords("nine"));
  u.NewLog();
  // An unknown cat starts nothing: the title stays up and no sound or music is logged.
  u.form().SelectCat(9);
  EXPECT_TRUE(u.form().c.start_box->visible);
  EXPECT_EQ(u.NewLog(), "");
}

TEST(RunStart, RunStartResetsTheRunAndKeepsWhatItShould) {
  Session t(RootWithRecords("reset"));
  World& w = t.world();
  // Nonzero values go in first, so a zero afterwards proves a reset and an unchanged value proves
  // it was left alone. No tick runs in between, so the results are SelectCat's own.
  w.my.score = 500, w.my.stage = 4, w.my.stage_frame = 700, w.combo = 3, w.lv_bonus = 2;
  w.combo_gauge = 40, w.lv_bonus_gauge = 20, w.shout_key = 2, w.key_left = 1, w.game_over = 1;
  // Items 3 and 5 are both made active because the reset treats them differently: slot 3 is
  // cleared and slot 5 survives.
  w.enemies[600].age = 5, w.bullets[699].age = 3, w.shots[10].age = 4, w.items[3].active = 1;
  w.items[5].active = 1;
  t.form().SelectCat(0);
  EXPECT_EQ(w.my.score, 0);
  EXPECT_EQ(w.my.stage, 0);
  EXPECT_EQ(w.my.stage_frame, 0);
  EXPECT_EQ(w.combo, 0);
  EXPECT_EQ(w.lv_bonus, 0);
  EXPECT_EQ(w.key_left, 0);
  EXPECT_EQ(w.game_over, 0);
  EXPECT_EQ(w.enemies[600].age, 0);
  EXPECT_EQ(w.bullets[699].age, 0);
  EXPECT_EQ(w.items[3].active, 0);
  // Not touched by a run start:
  EXPECT_EQ(w.combo_gauge, 40);
  EXPECT_EQ(w.lv_bonus_gauge, 20);
  EXPECT_EQ(w.shout_key, 2);
  EXPECT_EQ(w.shots[10].age, 4);
  EXPECT_EQ(w.items[5].active, 1);
}

TEST(RunStart, CatTwoSeesTheFallerInSlotZeroUntilAnotherCatIsChosen) {
  const std::string root = RootWithRecords("sprites");
  // Every file gets its own colour or size, so a pixel or a width tells which one a slot was
  // loaded from: blue for e0, red for ea.
  ASSERT_TRUE(WriteFile(root + "/cg/e0.bmp", EncodeBmp24(Bitmap(20, 20, 0x0000FF))));
  ASSERT_TRUE(WriteFile(root + "/cg/ea.bmp", EncodeBmp24(Bitmap(20, 20, 0xFF0000))));
  ASSERT_TRUE(WriteFile(root + "/cg/e5.bmp", EncodeBmp24(Bitmap(60, 60, 0x00FF00))));
  Bitmap cat(30, 30, 0x00FF00);
  // Row 29 is the bottom of this 30-pixel picture. Its odd colour differs from the green fill, so
  // the transparent colour can be traced to this one pixel.
  cat.SetPixel(0, 29, 0x123456);
  ASSERT_TRUE(WriteFile(root + "/cg/my3.bmp", EncodeBmp24(cat)));
  Session t(root);
  World& w = t.world();
  t.form().SelectCat(2);
  EXPECT_EQ(w.sprites[0].bitmap.Pixel(3, 3), 0xFF0000u);
  EXPECT_EQ(w.sprites[5].bitmap.Width(), 60);
  EXPECT_TRUE(w.sprites[1].bitmap.Empty());  // missing file: left as it was
  EXPECT_TRUE(w.sprites[0].transparent);
  // Slot 0 has black as its transparent colour although its picture is solid red, so here the
  // colour is not taken from a corner pixel as it is for the cat.
  EXPECT_EQ(w.sprites[0].TransparentColour(), 0u);
  EXPECT_EQ(w.sprites[kCatSprite].TransparentColour(), 0x123456u);  // its bottom-left pixel
  // A missing cat sprite keeps the previous run's picture.
  t.Run("down X\ntick");
  // Puts the title back by hand so that a second cat can be chosen in the same session, with the
  // first run's sprites still loaded.
  w.game_over = 0;
  t.form().c.start_box->visible = true;
  t.form().SelectCat(0);
  // Blue shows that slot 0 was loaded again from e0.bmp, replacing the red picture cat 2 had put
  // there.
  EXPECT_EQ(w.sprites[0].bitmap.Pixel(3, 3), 0x0000FFu);
  EXPECT_EQ(w.sprites[kCatSprite].bitmap.Pixel(5, 5), 0x00FF00u);
}

}  // namespace
}  // namespace v6
