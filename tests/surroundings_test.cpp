// The game in poor surroundings: no font with kana, no soundfont, no cg or dat folder, a
// program folder it cannot write, a pipe or an oversized file where a picture should be.
// Each run starts, ticks and closes within a bound, and says what is missing once, on
// standard error (or in the box the game already shows for a picture).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// A program folder at `root` made from the build's content, with fresh records.
void MakeProgramFolder(const std::string& root) {
  const std::string build = V6_BUILD_DIR;
  fs::create_directories(root);
  fs::copy(build + "/cg", root + "/cg", fs::copy_options::recursive);
  fs::copy(build + "/dat", root + "/dat", fs::copy_options::recursive);
  for (const char* file : {"my.dat", "name.dat"}) {
    fs::copy_file(build + "/install/" + file, root + "/dat/" + file,
                  fs::copy_options::overwrite_existing);
  }
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One kind of poor surroundings.
struct Environment {
  std::string root;
  std::string env;  // extra variables for the game, "NAME=value ..."
  bool read_only = false;
};

struct Case {
  const char* name;
  std::function<void(Environment&)> prepare;
  const char* said;   // the line on standard error (after "valkana6: "), or nullptr for none
  const char* boxed;  // the text of the game's own box in the log, or nullptr
};

// A BMP file header that asks for a picture far beyond the limit.
std::string OversizedBmp() {
  std::string b(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, 8000);  // width
  put32(22, 8000);  // height
  b[26] = 1, b[28] = 24;
  return b;
}

const Case kCases[] = {
    {"everything there", [](Environment&) {}, nullptr, nullptr},
    {"no font with kana",
     [](Environment& e) {
       const std::string conf = e.root + "/../empty-fonts.conf";
       v6test::WriteText(conf, "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
       e.env = "FONTCONFIG_FILE='" + conf + "'";
     },
     "no font with Japanese characters was found", nullptr},
    {"no soundfont", [](Environment& e) { e.env = "V6_SOUNDFONT="; },
     "no General MIDI soundfont was found", nullptr},
    {"a pipe for the soundfont",
     [](Environment& e) {
       const std::string pipe = e.root + "/../font.sf2";
       ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
       e.env = "V6_SOUNDFONT='" + pipe + "'";
     },
     "no General MIDI soundfont was found", nullptr},
    {"no cg folder", [](Environment& e) { fs::remove_all(e.root + "/cg"); },
     "/cg is missing: the title pictures and sprites are not shown", "cg/r1.jpg"},
    {"no dat folder", [](Environment& e) { fs::remove_all(e.root + "/dat"); },
     "/dat is missing: no sounds or music", "my.dat"},
    {"a read-only program folder", [](Environment& e) { e.read_only = true; },
     "cannot be written: the records are kept in ", nullptr},
    {"a pipe for a title flash",
     [](Environment& e) {
       fs::remove(e.root + "/cg/r1.jpg");
       ASSERT_EQ(::mkfifo((e.root + "/cg/r1.jpg").c_str(), 0644), 0);
     },
     nullptr, "r1.jpg: not a plain file"},
    {"an oversized title flash",
     [](Environment& e) { v6test::WriteText(e.root + "/cg/r2.jpg", OversizedBmp()); }, nullptr,
     "BMP file is too large (8000 x 8000)"},
};

class Surroundings : public ::testing::TestWithParam<Case> {};

TEST_P(Surroundings, TheGameStartsTicksClosesAndSaysWhatIsMissingOnce) {
  const Case& c = GetParam();
  const std::string work = v6test::TempDir("surroundings");
  ::chmod(work.c_str(), 0777);
  Environment e;
  e.root = work + "/game";
  MakeProgramFolder(e.root);
  c.prepare(e);
  const std::string data = work + "/data";
  fs::create_directories(data);

  std::string as_user;
  if (e.read_only) {
    if (::geteuid() == 0) {
      // Root writes anywhere: the game runs as nobody, who can write only its data folder.
      if (std::system("command -v setpriv > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
      ASSERT_EQ(::chown(data.c_str(), kNobody, kNobody), 0);
      as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    } else {
      ::chmod((e.root + "/dat").c_str(), 0555);
      ::chmod(e.root.c_str(), 0555);
    }
  }
  const std::string script = work + "/script.txt";
  v6test::WriteText(script, "tick 30\ndump " + work + "/d.json\nclose\n");
  ::chmod(script.c_str(), 0644);
  const std::string out = work + "/out";
  fs::create_directories(out);
  ::chmod(out.c_str(), 0777);
  const std::string cmd = as_user + "env XDG_DATA_HOME='" + data + "' HOME=/nonexistent " + e.env +
                          " timeout 60 " + v6test::ExeAnyoneCanRun(V6_GAME_EXE) + " --root '" +
                          e.root + "' --seed 3 --headless '" + script + "' --log '" + out +
                          "/log.txt' > /dev/null 2> '" + out + "/err.txt'";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << c.name;
  const std::string err = v6test::ReadText(out + "/err.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << c.name << " (124: it hung)\n" << err;
  // It ticked: the caption shows the frame counter's first retune.
  EXPECT_NE(v6test::ReadText(work + "/d.json").find("\"caption\":\"Flm:"), std::string::npos)
      << c.name;

  if (c.said) {
    EXPECT_EQ(Count(err, c.said), 1) << c.name << ":\n" << err;
  } else {
    EXPECT_EQ(err, "") << c.name;
  }
  // Nothing else is said: one line for each thing missing, each the game's own.
  EXPECT_EQ(Count(err, "\n"), c.said ? 1 : 0) << c.name << ":\n" << err;
  EXPECT_EQ(Count(err, "valkana6: "), Count(err, "\n")) << err;
  const std::string log = v6test::ReadText(out + "/log.txt");
  if (c.boxed)
    EXPECT_NE(log.find(c.boxed), std::string::npos) << c.name << ":\n" << log;
  else
    EXPECT_EQ(log.find(" box "), std::string::npos) << c.name << ":\n" << log;

  if (e.read_only) {
    // The records went where the line said, and the program folder kept its own.
    EXPECT_NE(err.find(data + "/valkana6"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_regular_file(data + "/valkana6/dat/my.dat"));
  }
}

INSTANTIATE_TEST_SUITE_P(Poor, Surroundings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace
