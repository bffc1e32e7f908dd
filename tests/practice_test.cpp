// Practice runs: --practice starts at the start of a stage already reached with the chosen
// cat's starting values, leaves the record file byte for byte as it was, goes again after
// its end, and its replay verifies; what it may not start is refused. The tables of best
// runs: best first, ten kept, practice apart, a damaged table kept aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/headless.h"
#include "records/best_runs.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

const std::string kBuild = V6_BUILD_DIR;

// my.dat with a best score, a best combo, a play count and an unlock that a practice run
// would change if it wrote the records.
std::string SomeRecords() {
  std::string my;
  for (int line = 1; line <= 24; ++line) {
    if (line == 3) {
      my += "ねこ\r\n";
    } else {
      my += std::to_string(line == 4 ? 7 : line == 6 ? 12 : line == 24 ? 400 : 0) + "\r\n";
    }
  }
  return my;
}

// A program folder with the build's pictures, the records above and, unless `reached` is
// negative, the stage reached as the game keeps it.
std::string PracticeRoot(const std::string& tag, int reached) {
  const std::string root = v6test::RootWithRecords(tag);
  if (fs::exists(kBuild + "/cg")) {
    fs::copy(kBuild + "/cg", root + "/cg",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
  v6test::WriteText(root + "/dat/my.dat", SomeRecords());
  if (reached >= 0) v6test::WriteText(root + "/dat/reached.txt", std::to_string(reached) + "\n");
  return root;
}

struct Result {
  int code = -1;
  std::string out, err;
};

Result Game(const std::string& dir, const std::string& args) {
  const std::string cmd = "timeout 120 " + std::string(V6_GAME_EXE) + " " + args + " > '" + dir +
                          "/out.txt' 2> '" + dir + "/err.txt' < /dev/null";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, v6test::ReadText(dir + "/out.txt"),
          v6test::ReadText(dir + "/err.txt")};
}

// One integer of a dump, found by its key inside the object that starts at `section`.
long long DumpValue(const std::string& dump, const std::string& section, const std::string& key) {
  const size_t at = dump.find("\"" + section + "\"");
  const size_t k = dump.find("\"" + key + "\":", at);
  if (at == std::string::npos || k == std::string::npos) return -999999;
  return std::atoll(dump.c_str() + k + key.size() + 3);
}

TEST(Practice, StartsAtTheStageWithTheCatLeavesTheRecordsAndItsReplayVerifies) {
  const std::string root = PracticeRoot("practice_cli", 4);
  const std::string my_before = v6test::ReadText(root + "/dat/my.dat");
  v6test::WriteText(root + "/script.txt",
                    "tick\ndump " + root + "/first.json\ndown Z\ntick 300\nup Z\n");
  const Result r = Game(
      root, "--root " + root + " --seed 9 --practice 4 --cat 2 --headless " + root + "/script.txt");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string dump = v6test::ReadText(root + "/first.json");
  // Stage 4, its first frame, cat 2 (Robin) with the roster's starting values.
  struct Field {
    const char* section;
    const char* key;
    long long value;
  };
  const Field fields[] = {
      {"my", "stage", 4},        {"my", "stage_frame", 1},   {"globals", "chosen_cat", 2},
      {"my", "hp", 2},           {"my", "energy", 0},        {"my", "energy_max", 4},
      {"my", "bombs", 1},        {"my", "exp_step", 25},     {"my", "speed", 10},
      {"my", "shout_speed", 12}, {"my", "combo_grace", 80},  {"my", "barrier", 2},
      {"my", "score_rate", 2},   {"my", "stability", 4},     {"my", "score", 0},
      {"my", "level", 0},        {"globals", "game_over", 0}};
  for (const Field& f : fields) EXPECT_EQ(DumpValue(dump, f.section, f.key), f.value) << f.key;

  // The record file as it was, byte for byte; no record text, no whole run in the table.
  EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat"), my_before);
  EXPECT_FALSE(fs::exists(root + "/記録.txt"));
  EXPECT_FALSE(fs::exists(root + "/scores.txt"));
  const std::string table = v6test::ReadText(root + "/practice-scores.txt");
  EXPECT_NE(table.find("\t2\tロビン\t4\t"), std::string::npos) << table;
  // Its replay is the last one, never the best, and plays the same.
  EXPECT_FALSE(fs::exists(root + "/replays/best.v6r"));
  const std::string replay = root + "/replays/last.v6r";
  EXPECT_NE(v6test::ReadText(replay).find(" practice 4 2\n"), std::string::npos);
  const Result v = Game(root, "--root " + root + " --verify-replay " + replay);
  EXPECT_EQ(v.code, 0) << v.out << v.err;
  EXPECT_NE(v.out.find("verified"), std::string::npos) << v.out;
}

TEST(Practice, WhatItMayNotStartIsRefused) {
  struct Case {
    int reached;  // -1: no reached.txt
    std::string args, says;
    int code;
  };
  const Case cases[] = {
      {3, "--practice 4 --headless -", "the furthest stage reached is 3", 2},
      {-1, "--practice 1 --headless -", "the furthest stage reached is 0", 2},
      {6, "--practice 2 --cat 3 --headless -", "--cat 3", 2},  // a best score above 500000
      {6, "--practice 7 --headless -", "--practice takes a stage from 0 to 6", 2},
      {6, "--cat 1 --headless -", "--cat goes with --practice", 2},
      {6, "--practice 1 --replay x.v6r", "--practice goes without it", 2},
  };
  for (const Case& c : cases) {
    const std::string root = PracticeRoot("practice_refused", c.reached);
    const Result r = Game(root, "--root " + root + " " + c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
  // A stage reached in the record file's own best stage counts as well.
  const std::string root = PracticeRoot("practice_my_dat", -1);
  std::string my = SomeRecords();
  my.replace(my.find("0\r\n", my.find("12\r\n") + 4), 1, "5");  // line 7: the best stage
  v6test::WriteText(root + "/dat/my.dat", my);
  EXPECT_EQ(Game(root, "--root " + root + " --practice 5 --headless -").code, 0);
}

TEST(Practice, AfterItsEndXGoesAgainFromTheRecordsAsTheyWere) {
  const std::string root = PracticeRoot("practice_again", 6);
  std::ostringstream log;
  FormOptions options{root, 3, nullptr, content::Language::Japanese};
  HeadlessSession s(options, &log);
  s.PracticeAtStart(6, 1);
  s.Start();
  World& w = s.form().world;
  const tmy before = w.my;
  const auto run = [&s](std::initializer_list<const char*> lines) {
    for (const char* line : lines) ASSERT_TRUE(s.Run(line)) << line;
  };
  run({"set my.hp 1", "set my.score 5000", "down Z"});
  for (int i = 0; i < 20000 && !w.game_over; ++i) s.Run("tick");
  ASSERT_TRUE(w.game_over) << "the cat was never hit";
  run({"up Z", "down X", "up X", "tick"});
  EXPECT_EQ(w.game_over, 0);
  EXPECT_EQ(w.my.stage, 6);
  EXPECT_EQ(w.chosen_cat, 1);
  EXPECT_EQ(w.my.hp, 3);
  // The records as they were before the first attempt (the count of runs goes up in memory
  // only, once per attempt from the same start).
  EXPECT_EQ(w.my.play_count, before.play_count);
  EXPECT_EQ(w.my.hi_score, before.hi_score);
  EXPECT_EQ(w.my.score, 0);
  s.Run("close");
  EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat"), SomeRecords());
  const std::vector<BestRun> table = ReadBestRuns(root, true);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_GE(table[0].score, 5000);  // the first attempt, which raised the best score in memory
  EXPECT_EQ(table[0].from, 6);
}

// Three whole runs of the cat panel, each ended by the close with its own score.
TEST(BestRuns, ThreeRunsAreListedBestFirstAndPracticeApart) {
  const std::string root = v6test::RootWithRecords("best_runs");
  for (int score : {1200, 98000, 4500}) {
    v6test::Session s(root, 5);
    s.Run("tick\ndown Enter\nup Enter\ntick\ndown Right\nup Right\ndown Enter\nup Enter\ntick 3");
    s.Run("set my.score " + std::to_string(score) + "\nset my.stage 2\nclose");
  }
  const std::string text = v6test::ReadText(root + "/scores.txt");
  const size_t a = text.find("\n1\t98000\t1\tアルマ\t2\t");
  const size_t b = text.find("\n2\t4500\t1\t");
  const size_t c = text.find("\n3\t1200\t1\t");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos) << text;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_FALSE(fs::exists(root + "/practice-scores.txt"));
  // The stage the runs reached opens practice there.
  EXPECT_EQ(ReadReachedStage(root), 2);
}

TEST(BestRuns, TenAreKeptAndAnEqualScoreGoesBelowTheOlder) {
  std::vector<BestRun> runs;
  for (int i = 0; i < 12; ++i) {
    BestRun r;
    r.score = (i % 4) * 100;
    r.combo = i;
    r.date = "d";
    InsertBestRun(runs, r);
  }
  ASSERT_EQ(runs.size(), 10u);
  EXPECT_EQ(runs[0].score, 300);
  EXPECT_EQ(runs[0].combo, 3);  // the first of the three 300s
  EXPECT_EQ(runs[2].combo, 11);
  EXPECT_EQ(runs[9].score, 0);
  // The text reads back as it was written.
  const auto back = ParseBestRuns(FormatBestRuns(runs, false));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 10u);
  EXPECT_EQ((*back)[2].combo, 11);
}

TEST(BestRuns, ADamagedTableIsKeptAsideAndAFreshOneStartedWithAMessage) {
  const std::string bad_tables[] = {
      "1\t100\t0\tテオン\t0\t3\n",                                         // a field short
      "1\t100\t0\tテオン\t0\t3\t2027-01-02 10:00\n3\t5\t0\tx\t0\t0\td\n",  // ranks skip
      "1\tlots\t0\tテオン\t0\t3\t2027-01-02 10:00\n",                      // no number
      std::string("1\t100\t0\t\xff\xfe\t0\t3\td\n"),                       // not UTF-8
  };
  for (const std::string& bad : bad_tables) {
    const std::string root = v6test::RootWithRecords("best_runs_bad");
    v6test::WriteText(root + "/scores.txt", bad);
    BestRun run;
    run.score = 777;
    run.name = "テオン";
    run.date = "2027-01-02 12:00";
    std::string message;
    EXPECT_FALSE(KeepBestRun(root, run, &message).has_value());
    EXPECT_EQ(v6test::ReadText(root + "/scores.txt.bad-1"), bad);
    EXPECT_NE(message.find("scores.txt.bad-1"), std::string::npos) << message;
    const std::vector<BestRun> fresh = ReadBestRuns(root, false);
    ASSERT_EQ(fresh.size(), 1u) << bad;
    EXPECT_EQ(fresh[0].score, 777);
  }
}

TEST(BestRuns, AReachedStageThatDoesNotReadIsKeptAsideAndCountsAsNone) {
  const std::string root = v6test::RootWithRecords("reached_bad");
  v6test::WriteText(root + "/dat/reached.txt", "four\n");
  std::string message;
  EXPECT_EQ(ReadReachedStage(root, &message), 0);
  EXPECT_NE(message.find("reached.txt.bad-1"), std::string::npos) << message;
  EXPECT_FALSE(NoteReachedStage(root, 3).has_value());
  EXPECT_FALSE(NoteReachedStage(root, 1).has_value());  // never lowered
  EXPECT_EQ(ReadReachedStage(root), 3);
}

}  // namespace
}  // namespace v6
