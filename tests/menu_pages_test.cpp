// The game's pages of the window's menu: the practice page offers the stages reached and
// the cats there are, and starts practice (kept by the recorder) only from the title; the
// best-runs page lists scores.txt; how to play has its lines; the first page leads to all.
#include "app/menu_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "app/form.h"
#include "app/replay_play.h"
#include "app/replay_record.h"
#include "audio/sound.h"
#include "records/best_runs.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

class StillHost final : public HostServices {
 public:
  int64_t NowMs() override { return now += 61; }
  void SetCaption(const std::string&) override {}
  void SetTimerInterval(int) override {}
  void Repaint() override {}
  ModalReply ShowModal(const ModalBox&) override { return ModalReply::Ok; }
  int64_t now = 0;
};

struct Game {
  explicit Game(const std::string& root) : recorder(host), form(recorder, sound, Options(root)) {
    recorder.SetForm(&form);
    form.FormCreate();
  }
  FormOptions Options(const std::string& root) {
    FormOptions options;
    options.root = root;
    options.seed = 2;
    options.records = &recorder;
    return options;
  }
  StillHost host;
  SilentSound sound;
  ReplayRecorder recorder;
  Form1 form;
};

// The entry of `page` with `label`.
MenuEntry& Entry(WindowMenu& menu, int page, const std::string& label) {
  for (MenuEntry& e : menu.pages[page].entries) {
    if (e.label == label) return e;
  }
  ADD_FAILURE() << "no entry " << label;
  return menu.pages[page].entries.front();
}

WindowMenu MenuWithAClose() {
  WindowMenu menu;
  menu.pages.push_back({"設定", {{"閉じる", nullptr, nullptr, nullptr}}});
  return menu;
}

TEST(MenuPages, PracticeOffersTheStagesReachedAndTheCatsThereAndStartsFromTheTitle) {
  const std::string root = v6test::RootWithRecords("menu_practice");
  v6test::WriteText(root + "/dat/reached.txt", "3\n");
  Game g(root);
  WindowMenu menu = MenuWithAClose();
  GamePagesLinks links{&g.form, &g.recorder};
  int32_t told = -1;
  links.on_practice = [&told](int32_t stage) { told = stage; };
  AddGamePages(menu, links);
  ASSERT_EQ(menu.pages.size(), 4u);
  // The first page leads to the three, its close entry still last.
  const std::vector<MenuEntry>& top = menu.pages[0].entries;
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0].label, "練習");
  EXPECT_EQ(top[3].label, "閉じる");

  MenuEntry& stage = Entry(menu, 1, "ステージ");
  for (int i = 0; i < 6; ++i) stage.change(+1);
  EXPECT_EQ(stage.value(), "STAGE 4");  // stage 3, the furthest reached
  MenuEntry& cat = Entry(menu, 1, "猫");
  const std::string cats[] = {"アルマ", "ロビン", "テオン", "ロビン"};  // only 0..2 are there
  cat.change(+1);
  EXPECT_EQ(cat.value(), cats[0]);
  cat.change(+1);
  EXPECT_EQ(cat.value(), cats[1]);
  cat.change(+1);
  EXPECT_EQ(cat.value(), cats[2]);
  cat.change(-1);
  EXPECT_EQ(cat.value(), cats[3]);

  // Not in a run: the panel's run would be cut short.
  menu.Show();
  g.form.c.start_box->visible = false;
  Entry(menu, 1, "練習を始める").activate();
  EXPECT_FALSE(g.form.practising());
  g.form.c.start_box->visible = true;
  // An awakening opened on the title before it is written then, as practice writes none.
  g.form.world.my.awake_cat0 = 1;
  Entry(menu, 1, "練習を始める").activate();
  tmy saved;
  NameTable names;
  EXPECT_FALSE(LoadRecords(root, saved, names).has_value());
  EXPECT_EQ(saved.awake_cat0, 1);
  EXPECT_TRUE(g.form.practising());
  EXPECT_EQ(g.form.world.my.stage, 3);
  EXPECT_EQ(g.form.world.chosen_cat, 2);
  EXPECT_EQ(told, 3);
  EXPECT_FALSE(menu.open());
}

TEST(MenuPages, APracticeBegunFromTheMenuIsKeptInTheReplayAndVerifies) {
  const std::string root = v6test::RootWithRecords("menu_replay");
  v6test::WriteText(root + "/dat/reached.txt", "2\n");
  Game g(root);
  for (int i = 0; i < 20; ++i) g.recorder.OnTimer();
  WindowMenu menu = MenuWithAClose();
  GamePagesLinks links{&g.form, &g.recorder};
  links.stage = 2, links.cat = 1;
  AddGamePages(menu, links);
  Entry(menu, 1, "練習を始める").activate();
  ASSERT_TRUE(g.form.practising());
  for (int i = 0; i < 40; ++i) g.recorder.OnTimer();
  EXPECT_EQ(g.form.world.my.stage, 2);
  g.recorder.OnClose();
  g.recorder.OnDestroy();
  std::string error;
  auto replay = OpenReplayFile(root + "/replays/last.v6r", &error);
  ASSERT_TRUE(replay) << error;
  const ReplayOutcome out = VerifyReplay(std::move(replay), root);
  EXPECT_TRUE(out.verified()) << out.message;
}

TEST(MenuPages, BestRunsListTheTableAndHowToPlayHasItsLines) {
  const std::string root = v6test::RootWithRecords("menu_best");
  for (int score : {300, 9000}) {
    BestRun r;
    r.score = score;
    r.name = "テオン";
    r.stage = 2;
    r.combo = 41;
    r.date = "2027-01-02 10:00";
    ASSERT_FALSE(KeepBestRun(root, r).has_value());
  }
  Game g(root);
  WindowMenu menu = MenuWithAClose();
  GamePagesLinks links{&g.form, &g.recorder};
  AddGamePages(menu, links);
  const std::vector<MenuEntry>& best = menu.pages[2].entries;
  ASSERT_EQ(best.size(), 3u);
  EXPECT_EQ(best[0].label, "1. 9000 テオン");
  EXPECT_EQ(best[0].value(), "STAGE 3 41Combo");
  EXPECT_EQ(best[1].label, "2. 300 テオン");
  EXPECT_EQ(best[2].label, "戻る");
  EXPECT_GE(menu.pages[3].entries.size(), 8u);
  // Every line of the page has its English.
  const Wording* english = content::WordingFor(content::Language::English);
  for (const MenuEntry& e : menu.pages[3].entries) EXPECT_NE(english->Say(e.label), e.label);
}

}  // namespace
}  // namespace v6
