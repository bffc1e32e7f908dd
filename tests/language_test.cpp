// The language only words what is shown: a session played in English holds, dumps and
// records exactly what the same session in Japanese does, while its screens and boxes
// speak English.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/headless.h"
#include "content/wording.h"
#include "tests/session_fixture.h"

namespace v6 {
namespace {

using content::Language;

// A session through the story, the encyclopedia and a pattern page (whose first visit
// opens a box), the cat panel, a run with both fire keys and a stage's clear bonus.
constexpr char kScript[] =
    "set my.hi_score 99999999\ntick 2\n"
    "press 100 600\npress 100 600\ntick\n"
    "press 100 540\ntick\nclick 300 620\ntick\nclick 60 280\ntick 3\npress 200 200\ntick\n"
    "click 500 600\ntick\ndown Enter\nup Enter\ntick\nmove 160 210\ntick\n"
    "down Enter\nup Enter\ntick 100\ndown Z\ndown X\ntick 200\nup Z\nup X\n"
    "set my.stage_frame 1010\ntick 100";

struct Played {
  std::string dump, replay, log, status_shown, box_line;
};

Played Play(Language language) {
  Played p;
  // With the build's pictures, so that no box names the folder, which differs.
  const std::string root =
      v6test::RootWithRecords(std::string("language_") + content::LanguageCode(language));
  std::filesystem::copy(
      std::string(V6_BUILD_DIR) + "/cg", root + "/cg",
      std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  {
    v6test::Session s(root, 7, language);
    s.Run(kScript);
    p.dump = DumpState(s.form(), s.s.caption());
    p.status_shown = s.form().c.state_l->ShownText();
    p.log = s.log.str();
    s.Run("close");
  }
  p.replay = v6test::ReadText(root + "/replays/last.v6r");
  const size_t box = p.log.rfind(" box ");  // the pattern page's, the last box
  if (box != std::string::npos) p.box_line = p.log.substr(box, p.log.find('\n', box) - box);
  return p;
}

TEST(Language, EnglishShowsOtherWordsButHoldsDumpsAndRecordsTheSame) {
  const Played ja = Play(Language::Japanese), en = Play(Language::English);
  ASSERT_FALSE(ja.replay.empty());
  EXPECT_TRUE(en.dump == ja.dump) << "the dumps differ";
  EXPECT_TRUE(en.replay == ja.replay) << "the replays differ";
  // The pattern page awakened the first cat, whose name the status column gives.
  EXPECT_NE(ja.dump.find("名前覚醒せしテオン"), std::string::npos) << "the held status text";

  EXPECT_EQ(ja.status_shown.rfind("名前覚醒せしテオン\r", 0), 0u) << ja.status_shown;
  EXPECT_EQ(en.status_shown.rfind("Name: Awakened Theon\r", 0), 0u) << en.status_shown;
  EXPECT_EQ(ja.box_line, " box テオンがパワーアップした!! -> ok");
  EXPECT_EQ(en.box_line, " box Theon has powered up!! -> ok");
}

}  // namespace
}  // namespace v6
