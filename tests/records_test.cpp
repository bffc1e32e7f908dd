// The record file, the name file and the record text.
#include "records/records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/cp932.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

// Gives a fresh folder that holds an empty name.dat but no my.dat. LoadRecords also fails when
// name.dat is missing, so with this one in place an error in a test points to the my.dat that the
// test wrote.
std::string NewRoot(const std::string& tag) {
  const std::string root = v6test::TempDir(tag);
  std::filesystem::create_directories(root + "/dat");
  v6test::WriteText(root + "/dat/name.dat", "");
  return root;
}

// Ends every line with CR LF, the last one included, as the record file does. The result is still
// UTF-8: a comparison with the bytes on disk needs Utf8ToCp932 around it.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// Outside the three awake flags no two numbers are alike, so two such fields swapped on the way
// out show up in the file. The set also holds a negative number and the largest 32-bit value.
TEST(Records, SaveAndLoadKeepEveryFieldOfTheFile) {
  const std::string root = NewRoot("roundtrip");
  tmy my;
  my.keep1 = 11, my.keep2 = -12, my.name = "覚醒せしテオン 2", my.play_count = 4, my.exp = 5;
  my.best_combo = 600, my.best_stage = 6, my.shout_power = 8, my.stat3 = 9, my.stat1 = 10;
  my.stat2 = 13, my.stat4 = 14, my.stat5 = 15, my.hp_cap = 16, my.energy_max = 17;
  my.keep3 = 18, my.energy = 19, my.awake_cat0 = 1, my.awake_cat1 = 0, my.awake_cat2 = 1;
  my.best_lv_bonus = 21, my.keep4 = 22, my.keep5 = 23, my.hi_score = 2147483647;
  // SaveRecords and LoadRecords give back an error text or nothing, so ASSERT_FALSE here means
  // that the save worked.
  ASSERT_FALSE(SaveRecords(root, my));

  const std::string file = v6test::ReadText(root + "/dat/my.dat");
  EXPECT_EQ(file, Utf8ToCp932(Lines({"11", "-12", "覚醒せしテオン 2",
                                     "4",  "5",   "600",
                                     "6",  "8",   "9",
                                     "10", "13",  "14",
                                     "15", "16",  "17",
                                     "18", "19",  "1",
                                     "0",  "1",   "21",
                                     "22", "23",  "2147483647"})));
  tmy back;
  NameTable names;
  ASSERT_FALSE(LoadRecords(root, back, names));
  // Compares all fields at once through their text. A field missing from that text would go
  // unnoticed here, but the literal list above catches it.
  EXPECT_EQ(RecordFileText(back), RecordFileText(my));
  EXPECT_EQ(back.name, "覚醒せしテオン 2");  // a name with blanks survives
}

TEST(Records, ReadingFollowsTheOldTextRules) {
  struct Case {
    const char* what;
    std::string file;
    int32_t keep1, keep2, play_count, hi_score;
    std::string name;
    // Reported: a word that is no number, and any file of fewer than 24 lines (read as the
    // rules say, what it lacks as 0, and reported as cut short).
    bool fails = false;
  };
  std::string full;
  for (int i = 1; i <= 24; ++i) full += i == 3 ? "ロビン\r\n" : std::to_string(i) + "\r\n";
  std::string lf_only = full;
  for (size_t p; (p = lf_only.find("\r\n")) != std::string::npos;) lf_only.erase(p, 1);
  std::string cr_only;
  for (char ch : full)
    if (ch != '\n') cr_only += ch;
  const Case cases[] = {
      {"plain", Utf8ToCp932(full), 1, 2, 4, 24, "ロビン"},
      {"line feeds alone", Utf8ToCp932(lf_only), 1, 2, 4, 24, "ロビン"},
      {"carriage returns alone", Utf8ToCp932(cr_only), 1, 2, 4, 24, "ロビン"},
      {"23 lines leave the best score at 0", Utf8ToCp932(full.substr(0, full.rfind("24"))), 1, 2, 4,
       0, "ロビン", true},
      // An empty line before a number is skipped with its line end: every later field is
      // read from one line further down.
      {"empty first line", "\r\n" + Utf8ToCp932(full), 1, 2, 4, 24, "ロビン"},
      // Before the name it becomes the name, and the name's line is then no number.
      {"empty line before the name", "1\r\n2\r\n\r\nx\r\n4\r\n", 1, 2, 0, 0, "", true},
      {"two numbers on a line give the first", "7 99\r\n8\r\nx\r\n", 7, 8, 0, 0, "x", true},
      {"character 26 ends the text",
       "3\r\n4\x1A"
       "5\r\n",
       3, 4, 0, 0, "", true},
      {"blanks before a number", "  \t 42\r\n-5\r\n\r\n+6\r\n", 42, -5, 6, 0, "", true},
      {"empty file", "", 0, 0, 0, 0, "", true},
  };
  for (const Case& c : cases) {
    const std::string root = NewRoot("read");
    v6test::WriteText(root + "/dat/my.dat", c.file);
    tmy my;
    NameTable names;
    EXPECT_EQ(LoadRecords(root, my, names).has_value(), c.fails) << c.what;
    EXPECT_EQ(my.keep1, c.keep1) << c.what;
    EXPECT_EQ(my.keep2, c.keep2) << c.what;
    EXPECT_EQ(my.play_count, c.play_count) << c.what;
    EXPECT_EQ(my.hi_score, c.hi_score) << c.what;
    EXPECT_EQ(my.name, c.name) << c.what;
  }
}

// The fourth line, abc, stands where play_count is due. Reading stops there, so the 7 on the next
// line never reaches exp.
TEST(Records, BrokenFilesAreReportedWithTheValuesReadSoFar) {
  const std::string root = NewRoot("broken");
  v6test::WriteText(root + "/dat/my.dat", "5\r\n6\r\nname\r\nabc\r\n7\r\n");
  tmy my;
  NameTable names;
  const auto err = LoadRecords(root, my, names);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("my.dat"), std::string::npos);
  EXPECT_EQ(my.keep1, 5);
  EXPECT_EQ(my.keep2, 6);
  EXPECT_EQ(my.name, "name");
  EXPECT_EQ(my.exp, 0);

  const std::string missing = v6test::TempDir("missing");
  tmy other;
  const auto gone = LoadRecords(missing, other, names);
  ASSERT_TRUE(gone);
  EXPECT_NE(gone->find("my.dat"), std::string::npos);

  // A number too large for 32 bits is not a number either.
  v6test::WriteText(root + "/dat/my.dat", "99999999999\r\n");
  EXPECT_TRUE(LoadRecords(root, my, names));
}

// Opening a pipe that has no writer would block, and /dev/zero never ends, so the kind of file has
// to be known before its content is read. A load that gets this wrong hangs instead of failing an
// expectation.
TEST(Records, OnlyPlainFilesOfARecordsSizeAreRead) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;  // puts something in place of my.dat
    const char* reason;
  };
  const Case cases[] = {
      {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "not a plain file"},
      {"a link to /dev/zero",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "not a plain file"},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       "not a plain file"},
      {"two megabytes",
       [](const std::string& p) { v6test::WriteText(p, std::string(2 << 20, '1')); }, "too large"},
  };
  for (const Case& c : cases) {
    const std::string root = NewRoot("plain");
    c.make(root + "/dat/my.dat");
    tmy my;
    NameTable names;
    const auto err = LoadRecords(root, my, names);  // returns at once
    ASSERT_TRUE(err) << c.what;
    EXPECT_NE(err->find(c.reason), std::string::npos) << c.what << ": " << *err;
  }
}

// The 24 lines of a my.dat that reads, the best score on its last line.
std::string WholeFile(int32_t hi_score) {
  std::string my;
  for (int i = 1; i <= 24; ++i)
    my += (i == 3 ? "" : i == 24 ? std::to_string(hi_score) : "1") + "\r\n";
  return my;
}

TEST(Records, AFileThatCannotBeReadIsKeptAsideBeforeAnythingWritesOverIt) {
  struct Case {
    const char* what;
    std::string file;
    const char* says;
  };
  const Case cases[] = {
      {"a word that is no number", "5\r\n6\r\nname\r\nabc\r\n7\r\n", "Invalid numeric input"},
      {"a number with letters after it", "12abc\r\n" + WholeFile(3).substr(3), "(value 1)"},
      {"cut short", WholeFile(77).substr(0, 30), "cut short: it has 11 of its 24 lines"},
      {"empty", "", "is empty"},
      {"too large to be one", std::string(2 << 20, '1'), "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = NewRoot("aside");
    v6test::WriteText(root + "/dat/my.dat", c.file);
    RecordFiles files;
    tmy my;
    NameTable names;
    const auto first = files.Load(root, my, names);
    ASSERT_TRUE(first);
    EXPECT_NE(first->find(c.says), std::string::npos) << *first;
    EXPECT_NE(first->find("kept as \"" + root + "/dat/my.dat.bad-1\""), std::string::npos)
        << *first;
    EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat.bad-1"), c.file);
    // The close then writes what was read; the file kept aside stays, and a second broken
    // start keeps its own.
    my.hi_score = 5;
    ASSERT_FALSE(files.Save(root, my));
    EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat"), Utf8ToCp932(RecordFileText(my)));
    v6test::WriteText(root + "/dat/my.dat", "x\r\n");
    const auto second = LoadRecords(root, my, names);
    ASSERT_TRUE(second);
    EXPECT_NE(second->find("my.dat.bad-2"), std::string::npos) << *second;
    EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat.bad-1"), c.file);
    EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat.bad-2"), "x\r\n");
  }
  // A file that is missing has nothing to keep.
  const std::string empty = v6test::TempDir("aside_none");
  std::filesystem::create_directories(empty + "/dat");
  tmy my;
  NameTable names;
  const auto gone = LoadRecords(empty, my, names);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->find("bad-"), std::string::npos);
  // The game's own fresh file (two numbers, then empty lines to 24) is no broken one.
  const std::string fresh = NewRoot("fresh");
  std::string fresh_file = "0\r\n0\r\n";
  for (int i = 0; i < 22; ++i) fresh_file += "\r\n";
  v6test::WriteText(fresh + "/dat/my.dat", fresh_file);
  EXPECT_FALSE(LoadRecords(fresh, my, names));
}

// Two copies of the game on the same records, each playing runs and closing in either
// order: the records on disk keep the better of each and count the runs of both.
TEST(Records, TwoCopiesClosingInEitherOrderKeepTheBestOfEachAndCountBothPlays) {
  for (bool first_closes_first : {true, false}) {
    SCOPED_TRACE(first_closes_first ? "first closes first" : "second closes first");
    const std::string root = NewRoot("two");
    tmy start;
    start.hi_score = 100, start.play_count = 42, start.best_combo = 9, start.awake_cat1 = 1;
    ASSERT_FALSE(SaveRecords(root, start));
    RecordFiles a_files, b_files;
    tmy a, b;
    NameTable names;
    ASSERT_FALSE(a_files.Load(root, a, names));
    ASSERT_FALSE(b_files.Load(root, b, names));
    a.hi_score = 7000000, a.play_count += 1, a.best_combo = 30, a.best_lv_bonus = 4;
    a.keep1 = 11;
    b.hi_score = 5000000, b.play_count += 1, b.best_combo = 600, b.awake_cat2 = 1;
    b.keep1 = 22;
    // A run end saves too: the next save counts only the runs since.
    ASSERT_FALSE(a_files.Save(root, a));
    a.play_count += 1;
    if (first_closes_first) {
      ASSERT_FALSE(a_files.Save(root, a));
      ASSERT_FALSE(b_files.Save(root, b));
    } else {
      ASSERT_FALSE(b_files.Save(root, b));
      ASSERT_FALSE(a_files.Save(root, a));
    }
    tmy disk;
    ASSERT_FALSE(LoadRecords(root, disk, names));
    EXPECT_EQ(disk.hi_score, 7000000);
    EXPECT_EQ(disk.play_count, 45);
    EXPECT_EQ(disk.best_combo, 600);
    EXPECT_EQ(disk.best_lv_bonus, 4);
    EXPECT_EQ(disk.awake_cat1, 1);
    EXPECT_EQ(disk.awake_cat2, 1);
    EXPECT_EQ(disk.keep1, first_closes_first ? 22 : 11);  // the later close's own values
    // The record text says the same.
    EXPECT_NE(v6test::ReadText(root + "/記録.txt").find(Utf8ToCp932("7000000pt.")),
              std::string::npos);
  }
  // A record this session lowered itself (the record reset) stays as it has it.
  const std::string root = NewRoot("reset");
  tmy start;
  start.hi_score = 900, start.play_count = 3;
  ASSERT_FALSE(SaveRecords(root, start));
  RecordFiles files;
  tmy my;
  NameTable names;
  ASSERT_FALSE(files.Load(root, my, names));
  ClearRecords(my);
  ASSERT_FALSE(files.Save(root, my));
  tmy disk;
  ASSERT_FALSE(LoadRecords(root, disk, names));
  EXPECT_EQ(disk.hi_score, 0);
  EXPECT_EQ(disk.play_count, 0);
}

TEST(Records, NameFileFillsTheFirst255Entries) {
  const std::string root = NewRoot("names");
  v6test::WriteText(root + "/dat/my.dat", std::string(24, '\n'));
  std::string text;
  for (int i = 0; i < 300; ++i) text += "n" + std::to_string(i) + "\r\n";
  v6test::WriteText(root + "/dat/name.dat", text);
  tmy my;
  NameTable names;
  ASSERT_FALSE(LoadRecords(root, my, names));
  EXPECT_EQ(names[0], "n0");
  EXPECT_EQ(names[254], "n254");
  EXPECT_EQ(names[255], "");
  std::filesystem::remove(root + "/dat/name.dat");
  EXPECT_TRUE(LoadRecords(root, my, names));
}

TEST(Records, RecordTextAndItsTitle) {
  struct Case {
    int32_t combo, score;
    std::string title;
  };
  // The bounds are exclusive: a combo of 500 or a score of 1000000 earns nothing, one more does.
  // When both earn a title, the combo's comes first.
  const Case cases[] = {
      {500, 0, ""},
      {501, 0, "【アノノレリ】"},
      {0, 1000000, ""},
      {0, 1000001, "【クカゼ】"},
      {300001, 500000001, "【アラヴ】【テオン】"},
      {10001, 2147483647, "【アレメシリケ】【テオン】"},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordTitle(c.combo, c.score), c.title);

  tmy my;
  // best_stage counts from 0, so 6 is shown as stage 7. Combo and score both lie at or below their
  // bounds, so the text has no title line.
  my.play_count = 3, my.best_stage = 6, my.best_combo = 0, my.best_lv_bonus = 4;
  my.hi_score = 1000000;
  EXPECT_EQ(RecordText(my),
            "★ヴァルカナⅥ\r\nプレイ回数：3回 / 最高到達ステージ：7面\r\n最高コンボ：0Combo\r\n"
            "最高LVupBONUS：4LB\r\n最高スコア：1000000pt.\r\n");
  my.best_combo = 501;
  const std::string root = NewRoot("text");
  ASSERT_FALSE(SaveRecords(root, my));
  // A save writes this text next to the dat folder as well as my.dat inside it, in code page 932.
  EXPECT_EQ(v6test::ReadText(root + "/記録.txt"), Utf8ToCp932(RecordText(my)));
  EXPECT_NE(RecordText(my).find("\r\n\r\n称号：【アノノレリ】\r\n"), std::string::npos);
}

TEST(Records, ResetClearsOnlyTheRecords) {
  tmy my;
  my.best_stage = my.best_combo = my.keep3 = my.hi_score = my.play_count = 9;
  my.best_lv_bonus = my.awake_cat0 = my.awake_cat1 = my.awake_cat2 = 1;
  my.keep1 = my.stat1 = my.energy = my.shout_power = 5;
  my.name = "アルマ";
  ClearRecords(my);
  const std::string text = RecordFileText(my);
  EXPECT_EQ(text, Lines({"5", "0", "アルマ", "0", "0", "0", "0", "5", "0", "5", "0", "0",
                         "0", "0", "0",      "0", "5", "0", "0", "0", "0", "0", "0", "0"}));
}

// SaveRecords does not make the dat folder itself. Leaving it out makes the write fail even for
// root, whom file permissions would not stop.
TEST(Records, UnwritableFolderIsReported) {
  const std::string root = v6test::TempDir("nodat");  // no dat folder inside
  tmy my;
  const auto err = SaveRecords(root, my);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("my.dat"), std::string::npos);
}

TEST(Records, ASaveThatCannotFinishLeavesTheOldFilesWhole) {
  const std::string root = NewRoot("atomic");
  tmy old;
  old.hi_score = 4321, old.name = "テオン";
  ASSERT_FALSE(SaveRecords(root, old));
  const std::string old_dat = v6test::ReadText(root + "/dat/my.dat");
  const std::string old_text = v6test::ReadText(root + "/記録.txt");
  // The new bytes cannot be written beside the old file: the name they would take first
  // is a folder.
  const std::string blocked = root + "/dat/my.dat.new-" + std::to_string(::getpid());
  // The process id matches because the save runs in this same process. The inner folder keeps the
  // blocked one from being empty, so a plain remove cannot clear it out of the way.
  std::filesystem::create_directories(blocked + "/inside");
  tmy next = old;
  next.hi_score = 9999;
  const auto err = SaveRecords(root, next);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("my.dat"), std::string::npos) << *err;
  EXPECT_NE(err->find("directory"), std::string::npos) << *err;  // the failing call's reason
  EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat"), old_dat);
  // The text file must not run ahead of my.dat: when that fails, the old score stays in both.
  EXPECT_EQ(v6test::ReadText(root + "/記録.txt"), old_text);

  // Once it can, the save replaces both whole and leaves nothing beside them.
  std::filesystem::remove_all(blocked);
  ASSERT_FALSE(SaveRecords(root, next));
  tmy back;
  NameTable names;
  ASSERT_FALSE(LoadRecords(root, back, names));
  EXPECT_EQ(back.hi_score, 9999);
  // A temporary file left behind, or a my.dat.bad- copy from the load, would raise this count to
  // 3.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(root + "/dat"))
    files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // my.dat and name.dat
}

}  // namespace
}  // namespace v6
