// Where the records live: the program folder while it can be written; for an installed copy
// in a folder the player cannot write, the user's data folder, which starts from the
// program folder's records and is read back on the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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
  std::string dir = v6test::TempDir(tag);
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

}  // namespace
}  // namespace v6
