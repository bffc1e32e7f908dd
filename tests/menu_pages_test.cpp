// The game's pages of the window's menu: the practice page offers the stages reached and
// the cats there are, and starts practice (kept by the recorder) only from the title; the
// best-runs page lists scores.txt; how to play has its lines; the list of replays holds
// last, best and the other .v6r files in their order, refuses a damaged one with its reason
// and asks for a good one to be watched, only from the title; the first page leads to all.
#include "app/menu_pages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/replay_list.h"
#include "app/replay_play.h"
#include "app/replay_record.h"
#include "audio/sound.h"
#include "content/wording.h"
#include "platform/fonts.h"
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
  GamePagesLinks links;
  links.form = &g.form, links.recorder = &g.recorder;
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
  GamePagesLinks links;
  links.form = &g.form, links.recorder = &g.recorder;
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
  GamePagesLinks links;
  links.form = &g.form, links.recorder = &g.recorder;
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

namespace fs = std::filesystem;

// A whole replay of a short session, recorded by the game into `root`'s replays/.
std::string RecordedReplay(const std::string& root) {
  Game g(root);
  for (int i = 0; i < 20; ++i) g.recorder.OnTimer();
  g.recorder.OnClose();
  g.recorder.OnDestroy();
  return v6test::ReadText(root + "/replays/last.v6r");
}

// A file of the replays folder, written `age` hours ago.
struct File {
  std::string name;
  enum { Whole, Damaged, Huge, Unreadable, Folder } what = Whole;
  int age = 0;
};

TEST(ReplayList, LastBestThenTheNewestFirstAndWhatIsNoReplayPassedOver) {
  const std::string whole = RecordedReplay(v6test::RootWithRecords("list_source"));
  ASSERT_FALSE(whole.empty());
  const bool root_reads_all = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::vector<File> files;
    // Each listed file's name as shown, with "!" after it when its start does not read.
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"last and best first, then the newest, by name at the same time",
       {{"b.v6r", File::Whole, 3},
        {"a.v6r", File::Whole, 3},
        {"best.v6r", File::Whole, 5},
        {"new.v6r", File::Whole, 1},
        {"last.v6r", File::Whole, 9}},
       {"last", "best", "new", "a", "b"}},
      {"the session being written, half-written copies, other files and folders are passed "
       "over; any case of .v6r is a replay",
       {{"recording.v6r.new-123", File::Whole},
        {"last.v6r.new-77", File::Whole},
        {"notes.txt", File::Whole},
        {".v6r", File::Whole},
        {"folder.v6r", File::Folder},
        {"SHOUTED.V6R", File::Whole, 1}},
       {"SHOUTED"}},
      {"a damaged start and a file past the bound are listed with a reason",
       {{"damaged.v6r", File::Damaged, 1},
        {"huge.v6r", File::Huge, 2},
        {"fine.v6r", File::Whole, 3}},
       {"damaged!", "huge!", "fine"}},
      {"a file that may not be read is listed with a reason",
       {{"locked.v6r", File::Unreadable, 1}},
       {root_reads_all ? "locked" : "locked!"}},
      {"names of any bytes are shown safely",
       {{"\xff\xfe.v6r", File::Whole, 1},
        {"a\nb\x7f.v6r", File::Whole, 2},
        {"猫.v6r", File::Whole, 3}},
       {"??", "a?b?", "猫"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = v6test::TempDir("list");
    const fs::path folder = fs::path(root) / "replays";
    fs::create_directories(folder);
    for (const File& f : c.files) {
      const fs::path path = folder / f.name;
      switch (f.what) {
        case File::Whole:
        case File::Unreadable:
          v6test::WriteText(path.string(), whole);
          break;
        case File::Damaged:
          v6test::WriteText(path.string(), "valkana6 replay\nversion one\n");
          break;
        case File::Huge:
          // Sparse: nothing of it is read.
          v6test::WriteText(path.string(), whole);
          fs::resize_file(path, kMaxReplayBytes + 1);
          break;
        case File::Folder:
          fs::create_directories(path);
          break;
      }
      if (f.what == File::Unreadable) ::chmod(path.c_str(), 0);
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(f.age));
    }
    std::vector<std::string> listed;
    for (const ReplayListing& r : ListReplays(root)) {
      listed.push_back(r.name + (r.problem.empty() ? "" : "!"));
      EXPECT_EQ(r.path, (folder / r.path.substr(folder.string().size() + 1)).string());
      if (r.problem.empty()) {
        EXPECT_GT(r.score, -1);
      } else {
        // The reason names the file, not the folders it lies in.
        EXPECT_EQ(r.problem.find(folder.string()), std::string::npos) << r.problem;
        EXPECT_NE(r.problem.find(r.file), std::string::npos) << r.problem;
      }
    }
    EXPECT_EQ(listed, c.listed);
  }
}

// What the list's page does with each kind of line, in the shown language's width.
TEST(ReplayList, ThePageRefusesADamagedReplayWithItsReasonAndWatchesAWholeOneFromTheTitle) {
  const std::string root = v6test::RootWithRecords("list_page");
  const std::string whole = RecordedReplay(root);
  const fs::path folder = fs::path(root) / "replays";
  // Whole at its start, cut short at its end: only the whole check when chosen finds it.
  v6test::WriteText((folder / "cut.v6r").string(), whole.substr(0, whole.size() - 8));
  const std::string long_name(300, 'w');
  v6test::WriteText((folder / (long_name.substr(0, 200) + ".v6r")).string(), whole);
  for (int i = 0; i < 10; ++i) {
    const fs::path more = folder / ("more" + std::to_string(i) + ".v6r");
    v6test::WriteText(more.string(), whole);
    fs::last_write_time(more, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  Game g(root);
  WindowMenu menu = MenuWithAClose();
  std::vector<std::string> watched;
  bool playing = false;
  GamePagesLinks links;
  links.form = &g.form, links.recorder = &g.recorder;
  links.watch = [&](const std::string& path) { watched.push_back(path); };
  links.watching = [&] { return playing; };
  AddGamePages(menu, links);
  // The first page leads to it; 14 replays make two pages of the list.
  ASSERT_EQ(menu.pages.size(), 6u);
  EXPECT_EQ(menu.pages[0].entries[3].label, "リプレイ");
  std::vector<MenuEntry>& list = menu.pages[4].entries;
  ASSERT_EQ(list.size(), size_t(kReplaysAPage) + 2);
  EXPECT_EQ(list[kReplaysAPage].label, "次のページ");
  EXPECT_EQ(menu.pages[5].entries.size(), 14u - kReplaysAPage + 2);
  EXPECT_EQ(list[0].label.rfind("前回 ", 0), 0u) << list[0].label;
  EXPECT_EQ(list[1].label.rfind("ベスト ", 0), 0u) << list[1].label;
  const Wording* english = content::WordingFor(content::Language::English);
  EXPECT_EQ(english->Say(list[0].label).rfind("Last ", 0), 0u);
  EXPECT_EQ(list[0].value().size(), std::string("2027-01-02 19:38").size()) << list[0].value();

  MenuEntry* cut = nullptr;
  MenuEntry* long_one = nullptr;
  for (MenuEntry& e : list) {
    if (e.label.find("cut") != std::string::npos) cut = &e;
    if (e.label.find("www") != std::string::npos) long_one = &e;
  }
  ASSERT_TRUE(cut && long_one);
  if (FontsAvailable()) {
    Font f;
    f.height = 15, f.bold = true, f.face = FontFace::Proportional;
    EXPECT_LE(MeasureText(f, long_one->label).width, 276) << long_one->label;
    EXPECT_NE(long_one->label.find("…"), std::string::npos);
  }

  // Not on the title: nothing plays, and the page says where.
  menu.Show();
  menu.Open(4);
  g.form.c.start_box->visible = false;
  list[0].activate();
  EXPECT_TRUE(watched.empty());
  EXPECT_EQ(menu.prompt, "リプレイはタイトルで見られます");
  g.form.c.start_box->visible = true;
  // Damaged past its start: refused with the reason, the menu still open.
  cut->activate();
  EXPECT_TRUE(watched.empty());
  EXPECT_EQ(menu.prompt.rfind("再生できません：cut.v6r: ", 0), 0u) << menu.prompt;
  EXPECT_TRUE(menu.open());
  list[1].activate();
  EXPECT_EQ(watched, std::vector<std::string>{(folder / "best.v6r").string()});
  EXPECT_FALSE(menu.open());

  // While one plays, the menu offers only its end.
  playing = true;
  bool stopped = false;
  links.stop_watching = [&] { stopped = true; };
  WindowMenu during = MenuWithAClose();
  AddGamePages(during, links);
  ASSERT_EQ(during.pages.size(), 1u);
  ASSERT_EQ(during.pages[0].entries.size(), 2u);
  during.Show();
  during.pages[0].entries[0].activate();
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(during.open());
}

}  // namespace
}  // namespace v6
