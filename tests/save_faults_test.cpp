// Saving the records when things go wrong: a write that fails at any byte or call, the
// program killed at any byte of a save or at random moments of saves in a loop, and the
// whole game started on a broken record file, a pipe or an endless device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "records/records.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

// Two sets of records whose files differ in every line that can differ.
tmy OldRecords() {
  tmy my;
  my.name = "テオン", my.hi_score = 4321, my.play_count = 3, my.best_combo = 12;
  return my;
}
tmy NewRecords() {
  tmy my = OldRecords();
  my.name = "ロビン と アルマ", my.hi_score = 98765432, my.play_count = 4, my.best_combo = 600;
  my.best_stage = 6, my.best_lv_bonus = 9, my.keep1 = -7;
  return my;
}

struct SavedFiles {
  std::string dat, text;
};
SavedFiles FilesOf(const tmy& my) {
  return {Utf8ToCp932(RecordFileText(my)), Utf8ToCp932(RecordText(my))};
}
SavedFiles FilesIn(const std::string& root) {
  return {v6test::ReadText(root + "/dat/my.dat"), v6test::ReadText(root + "/記録.txt")};
}

// The fresh files a save writes before renaming them ("<file>.new-PID") still lying about.
std::vector<std::string> Leftovers(const std::string& root) {
  std::vector<std::string> found;
  const std::string dirs[] = {root, root + "/dat"};
  for (const std::string& dir : dirs) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".new-") != std::string::npos) {
        found.push_back(e.path().string());
      }
    }
  }
  return found;
}

std::string NewRoot(const std::string& tag) {
  const std::string root = v6test::TempDir(tag);
  fs::create_directories(root + "/dat");
  v6test::WriteText(root + "/dat/name.dat", "");
  return root;
}

// ---- Injected faults. The calls are plain function pointers, so what they are to do
// lives here; each test sets it before the save it disturbs.

enum class Call { None, Open, Write, Fsync, Close, Rename };

struct Fault {
  Call call = Call::None;
  int file = 0;             // which file of the save: 0 my.dat, 1 the record text
  size_t after_bytes = 0;   // for Write: how many bytes of that file go through first
  int error = 0;            // the errno the failing call gives
  size_t chunk = 1 << 20;   // most bytes one write takes (short writes are allowed)
  int eintr_writes = 0;     // so many writes are interrupted before any byte goes
  bool write_zero = false;  // the failing write returns 0 instead of -1
  bool kill = false;        // the process is killed at the fault instead of a failure
  // Progress of the save being disturbed.
  int opened = -1;
  size_t written = 0;
};
Fault fault;

bool Here(Call call) { return fault.call == call && fault.opened == fault.file; }

[[noreturn]] void Die() {
  ::raise(SIGKILL);
  ::_exit(99);  // never reached
}

const FileCalls kFaultyCalls{
    [](const char* path, int flags, mode_t mode) {
      ++fault.opened;
      fault.written = 0;
      if (Here(Call::Open)) {
        if (fault.kill) Die();
        errno = fault.error;
        return -1;
      }
      return ::open(path, flags, mode);
    },
    [](int fd, const void* bytes, size_t count) -> ssize_t {
      if (fault.eintr_writes > 0) {
        --fault.eintr_writes;
        errno = EINTR;
        return -1;
      }
      size_t n = std::min(count, fault.chunk);
      if (Here(Call::Write)) {
        if (fault.written == fault.after_bytes) {
          if (fault.kill) Die();
          if (fault.write_zero) return 0;
          errno = fault.error;
          return -1;
        }
        n = std::min(n, fault.after_bytes - fault.written);
      }
      const ssize_t done = ::write(fd, bytes, n);
      if (done > 0) fault.written += static_cast<size_t>(done);
      return done;
    },
    [](int fd) {
      if (Here(Call::Fsync)) {
        if (fault.kill) Die();
        errno = fault.error;
        return -1;
      }
      return ::fsync(fd);
    },
    [](int fd) {
      const int r = ::close(fd);  // the handle is gone either way, as the system does it
      if (Here(Call::Close)) {
        if (fault.kill) Die();
        errno = fault.error;
        return -1;
      }
      return r;
    },
    [](const char* from, const char* to) {
      if (Here(Call::Rename)) {
        if (fault.kill) Die();
        errno = fault.error;
        return -1;
      }
      return ::rename(from, to);
    },
};

// Every place a save can fail: each byte offset of each file's write, then its open,
// fsync, close and rename.
std::vector<Fault> EveryFailurePoint(const SavedFiles& next) {
  std::vector<Fault> points;
  for (int file = 0; file < 2; ++file) {
    const size_t size = file == 0 ? next.dat.size() : next.text.size();
    for (size_t at = 0; at < size; ++at) {
      Fault f;
      f.call = Call::Write, f.file = file, f.after_bytes = at, f.error = ENOSPC;
      f.chunk = 7;  // short writes on the way, as a busy disk gives them
      points.push_back(f);
    }
    for (auto [call, error] : {std::pair{Call::Open, EMFILE}, std::pair{Call::Fsync, EIO},
                               std::pair{Call::Close, EDQUOT}, std::pair{Call::Rename, EACCES}}) {
      Fault f;
      f.call = call, f.file = file, f.error = error;
      points.push_back(f);
    }
  }
  return points;
}

TEST(SaveFaults, AFailureAtAnyByteOrCallLeavesTheOldFileWholeAndSaysWhy) {
  const std::string root = NewRoot("fail_each");
  const SavedFiles old_files = FilesOf(OldRecords()), new_files = FilesOf(NewRecords());
  ASSERT_NE(old_files.dat, new_files.dat);
  ASSERT_NE(old_files.text, new_files.text);
  const std::vector<Fault> points = EveryFailurePoint(new_files);
  for (const Fault& point : points) {
    ASSERT_FALSE(SaveRecords(root, OldRecords()));
    fault = point;
    const std::optional<std::string> err = SaveRecords(root, NewRecords(), kFaultyCalls);
    const std::string where = "call " + std::to_string(int(point.call)) + " of file " +
                              std::to_string(point.file) + " after " +
                              std::to_string(point.after_bytes) + " bytes";
    ASSERT_TRUE(err) << where;
    EXPECT_NE(err->find(point.file == 0 ? "my.dat" : "記録.txt"), std::string::npos)
        << where << ": " << *err;
    EXPECT_NE(err->find(std::strerror(point.error)), std::string::npos) << where << ": " << *err;
    // The file that failed is the old one; my.dat, saved before the text, is already new.
    const SavedFiles now = FilesIn(root);
    EXPECT_EQ(now.dat, point.file == 0 ? old_files.dat : new_files.dat) << where;
    EXPECT_EQ(now.text, old_files.text) << where;
    EXPECT_TRUE(Leftovers(root).empty()) << where;
  }
  std::cout << "[ figures  ] " << points.size() << " failure points, " << new_files.dat.size()
            << " + " << new_files.text.size() << " byte offsets, nothing lost\n";
  fault = Fault{};
}

TEST(SaveFaults, InterruptedAndShortWritesStillSaveWhole) {
  struct Case {
    const char* what;
    size_t chunk;
    int eintr_writes;
  };
  const Case cases[] = {
      {"one byte a write", 1, 0},
      {"three interrupted writes first", 1 << 20, 3},
      {"both", 2, 5},
  };
  for (const Case& c : cases) {
    const std::string root = NewRoot("short");
    fault = Fault{};
    fault.chunk = c.chunk, fault.eintr_writes = c.eintr_writes;
    EXPECT_FALSE(SaveRecords(root, NewRecords(), kFaultyCalls)) << c.what;
    const SavedFiles now = FilesIn(root), expected = FilesOf(NewRecords());
    EXPECT_EQ(now.dat, expected.dat) << c.what;
    EXPECT_EQ(now.text, expected.text) << c.what;
  }
  // A write that takes nothing and gives no reason is a failure too, not a loop for ever.
  const std::string root = NewRoot("zero");
  ASSERT_FALSE(SaveRecords(root, OldRecords()));
  fault = Fault{};
  fault.call = Call::Write, fault.after_bytes = 10, fault.write_zero = true;
  const auto err = SaveRecords(root, NewRecords(), kFaultyCalls);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find(std::strerror(EIO)), std::string::npos) << *err;
  EXPECT_EQ(FilesIn(root).dat, FilesOf(OldRecords()).dat);
  fault = Fault{};
}

// Runs one save of the new records in a child process that is killed at `point`; the
// parent sees it die.
void SaveKilledAt(const std::string& root, const Fault& point) {
  std::cout << std::flush;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fault = point;
    SaveRecords(root, NewRecords(), kFaultyCalls);
    ::_exit(0);  // past the last byte: the save simply ends
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

TEST(SaveFaults, AKillAtAnyByteOrCallLeavesEachFileOldOrNew) {
  const std::string root = NewRoot("kill_each");
  const SavedFiles old_files = FilesOf(OldRecords()), new_files = FilesOf(NewRecords());
  std::vector<Fault> points = EveryFailurePoint(new_files);
  for (Fault& p : points) p.kill = true, p.chunk = 1;  // one byte at a time: a kill per offset
  size_t left_behind = 0;
  for (const Fault& point : points) {
    // The save before this one cleans up what the last killed one left.
    ASSERT_FALSE(SaveRecords(root, OldRecords()));
    ASSERT_TRUE(Leftovers(root).empty());
    SaveKilledAt(root, point);
    const SavedFiles now = FilesIn(root);
    const std::string where = "call " + std::to_string(int(point.call)) + " of file " +
                              std::to_string(point.file) + " after " +
                              std::to_string(point.after_bytes) + " bytes";
    EXPECT_EQ(now.dat, point.file == 0 ? old_files.dat : new_files.dat) << where;
    EXPECT_EQ(now.text, old_files.text) << where;
    left_behind += !Leftovers(root).empty();
  }
  EXPECT_GT(left_behind, 0u);  // the kills did land inside saves
  ASSERT_FALSE(SaveRecords(root, NewRecords()));
  EXPECT_TRUE(Leftovers(root).empty());
  EXPECT_EQ(FilesIn(root).dat, new_files.dat);
  std::cout << "[ figures  ] " << points.size() << " kill points, " << left_behind
            << " left a fresh file behind, nothing lost\n";
}

TEST(SaveFaults, KillsAtRandomMomentsOfSavesInALoopLeaveEachFileOldOrNew) {
  const std::string root = NewRoot("kill_loop");
  tmy a = OldRecords(), b = NewRecords();
  const SavedFiles fa = FilesOf(a), fb = FilesOf(b);
  ASSERT_FALSE(SaveRecords(root, a));
  std::mt19937 rng(20261218);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  constexpr int kKills = 150;
  int mid_save = 0;
  for (int i = 0; i < kKills; ++i) {
    std::cout << std::flush;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool first = true;; first = !first) SaveRecords(root, first ? b : a);
    }
    ::usleep(static_cast<useconds_t>(delay_us(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const SavedFiles now = FilesIn(root);
    EXPECT_TRUE(now.dat == fa.dat || now.dat == fb.dat) << "kill " << i << ": " << now.dat;
    EXPECT_TRUE(now.text == fa.text || now.text == fb.text) << "kill " << i << ": " << now.text;
    mid_save += !Leftovers(root).empty();
  }
  // The next save of a program that runs on clears away what the killed ones left.
  ASSERT_FALSE(SaveRecords(root, a));
  EXPECT_TRUE(Leftovers(root).empty());
  std::cout << "[ figures  ] " << kKills << " kills, " << mid_save
            << " inside a save, nothing lost\n";
}

// ---- The whole game on broken record files.

struct GameRun {
  int exit_code = -1;
  std::string log;
};

GameRun RunGame(const std::string& root, const std::string& script) {
  const std::string dir = v6test::TempDir("save_run");
  v6test::WriteText(dir + "/script.txt", script);
  const std::string cmd = "timeout 120 " + std::string(V6_GAME_EXE) + " --root '" + root +
                          "' --seed 3 --headless '" + dir + "/script.txt' --log '" + dir +
                          "/log.txt' > '" + dir + "/out.txt' 2>&1";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, v6test::ReadText(dir + "/log.txt")};
}

// Into the cat panel, a run with the first cat, and on a while.
constexpr char kPlayAndClose[] =
    "tick\ndown Enter\nup Enter\ntick\ndown Enter\nup Enter\n"
    "tick 30\nclose\n";

TEST(SaveFaults, ABrokenRecordFileIsKeptByteForByteThroughARunAndTheClose) {
  const std::string root = v6test::RootWithRecords("corrupt");
  std::string broken = "12\r\n-3\r\n名前\r\n4x\r\n";
  broken += std::string("\0\xff\x81\x1a tail", 10) + "\r\n";
  v6test::WriteText(root + "/dat/my.dat", broken);
  const GameRun first = RunGame(root, kPlayAndClose);
  ASSERT_EQ(first.exit_code, 0);
  const std::string kept = root + "/dat/my.dat.bad-1";
  EXPECT_NE(first.log.find(kept), std::string::npos) << first.log;
  EXPECT_EQ(v6test::ReadText(kept), broken);
  // The close wrote records that read, and the next start finds nothing to complain of.
  tmy my;
  NameTable names;
  EXPECT_FALSE(LoadRecords(root, my, names));
  EXPECT_EQ(my.keep1, 12);  // read before the broken line
  const GameRun second = RunGame(root, "tick\n");
  ASSERT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.log.find("my.dat"), std::string::npos) << second.log;
  EXPECT_EQ(v6test::ReadText(kept), broken);
  EXPECT_FALSE(fs::exists(root + "/dat/my.dat.bad-2"));
}

TEST(SaveFaults, APipeOrAnEndlessDeviceInPlaceOfAFileTheGameReadsNeverHoldsIt) {
  struct Case {
    const char* what;
    const char* file;
    bool pipe;  // else a link to /dev/zero
  };
  const Case cases[] = {
      {"my.dat a pipe", "dat/my.dat", true},
      {"my.dat a link to /dev/zero", "dat/my.dat", false},
      {"name.dat a pipe", "dat/name.dat", true},
      {"name.dat a link to /dev/zero", "dat/name.dat", false},
      {"a title picture a pipe", "cg/r1.jpg", true},
  };
  for (const Case& c : cases) {
    const std::string root = v6test::RootWithRecords("not_plain");
    const std::string path = root + "/" + c.file;
    fs::remove(path);  // absent for the picture: the folder has none
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << c.what;
    } else {
      fs::create_symlink("/dev/zero", path);
    }
    const GameRun r = RunGame(root, kPlayAndClose);
    EXPECT_EQ(r.exit_code, 0) << c.what;  // 124 would be the time limit's
    EXPECT_NE(r.log.find("not a plain file"), std::string::npos) << c.what << "\n" << r.log;
    // The close still saves the records in a plain file of their own.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root + "/dat/my.dat"))) << c.what;
  }
}

// The clean-up of fresh files that cut-off saves left ("my.dat.new-PID") touches only those
// of processes that are gone and that no one holds as their own, and this process's own; a
// live copy's and anything named otherwise stay.
TEST(SaveFaults, TheCleanUpRemovesOnlyLeftoversOfProcessesThatAreGone) {
  // A process that has ended, and one that runs while the test does.
  std::cout << std::flush;
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const pid_t live = ::fork();
  if (live == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string root = NewRoot("cleanup");
  const std::string dat = root + "/dat/my.dat";
  const std::string held = dat + ".new-" + std::to_string(gone + 1000000);
  struct Case {
    const char* what;
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {"a process that is gone", dat + ".new-" + std::to_string(gone), true},
      {"a copy still running", dat + ".new-" + std::to_string(live), false},
      // This process's own is the fresh file the save itself writes and renames.
      {"this process's own", dat + ".new-" + std::to_string(::getpid()), true},
      // A number no process here has, but a writer holds it: a copy in another process
      // namespace sharing the folder, in the middle of its save.
      {"a writer in another namespace", held, false},
      {"not a number", dat + ".new-12x", false},
      {"another file's", root + "/dat/name.dat.new-" + std::to_string(gone), false},
  };
  for (const Case& c : cases) v6test::WriteText(c.name, "left");
  const int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ASSERT_FALSE(SaveRecords(root, NewRecords()));
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(c.name), !c.removed) << c.what;
  }
  // Once it is let go, a leftover of a number no process has is cleared like any other.
  ::close(holder);
  ASSERT_FALSE(SaveRecords(root, NewRecords()));
  EXPECT_FALSE(fs::exists(held));
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
}

// Two copies of the whole game on the same records, each choosing a cat for a run (one
// play each) and reaching a best score of its own, closing in either order: the records
// keep the higher best score and count both plays.
TEST(SaveFaults, TwoCopiesOfTheGameClosingInEitherOrderKeepTheHigherScoreAndBothPlays) {
  for (bool higher_closes_first : {true, false}) {
    SCOPED_TRACE(higher_closes_first ? "the higher closes first" : "the higher closes last");
    const std::string root = v6test::RootWithRecords("two_games");
    tmy start;
    start.play_count = 42;
    ASSERT_FALSE(SaveRecords(root, start));
    const std::string into_a_run = "tick\ndown Enter\nup Enter\ntick\ndown Enter\nup Enter\ntick 3";
    auto higher = std::make_unique<v6test::Session>(root, 1);
    auto lower = std::make_unique<v6test::Session>(root, 2);
    higher->Run(into_a_run + "\nset my.hi_score 7000000\ntick");
    lower->Run(into_a_run + "\nset my.hi_score 5000000\ntick");
    ASSERT_EQ(higher->world().my.play_count, 43);
    ASSERT_EQ(lower->world().my.play_count, 43);
    auto& first = higher_closes_first ? higher : lower;
    auto& last = higher_closes_first ? lower : higher;
    first->Run("close");
    first.reset();
    last->Run("close");
    last.reset();
    tmy disk;
    NameTable names;
    ASSERT_FALSE(LoadRecords(root, disk, names));
    EXPECT_EQ(disk.hi_score, 7000000);
    EXPECT_EQ(disk.play_count, 44);
  }
}

}  // namespace
}  // namespace v6
