// The headless host as tools and outside checks use it: the command line, the script,
// the event log, the JSON dump and the screenshot, and start-up with broken files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/image_io.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace {

// Most tests start the built game as a separate process through RunGame, which hands it a script
// and brings back the exit code and the log as text. Each test makes its own root folder of game
// data first, since a run also writes records back into it. The comparison of drawing modes holds
// two sessions inside this process instead, because it has to switch a flag in one of them and
// look at both after each step. Expectations rest on exit codes, pieces of the log or dump, and
// the bytes of the files written.
struct GameRun {
  int exit_code = -1;
  std::string log, dump;
};

// Runs the game on a script in `root`, bounded in time.
GameRun RunGame(const std::string& root, const std::string& script, const std::string& extra = "") {
  const std::string dir = v6test::TempDir("run");
  v6test::WriteText(dir + "/script.txt", script);
  // `timeout` ends a game that hangs after 120 seconds and then exits with 124, so a hang shows up
  // as a wrong exit code. The single quotes keep paths with spaces whole, while `extra` is pasted
  // in unquoted so that it can carry several arguments.
  const std::string cmd = "timeout 120 " + std::string(V6_GAME_EXE) + " --root '" + root +
                          "' --headless '" + dir + "/script.txt' --log '" + dir + "/log.txt' " +
                          extra + " > '" + dir + "/out.txt' 2>&1";
  GameRun r;
  const int status = std::system(cmd.c_str());
  // std::system gives a wait status, not the exit code itself: on Linux an exit with 2 arrives as
  // 512. A status without a normal exit becomes -1, which no real exit code (0 to 255) can equal.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.log = v6test::ReadText(dir + "/log.txt");
  r.dump = v6test::ReadText(dir + "/dump.json");
  return r;
}

std::string RootWithRecords() { return v6test::RootWithRecords("root"); }

// Copies the generated cg folder when the build has one, so the title has its pictures.
void AddTitlePictures(const std::string& root) {
  const std::string cg = std::string(V6_BUILD_DIR) + "/cg";
  for (int i = 0; i <= 10; ++i) {
    const std::string name = std::to_string(i) + ".jpg";
    if (std::filesystem::exists(cg + "/" + name)) {
      std::filesystem::copy_file(cg + "/" + name, root + "/cg/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}

TEST(Headless, DumpAndLogHaveTheirFixedForm) {
  const std::string root = RootWithRecords();
  const GameRun r = RunGame(root, "tick\n", "--seed 7");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.log.substr(0, r.log.find('\n')), "0 music teon.mid");
  // The missing title pictures are reported once, at start-up.
  EXPECT_NE(r.log.find("\n0 box "), std::string::npos);
  EXPECT_NE(r.log.find(" -> ok\n"), std::string::npos);
}

TEST(Headless, StateDumpListsEveryPart) {
  const std::string root = RootWithRecords();
  const std::string dir = v6test::TempDir("dump");
  const GameRun r = RunGame(root,
                            "tick 3\nset my.stage 3\nset globals.combo 12\ndump " + dir +
                                "/d.json\nshot " + dir + "/s.png\n",
                            "--seed 7");
  ASSERT_EQ(r.exit_code, 0);
  const std::string d = v6test::ReadText(dir + "/d.json");
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.rfind("{\"caption\":\"Flm:1/sec Interval:60\",\"rng\":", 0), 0u) << d.substr(0, 80);
  for (const char* key :
       {"\"globals\":{\"frame_tick\":0,\"chosen_cat\":0,",
        "\"combo\":12,",
        "\"title_frame\":3,",
        "\"timer_interval\":60}",
        "\"my\":{\"name\":\"\",\"bombs\":0,",
        "\"stage\":3,",
        "\"awake_cat0\":0,\"awake_cat2\":0,\"awake_cat1\":0}",
        "\"enemies\":[]",
        "\"shots\":[]",
        "\"shouts\":[]",
        "\"bullets\":[]",
        "\"items\":[{\"active\":0,\"x\":0,\"y\":0},",
        "\"fx\":[]",
        "\"streaks\":[{\"x\":",
        "\"controls\":{\"cg2\":{\"visible\":true,\"left\":-1,\"top\":0,"
        "\"width\":450,\"height\":600,\"picture\":\"\"}",
        "\"start_box\":{\"visible\":true,\"left\":0,\"top\":0,\"width\":625,\"height\":649}",
        "\"state_l\":{\"visible\":true,\"left\":460,\"top\":16,\"width\":149,\"height\":185,"
        "\"text\":\"state_l\"}",
        "\"lv_bonus_l2\":{\"visible\":true,\"left\":460,\"top\":340,\"width\":149,\"height\":9,"
        "\"min\":0,\"max\":100,\"progress\":0}",
        "\"score_l\":{\"visible\":true,\"left\":8,\"top\":532,\"width\":377,\"height\":37,"
        "\"text\":\"前スコア：0pt. / 最高スコア：0pt.\\r最高コンボ：0Combo / プレイ回数：0回\"}",
        "\"cat7\":{\"visible\":false,"}) {
    EXPECT_NE(d.find(key), std::string::npos) << key;
  }

  std::vector<uint8_t> png;
  ASSERT_TRUE(v6::ReadFile(dir + "/s.png", png));
  ASSERT_GT(png.size(), 24u);
  const uint8_t ihdr[] = {0, 0, 0x02, 0x6C, 0, 0, 0x02, 0x8A};  // 620 x 650
  EXPECT_TRUE(std::equal(std::begin(ihdr), std::end(ihdr), png.begin() + 16));
}

TEST(Headless, SameSeedAndScriptGiveTheSameRun) {
  const std::string root = RootWithRecords();
  AddTitlePictures(root);
  std::string dumps[2], shots[2];
  for (int i = 0; i < 2; ++i) {
    const std::string dir = v6test::TempDir("same");
    RunGame(root, "tick 60\ndump " + dir + "/d.json\nshot " + dir + "/s.png\n", "--seed 4242");
    dumps[i] = v6test::ReadText(dir + "/d.json");
    shots[i] = v6test::ReadText(dir + "/s.png");
  }
  // Two empty dumps would compare equal, so this keeps the test from passing when neither run
  // produced anything.
  ASSERT_FALSE(dumps[0].empty());
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(shots[0], shots[1]);
}

// Two sessions of the same seed in program folders with the build's pictures: one run in
// batches of ticks as the headless host takes them, the other tick by tick with the field
// enlarged every frame. `tall_flashes` replaces the title's flash images with pictures
// taller than the box the title clears each tick.
struct BatchedAndEveryFrame {
  explicit BatchedAndEveryFrame(bool tall_flashes = false)
      : roots{Root(tall_flashes), Root(tall_flashes)},
        batched(roots[0], 77),
        every_frame(roots[1], 77) {
    every_frame.world().enlarge_on_demand = false;
  }
  static std::string Root(bool tall_flashes) {
    const std::string root = RootWithRecords();
    std::filesystem::copy(std::string(V6_BUILD_DIR) + "/cg", root + "/cg",
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
    for (int i = 1; tall_flashes && i <= 4; ++i) {
      v6::Bitmap tall(154, 300);
      for (int y = 0; y < tall.Height(); ++y) {
        for (int x = 0; x < tall.Width(); ++x) tall.SetPixel(x, y, v6::Rgb(60 * i, 2 * x, y / 2));
      }
      v6::WriteFile(root + "/cg/r" + std::to_string(i) + ".jpg", v6::EncodeJpeg(tall, 90));
    }
    return root;
  }
  void Both(const std::string& lines) {
    batched.Run(lines);
    every_frame.Run(lines);
  }
  // n ticks: one command for the batched session, n single (each seen) for the other.
  void Ticks(int n) {
    batched.Run("tick " + std::to_string(n));
    for (int i = 0; i < n; ++i) every_frame.Run("tick");
  }
  // The same state and the same picture, whatever the batched session left undrawn.
  void Compare(const std::string& when) {
    caught_up += batched.world().field_behind ? 1 : 0;
    ASSERT_EQ(v6::DumpState(batched.form(), batched.s.caption()),
              v6::DumpState(every_frame.form(), every_frame.s.caption()))
        << when;
    v6::Canvas a(v6::kClientWidth, v6::kClientHeight), b(v6::kClientWidth, v6::kClientHeight);
    batched.form().Paint(a);
    every_frame.form().Paint(b);
    ASSERT_FALSE(batched.world().field_behind);
    ASSERT_TRUE(a.bitmap() == b.bitmap()) << when;
    ++compared;
  }
  std::string roots[2];
  v6test::Session batched, every_frame;
  int compared = 0, caught_up = 0;
};

bool HavePictures() { return std::filesystem::exists(std::string(V6_BUILD_DIR) + "/cg/my.bmp"); }

// The headless host draws no frame that no command can follow (all but the last tick of
// `tick N`) and enlarges the field only when something looks at it. Whenever a look comes,
// after batches of every length, with both weapons held and through a stage's end with its
// zoom, the state and the picture must be those of drawing and enlarging every frame.
TEST(Headless, UnseenFramesAndTheFieldEnlargedOnDemandChangeNothingSeen) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  BatchedAndEveryFrame s;
  ASSERT_TRUE(s.batched.world().enlarge_on_demand);
  s.Both("tick\ndown Enter\nup Enter\ndown Enter\nup Enter\ndown X\ndown Z\ndown Left");
  for (int n : {1, 2, 1, 7, 3, 25, 1, 40}) {
    s.Ticks(n);
    s.Compare("after a batch of " + std::to_string(n));
    s.Both(n % 2 ? "up Left\ndown Right" : "up Right\ndown Left");
  }
  const int32_t stage = s.batched.world().my.stage;
  s.Both("set my.stage_frame 1070");
  s.Ticks(15);  // the stage's end and its zoom in frames nobody sees
  s.Compare("after the stage's end");
  EXPECT_EQ(s.batched.world().my.stage, stage + 1) << "the stage's end and its zoom were run";
  s.Both("set my.stage_frame 1075");
  for (int t = 0; t < 8; ++t) {
    s.Ticks(1);
    s.Compare("stage end, tick " + std::to_string(t));
  }
  EXPECT_GT(s.caught_up, s.compared / 2) << "the field was mostly enlarged on demand";
}

// The title's animation, left undrawn in ticks nobody sees: batches that end on a flash
// and on a black tick after flashes nobody saw, through the counter's turn at 54; with
// flash pictures taller than the title's box, which leave their lower part behind.
TEST(Headless, UnseenTicksOfTheTitleChangeNothingSeen) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  for (bool tall : {false, true}) {
    SCOPED_TRACE(tall ? "tall flash pictures" : "the game's flash pictures");
    BatchedAndEveryFrame s(tall);
    // The counter after each batch: 1, 2 (a flash), 7 (a flash), 9 (black, after 8's
    // flash), 12 (a flash), 53, 3 (past the turn).
    for (int n : {1, 1, 5, 2, 3, 41, 4}) {
      s.Ticks(n);
      s.Compare("the title after a batch of " + std::to_string(n));
    }
  }
}

// Past a script's last screenshot the program draws no frame at all. What it writes must be
// what the same script writes with a screenshot at its end, which keeps every batch's last
// frame drawn: the dumps along the way, the log and the replay kept at the close, through a
// run with both weapons held into a stage's end and the title after a lost run.
TEST(Headless, AScriptWithNoScreenshotLeftWritesWhatItWouldWithOne) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  const std::string dir = v6test::TempDir("noshot");
  std::string script = "tick\ndown Enter\nup Enter\ndown Enter\nup Enter\ndown X\ndown Z\n";
  for (int i = 0; i < 6; ++i)
    script += "down Left\ntick 23\nup Left\ndown Right\ntick 17\nup Right\n";
  script += "dump " + dir + "/DUMP1.json\nset my.stage_frame 1070\ntick 30\ndump " + dir +
            "/DUMP2.json\nset my.hp 0\ntick 200\ndown X\nup X\ntick 70\ndump " + dir +
            "/DUMP3.json\n";
  std::string written[2];
  for (int with_shot = 0; with_shot < 2; ++with_shot) {
    const std::string root = RootWithRecords();
    std::filesystem::copy(std::string(V6_BUILD_DIR) + "/cg", root + "/cg",
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
    std::string text = script;
    for (const char* n : {"1", "2", "3"}) {
      const std::string from = "DUMP" + std::string(n),
                        to = "d" + std::string(n) + "_" + std::to_string(with_shot);
      text.replace(text.find(from), from.size(), to);
    }
    if (with_shot) text += "shot " + dir + "/end.png\n";
    const GameRun r = RunGame(root, text, "--seed 31");
    ASSERT_EQ(r.exit_code, 0);
    written[with_shot] = r.log + v6test::ReadText(root + "/replays/last.v6r");
    for (const char* n : {"1", "2", "3"}) {
      const std::string d =
          v6test::ReadText(dir + "/d" + n + "_" + std::to_string(with_shot) + ".json");
      ASSERT_FALSE(d.empty());
      written[with_shot] += d;
    }
  }
  EXPECT_EQ(written[0], written[1]);
}

TEST(Headless, RecordsAreWrittenAtTheEndOfTheScript) {
  const std::string root = RootWithRecords();
  const GameRun r = RunGame(root, "set my.hi_score 123456\nset my.best_combo 600\ntick\n");
  ASSERT_EQ(r.exit_code, 0);
  const std::string my = v6test::ReadText(root + "/dat/my.dat");
  // The line breaks on both sides make this match a whole line, so a longer number that merely
  // contains 123456 does not count.
  EXPECT_NE(my.find("\r\n123456\r\n"), std::string::npos);
  EXPECT_FALSE(v6test::ReadText(root + "/記録.txt").empty());
}

TEST(Headless, BrokenOrMissingFilesAreReportedAndTheGameGoesOn) {
  struct Case {
    const char* what;
    void (*prepare)(const std::string& root);
    const char* expected_in_log;
  };
  const Case cases[] = {
      {"missing dat folder",
       [](const std::string& root) { std::filesystem::remove_all(root + "/dat"); }, "my.dat"},
      {"missing cg folder",
       [](const std::string& root) { std::filesystem::remove_all(root + "/cg"); }, "r1.jpg"},
      {"dat is a file, not a folder",
       [](const std::string& root) {
         std::filesystem::remove_all(root + "/dat");
         v6test::WriteText(root + "/dat", "not a folder");
       },
       "my.dat"},
      {"garbage pictures",
       [](const std::string& root) {
         for (int i = 1; i <= 4; ++i)
           v6test::WriteText(root + "/cg/r" + std::to_string(i) + ".jpg", "garbage");
         for (int i = 0; i <= 10; ++i) {
           std::filesystem::copy_file(v6test::FixturePath("title/truncated.jpg"),
                                      root + "/cg/" + std::to_string(i) + ".jpg");
         }
       },
       "r1.jpg"},
      {"record file with a broken number",
       [](const std::string& root) {
         v6test::WriteText(root + "/dat/my.dat", "1\r\n2\r\nx\r\nfour\r\n");
       },
       "my.dat"},
  };
  for (const Case& c : cases) {
    const std::string root = RootWithRecords();
    c.prepare(root);
    const GameRun r = RunGame(root, "tick 20\n");
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_NE(r.log.find(" box "), std::string::npos) << c.what;
    EXPECT_NE(r.log.find(c.expected_in_log), std::string::npos) << c.what << "\n" << r.log;
  }
}

TEST(Headless, BadScriptLinesAreRefused) {
  const std::string root = RootWithRecords();
  // The four scripts fail for different reasons: an unknown command, a count that is no number, a
  // key name and a field name that are not accepted. Exit code 2 tells a refusal from a hang (124)
  // or a crash.
  for (const char* script : {"jump\n", "tick x\n", "down Shift\n", "set my.nothing 1\n"}) {
    EXPECT_EQ(RunGame(root, script).exit_code, 2) << script;
  }
}

}  // namespace
