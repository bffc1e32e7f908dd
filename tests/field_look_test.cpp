// The looks that make the field easier to read: over a busy stage 4 the outline puts a
// dark edge round every enemy bullet and fewer score pop-ups are drawn, while the state,
// the random draws and the effects stay as they are, so a replay recorded with them
// verifies; the window's banner says what the form waits for, in either language, over the
// field of the window's picture only.
#include "app/field_look.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/replay_file.h"
#include "app/replay_play.h"
#include "content/wording.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

// The outline's colour, as the field draws it.
constexpr Colour kOutline = Rgb(8, 0, 16);
// The play field in the client area.
constexpr Rect kField{0, 0, 449, 600};

// A program folder with the build's pictures and stage 4 reached.
std::string Stage4Root(const std::string& tag) {
  const std::string root = v6test::RootWithRecords(tag);
  const std::string build = V6_BUILD_DIR;
  if (fs::exists(build + "/cg")) {
    fs::copy(build + "/cg", root + "/cg",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
  v6test::WriteText(root + "/dat/reached.txt", "4\n");
  return root;
}

struct Outcome {
  std::string dump;
  Bitmap shot;
  int32_t bullets = 0, popups = 0;
};

// Forty seconds into stage 4 with the shout held and the cat kept alive, the looks chosen
// by `looks` (script lines) from the start; the session closes, keeping its replay.
Outcome BusyStage4(const std::string& root, const std::vector<std::string>& looks) {
  Outcome out;
  std::ostringstream log;
  HeadlessSession s(FormOptions{root, 5, nullptr, content::Language::Japanese}, &log);
  s.PracticeAtStart(4, 0);
  s.Start();
  auto run = [&s](const std::string& line) {
    std::string error;
    EXPECT_TRUE(s.Run(line, &error)) << line << ": " << error;
  };
  for (const std::string& line : looks) run(line);
  run("tick");
  run("down Z");
  for (int i = 0; i < 30; ++i) run("set my.hp 9"), run("tick 20");
  out.dump = DumpState(s.form(), s.caption());
  out.shot = s.Shot();
  for (int i = 0; i < kBulletSlots; ++i) out.bullets += s.form().world.bullets[i].age != 0;
  for (const Effect& e : s.form().world.fx) out.popups += e.age != 0 && e.kind == 5;
  run("close");
  return out;
}

// The pixels of the field that `counts`.
int CountInField(const std::function<bool(int x, int y)>& counts) {
  int n = 0;
  for (int y = kField.top; y < kField.bottom; ++y) {
    for (int x = kField.left; x < kField.right; ++x) n += counts(x, y);
  }
  return n;
}

int Differing(const Bitmap& a, const Bitmap& b) {
  return CountInField([&](int x, int y) { return a.Pixel(x, y) != b.Pixel(x, y); });
}

TEST(FieldLook, ABusyStage4ShowsOutlinedBulletsAndFewerPopUpsOverTheSameState) {
  struct Case {
    const char* name;
    std::vector<std::string> looks;
  };
  const Case cases[] = {
      {"off", {}},
      {"outline", {"look outline 1"}},
      {"one in 3", {"look popups 3"}},
      {"none", {"look popups none"}},
      {"all on", {"look outline 1", "look popups 2", "look banners 1"}},
  };
  std::vector<Outcome> seen;
  std::vector<std::string> roots;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roots.push_back(Stage4Root(std::string("look_") + std::to_string(seen.size())));
    seen.push_back(BusyStage4(roots.back(), c.looks));
    // The same state, draws and effects whatever is drawn.
    EXPECT_EQ(seen.back().dump, seen.front().dump);
  }
  const Outcome &off = seen[0], &outline = seen[1], &third = seen[2], &none = seen[3];
  ASSERT_GT(off.bullets, 200) << "stage 4 is not busy yet";
  ASSERT_GT(off.popups, 50);

  // The outline: dark pixels round the bullets, none without it.
  const auto outlined = [](const Bitmap& shot) {
    return CountInField([&](int x, int y) { return shot.Pixel(x, y) == kOutline; });
  };
  EXPECT_EQ(outlined(off.shot), 0);
  EXPECT_GT(outlined(outline.shot), 5000);
  EXPECT_GT(outlined(seen[4].shot), 5000);
  // Fewer pop-ups alone draw no outline.
  EXPECT_EQ(outlined(third.shot), 0);

  // The pop-ups' pixels are what the field without any shows otherwise: one in three
  // leaves fewer of them, but some.
  const int all_popups = Differing(off.shot, none.shot);
  const int third_popups = Differing(third.shot, none.shot);
  EXPECT_GT(all_popups, 2000);
  EXPECT_GT(third_popups, 0);
  EXPECT_LT(third_popups, all_popups * 2 / 3);

  // A session recorded with every look on plays back the same without them.
  std::string error;
  std::unique_ptr<ReplayStream> replay = OpenReplayFile(roots[4] + "/replays/last.v6r", &error);
  ASSERT_TRUE(replay) << error;
  const ReplayOutcome verified = VerifyReplay(std::move(replay), roots[4]);
  EXPECT_TRUE(verified.verified()) << verified.message;
}

TEST(FieldLook, TheBannerSaysWhatTheFormWaitsFor) {
  const std::string root = Stage4Root("look_banner");
  v6test::Session s(root, 3);
  Form1& form = s.form();
  // The shot key moved to J; the pause where it lies by default.
  const auto keys = [](int vk) { return std::string(vk == vk::X ? "J" : "Space"); };
  const Wording* english = content::WordingFor(content::Language::English);
  struct Case {
    const char* lines;  // script lines that bring the form there
    std::string ja, en;
  };
  const Case cases[] = {
      {"", "", ""},                                                    // the title
      {"down Enter\nup Enter\ndown Enter\nup Enter\ntick 5", "", ""},  // a run under way
      {"down Space\nup Space", "一時停止中 — Spaceで再開", "PAUSED — Space to go on"},
      {"down Space\nup Space\nset globals.game_over 1", "GAME OVER — Jでタイトルへ",
       "GAME OVER — J: back to the title"},
      {"set globals.ending 1", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    s.Run(c.lines);
    const Banner b = FieldBanner(form, keys);
    EXPECT_EQ(b.text, c.ja);
    EXPECT_EQ(english->Say(b.text), c.en);
    if (!b.text.empty()) {
      EXPECT_EQ(b.over.right - b.over.left, 450);
    }
  }
}

TEST(FieldLook, APracticeRunsBannerOffersItAgain) {
  const std::string root = Stage4Root("look_practice");
  std::ostringstream log;
  HeadlessSession s(FormOptions{root, 3, nullptr, content::Language::Japanese}, &log);
  s.PracticeAtStart(4, 0);
  s.Start();
  ASSERT_TRUE(s.Run("tick"));
  ASSERT_TRUE(s.Run("set globals.game_over 1"));
  const Banner b = FieldBanner(s.form(), [](int) { return std::string("X"); });
  EXPECT_EQ(b.text, "GAME OVER — Xでもう一度練習");
  EXPECT_EQ(content::WordingFor(content::Language::English)->Say(b.text),
            "GAME OVER — X: practise again");
}

// The banner goes over the window's picture only: the screenshot's field takes it, in the
// language shown, while the game's own image and the state stay as they were.
TEST(FieldLook, TheBannerLiesOverThePictureNotInTheGamesImages) {
  const std::string root = Stage4Root("look_banner_shot");
  struct Shown {
    Bitmap plain, with_banner;
    std::string dump_plain, dump_banner;
  };
  auto paused_run = [&root](content::Language language) {
    Shown out;
    std::ostringstream log;
    HeadlessSession s(FormOptions{root, 3, nullptr, language}, &log);
    s.Start();
    for (const char* line :
         {"down Enter", "up Enter", "down Enter", "up Enter", "tick 40", "down Space", "tick"}) {
      EXPECT_TRUE(s.Run(line)) << line;
    }
    out.plain = s.Shot();
    out.dump_plain = DumpState(s.form(), s.caption());
    const Bitmap field = std::as_const(s.form().world.cg2).bitmap();
    EXPECT_TRUE(s.Run("look banners 1"));
    out.with_banner = s.Shot();
    out.dump_banner = DumpState(s.form(), s.caption());
    // The game's image is the one it drew, banner or none.
    EXPECT_EQ(std::as_const(s.form().world.cg2).bitmap(), field);
    return out;
  };
  const Shown ja = paused_run(content::Language::Japanese);
  const Shown en = paused_run(content::Language::English);
  for (const Shown* shown : {&ja, &en}) {
    EXPECT_EQ(shown->dump_plain, shown->dump_banner);
    EXPECT_GT(Differing(shown->plain, shown->with_banner), 1000);
    // Outside the field nothing changes.
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = kField.right; x < kClientWidth; ++x) {
        ASSERT_EQ(shown->plain.Pixel(x, y), shown->with_banner.Pixel(x, y)) << x << "," << y;
      }
    }
  }
  // Each language its own words.
  EXPECT_GT(Differing(ja.with_banner, en.with_banner), 100);
}

TEST(FieldLook, AScriptsLookThatCannotBeIsRefused) {
  v6test::Session s(v6test::RootWithRecords("look_refused"));
  for (const char* line : {"look popups 5", "look outline yes", "look glow 1"}) {
    std::string error;
    EXPECT_FALSE(s.s.Run(line, &error)) << line;
    EXPECT_NE(error, "") << line;
  }
}

}  // namespace
}  // namespace v6
