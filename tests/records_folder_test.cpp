// Where the records live: the program folder while it can be written; for an installed copy
// in a folder the player cannot write, the user's data folder, which starts from the
// program folder's records and is read back on the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "records/records.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

TEST(RecordsFolder, AWritableProgramFolderKeepsItsOwnRecords) {
  const std::string root = v6test::TempDir("own");
  fs::create_directories(root + "/dat");
  EXPECT_EQ(RecordsFolder(root), root);
  // Not made yet counts as writable too: the save then says why it cannot write.
  const std::string bare = v6test::TempDir("bare");
  EXPECT_EQ(RecordsFolder(bare), bare);
}

// The user the check runs as: nobody, who cannot write a folder of root's.
constexpr uid_t kNobody = 65534;

// A folder that `nobody` may enter (and write when `writable`).
std::string SharedDir(const std::string& tag, bool writable) {
  const std::string dir = v6test::TempDir(tag);
  ::chmod(dir.c_str(), 0755);
  if (writable) {
    EXPECT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  }
  return dir;
}

// Runs a headless script as nobody with the given data folder; the exit code.
int RunAsNobody(const std::string& root, const std::string& xdg, const std::string& script,
                const std::string& work) {
  v6test::WriteText(work + "/script.txt", script);
  ::chmod((work + "/script.txt").c_str(), 0644);
  const std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups env XDG_DATA_HOME='" +
                          xdg + "' HOME=/nonexistent timeout 60 " +
                          v6test::ExeAnyoneCanRun(V6_GAME_EXE) + " --root '" + root +
                          "' --seed 1 --headless '" + work + "/script.txt' --log '" + work +
                          "/log.txt' > /dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecordsFolder, AReadOnlyProgramFolderSavesToTheUsersDataFolderAndReadsItBack) {
  if (::geteuid() != 0 || std::system("command -v setpriv > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root and setpriv to run the game as a user who cannot write";
  }
  // The installed copy: its records and name file, read-only for the player.
  const std::string root = SharedDir("installed", false);
  fs::create_directories(root + "/dat");
  tmy installed;
  installed.hi_score = 1234;
  ASSERT_FALSE(SaveRecords(root, installed));
  v6test::WriteText(root + "/dat/name.dat", "");
  ::chmod((root + "/dat").c_str(), 0555);
  const std::string before = v6test::ReadText(root + "/dat/my.dat");

  const std::string xdg = SharedDir("xdg", true);
  const std::string work = SharedDir("work", true);
  ASSERT_EQ(RunAsNobody(root, xdg, "tick\nset my.hi_score 5555\nclose\n", work), 0);
  const std::string log = v6test::ReadText(work + "/log.txt");
  // Nothing about the records to report (the copy has no pictures, which its boxes say).
  EXPECT_EQ(log.find("my.dat"), std::string::npos) << log;
  EXPECT_EQ(log.find("記録"), std::string::npos) << log;
  EXPECT_EQ(v6test::ReadText(root + "/dat/my.dat"), before);

  tmy saved;
  NameTable names;
  ASSERT_FALSE(LoadRecords(xdg + "/valkana6", saved, names));
  EXPECT_EQ(saved.hi_score, 5555);

  // The next start reads it back from there.
  ASSERT_EQ(RunAsNobody(root, xdg, "tick\ndump " + work + "/d.json\nclose\n", work), 0);
  EXPECT_NE(v6test::ReadText(work + "/d.json").find("\"hi_score\":5555"), std::string::npos);
}

// A disk that fills on the first write: every write of a byte fails as a full disk does.
const FileCalls kFullDisk{
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int, const void*, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    },
    ::fsync, ::close, ::rename};

// Sets an environment variable for the test's length.
struct ScopedEnv {
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) {
      ::unsetenv(name_);
    } else {
      ::setenv(name_, old_.c_str(), 1);
    }
  }
  const char* name_;
  std::string old_;
};

TEST(RecordsFolder, AFullDiskAtTheFirstStartLeavesNoEmptyCopyAndTheNextStartCopiesTheRecords) {
  // An installed copy, so that the records go to the user's data folder whoever runs it.
  const std::string root = v6test::TempDir("full_installed");
  fs::create_directories(root + "/dat");
  v6test::WriteText(root + "/installed", "");
  tmy installed;
  installed.hi_score = 31337, installed.play_count = 12;
  ASSERT_FALSE(SaveRecords(root, installed));
  v6test::WriteText(root + "/dat/name.dat", "n0\r\n");
  const std::string xdg = v6test::TempDir("full_xdg");
  ScopedEnv data("XDG_DATA_HOME", xdg);

  std::string problem;
  EXPECT_EQ(RecordsFolder(root, &problem, kFullDisk), xdg + "/valkana6");
  EXPECT_NE(problem.find(std::strerror(ENOSPC)), std::string::npos) << problem;
  // Nothing that a later start would read as zeros.
  EXPECT_FALSE(fs::exists(xdg + "/valkana6/dat/my.dat"));
  EXPECT_FALSE(fs::exists(xdg + "/valkana6/dat/name.dat"));
  // That session plays on the program folder's records, and its save says why it fails.
  {
    RecordFiles session;
    EXPECT_EQ(session.Folder(root, kFullDisk), xdg + "/valkana6");
    tmy read;
    NameTable names;
    EXPECT_FALSE(session.Load(xdg + "/valkana6", read, names));
    EXPECT_EQ(read.hi_score, 31337);
    const auto err = session.Save(xdg + "/valkana6", read, kFullDisk);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find(std::strerror(ENOSPC)), std::string::npos) << *err;
    EXPECT_FALSE(fs::exists(xdg + "/valkana6/dat/my.dat"));
  }

  problem.clear();
  EXPECT_EQ(RecordsFolder(root, &problem), xdg + "/valkana6");
  EXPECT_EQ(problem, "");
  tmy read;
  NameTable names;
  ASSERT_FALSE(LoadRecords(xdg + "/valkana6", read, names));
  EXPECT_EQ(read.hi_score, 31337);
  EXPECT_EQ(read.play_count, 12);
  EXPECT_EQ(names[0], "n0");
}

TEST(RecordsFolder, AProgramFolderThatCannotBeWrittenNamesWhyTheDataFolderCannotServe) {
  if (::geteuid() != 0 || std::system("command -v setpriv > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root and setpriv to run the game as a user who cannot write";
  }
  const std::string root = SharedDir("ro_program", false);
  fs::create_directories(root + "/dat");
  tmy installed;
  ASSERT_FALSE(SaveRecords(root, installed));
  v6test::WriteText(root + "/dat/name.dat", "");
  ::chmod((root + "/dat").c_str(), 0555);
  // The data folder is a plain file: the user has a home, but no data folder can be made.
  const std::string work = SharedDir("ro_work", true);
  v6test::WriteText(work + "/data", "");
  v6test::WriteText(work + "/script.txt", "tick\n");
  ::chmod((work + "/script.txt").c_str(), 0644);
  const std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups env XDG_DATA_HOME='" +
                          work + "/data' HOME='" + work + "' timeout 60 " +
                          v6test::ExeAnyoneCanRun(V6_GAME_EXE) + " --root '" + root +
                          "' --seed 1 --headless '" + work + "/script.txt' > '" + work +
                          "/said.txt' 2>&1";
  ::chmod(work.c_str(), 0777);
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string said = v6test::ReadText(work + "/said.txt");
  EXPECT_EQ(said.find("no home"), std::string::npos) << said;
  EXPECT_NE(said.find("the data folder " + work + "/data/valkana6/dat cannot be made"),
            std::string::npos)
      << said;
}

// A my.dat the player cannot read (left by a copy run as root) in a folder the player can
// write: moved aside before the close writes over it. In a folder where others' files cannot
// be moved (the sticky bit, as in a shared folder), left as it is, the records saved beside.
TEST(RecordsFolder, AnUnreadableRecordFileIsKeptAsideOrLeftAloneWithTheRecordsSavedBeside) {
  if (::geteuid() != 0 || std::system("command -v setpriv > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root and setpriv to run the game as a user who cannot read";
  }
  struct Case {
    const char* what;
    mode_t dat_mode;
    const char* kept;   // where the unreadable file is found after the close
    const char* saved;  // where the session's records are
  };
  const Case cases[] = {
      {"a folder the player owns", 0755, "my.dat.bad-1", "my.dat"},
      {"a shared sticky folder", 01777, "my.dat", "my.dat.saved-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = SharedDir("unreadable", true);
    fs::create_directories(root + "/dat");
    tmy before;
    before.hi_score = 4242;
    ASSERT_FALSE(SaveRecords(root, before));
    v6test::WriteText(root + "/dat/name.dat", "");
    ::chmod((root + "/dat/name.dat").c_str(), 0644);
    const std::string bytes = v6test::ReadText(root + "/dat/my.dat");
    ::chmod((root + "/dat/my.dat").c_str(), 0600);  // root's own, as after a `sudo cp`
    if (c.dat_mode == 0755) {
      ASSERT_EQ(::chown((root + "/dat").c_str(), kNobody, kNobody), 0);
    }
    ::chmod((root + "/dat").c_str(), c.dat_mode);
    const std::string work = SharedDir("unreadable_work", true);
    ASSERT_EQ(RunAsNobody(root, work, "tick\nset my.hi_score 777\nclose\n", work), 0);
    const std::string log = v6test::ReadText(work + "/log.txt");
    EXPECT_NE(log.find(root + "/dat/" + c.kept), std::string::npos) << log;
    EXPECT_NE(log.find(root + "/dat/" + c.saved), std::string::npos) << log;
    EXPECT_EQ(v6test::ReadText(root + "/dat/" + c.kept), bytes);
    tmy saved;
    NameTable names;
    fs::create_directories(work + "/check/dat");
    fs::copy_file(root + "/dat/" + c.saved, work + "/check/dat/my.dat");
    v6test::WriteText(work + "/check/dat/name.dat", "");
    ASSERT_FALSE(LoadRecords(work + "/check", saved, names));
    EXPECT_EQ(saved.hi_score, 777);
  }
}

}  // namespace
}  // namespace v6
