// `cmake --install` into a fresh prefix: every file where a desktop expects it, the desktop
// entry and metainfo accepted by their checkers, icons of the right sizes with transparent
// corners, and the installed game, started from elsewhere, finding its pictures and keeping
// its records in the user's data folder, never in the prefix (which root can write).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr char kId[] = "org.valkana6.valkana6";
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Runs a shell command with its output (both streams) in `output`; the exit code.
int RunShell(const std::string& cmd, std::string* output = nullptr) {
  const std::string out_file = v6test::TempDir("cmd") + "/out.txt";
  const int status = std::system((cmd + " > '" + out_file + "' 2>&1").c_str());
  if (output) *output = v6test::ReadText(out_file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One install shared by the tests of this file.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new std::string(v6test::TempDir("prefix"));
    std::string output;
    install_status_ = RunShell(
        "cmake --install '" + std::string(V6_BUILD_DIR) + "' --prefix '" + *prefix_ + "'", &output);
    if (install_status_ != 0) ADD_FAILURE() << output;
  }
  static void TearDownTestSuite() { delete prefix_; }
  void SetUp() override { ASSERT_EQ(install_status_, 0); }

  static std::string At(const std::string& relative) { return *prefix_ + "/" + relative; }

  static std::string* prefix_;
  static int install_status_;
};
std::string* Installed::prefix_ = nullptr;
int Installed::install_status_ = -1;

TEST_F(Installed, PlacesTheGameItsDataAndTheDesktopFiles) {
  const std::string files[] = {
      "bin/valkana6",
      "share/valkana6/installed",
      "share/valkana6/cg/0.jpg",
      "share/valkana6/cg/10.jpg",
      "share/valkana6/cg/r4.jpg",
      "share/valkana6/cg/e36.bmp",
      "share/valkana6/cg/my9.bmp",
      "share/valkana6/dat/1.wav",
      "share/valkana6/dat/bom7.wav",
      "share/valkana6/dat/teon.mid",
      "share/valkana6/dat/my.dat",
      "share/valkana6/dat/name.dat",
      std::string("share/applications/") + kId + ".desktop",
      std::string("share/metainfo/") + kId + ".metainfo.xml",
  };
  for (const std::string& f : files) EXPECT_TRUE(fs::is_regular_file(At(f))) << f;
  const fs::perms exec = fs::status(At("bin/valkana6")).permissions();
  EXPECT_NE(exec & fs::perms::others_exec, fs::perms::none);

  // The installed records are fresh ones (no best score), whatever the build's copy holds,
  // and nothing of a player's (kept-aside or half-written files) comes along.
  v6::tmy my;
  my.hi_score = my.play_count = my.best_combo = -1;
  v6::NameTable names;
  ASSERT_FALSE(v6::LoadRecords(At("share/valkana6"), my, names));
  EXPECT_EQ(my.hi_score, 0);
  EXPECT_EQ(my.play_count, 0);
  EXPECT_EQ(my.best_combo, 0);
  for (const auto& entry : fs::directory_iterator(At("share/valkana6/dat"))) {
    const std::string ext = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(ext == ".wav" || ext == ".mid" || name == "my.dat" || name == "name.dat") << name;
  }
}

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirCheckers) {
  std::string out;
  const std::string desktop = At(std::string("share/applications/") + kId + ".desktop");
  EXPECT_EQ(RunShell("desktop-file-validate '" + desktop + "'", &out), 0) << out;
  EXPECT_EQ(out, "") << "warnings count too";
  const std::string metainfo = At(std::string("share/metainfo/") + kId + ".metainfo.xml");
  EXPECT_EQ(RunShell("appstreamcli validate --pedantic --no-net '" + metainfo + "'", &out), 0)
      << out;
  EXPECT_EQ(out.find("pedantic"), std::string::npos) << "pedantic hints count too: " << out;

  // The three name each other: the metainfo's launchable is the desktop entry, whose icon
  // is the installed icon name.
  const std::string meta = v6test::ReadText(metainfo);
  EXPECT_NE(meta.find(std::string("<launchable type=\"desktop-id\">") + kId + ".desktop<"),
            std::string::npos);
  EXPECT_NE(meta.find(std::string("<id>") + kId + "</id>"), std::string::npos);
  EXPECT_NE(v6test::ReadText(desktop).find(std::string("\nIcon=") + kId + "\n"), std::string::npos);
  // The window's class, which the game gives its window (the window tests read it back).
  EXPECT_NE(v6test::ReadText(desktop).find(std::string("\nStartupWMClass=") + kId + "\n"),
            std::string::npos);
}

// A PNG's size, colour type and, for RGBA, its alpha bytes row by row; false when it is not
// one that this reader (8-bit, unfiltered rows as the game writes them) understands.
struct Png {
  uint32_t width = 0, height = 0;
  int colour_type = -1;
  std::vector<uint8_t> alpha;
};
bool ReadPng(const std::string& path, Png& png) {
  const std::string bytes = v6test::ReadText(path);
  if (bytes.size() < 8 || bytes.compare(1, 3, "PNG") != 0) return false;
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  std::string packed;
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t size = be32(at);
    const std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + size > bytes.size()) return false;
    if (type == "IHDR") {
      png.width = be32(at + 8);
      png.height = be32(at + 12);
      png.colour_type = uint8_t(bytes[at + 17]);
    } else if (type == "IDAT") {
      packed += bytes.substr(at + 8, size);
    }
    at += 12 + size;
  }
  if (png.colour_type != 6) return true;
  const size_t row = 1 + size_t(png.width) * 4;
  std::vector<uint8_t> raw(row * png.height);
  uLongf raw_size = raw.size();
  if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(packed.data()),
                 packed.size()) != Z_OK ||
      raw_size != raw.size()) {
    return false;
  }
  for (uint32_t y = 0; y < png.height; ++y) {
    if (raw[row * y] != 0) return false;
    for (uint32_t x = 0; x < png.width; ++x) png.alpha.push_back(raw[row * y + 1 + x * 4 + 3]);
  }
  return true;
}

TEST_F(Installed, IconsAtEverySizeAreTransparentAroundTheHead) {
  for (int size : kIconSizes) {
    const std::string n = std::to_string(size);
    const std::string path =
        At("share/icons/hicolor/" + n + "x" + n + "/apps/" + std::string(kId) + ".png");
    Png png;
    ASSERT_TRUE(ReadPng(path, png)) << path;
    EXPECT_EQ(png.width, uint32_t(size));
    EXPECT_EQ(png.height, uint32_t(size));
    ASSERT_EQ(png.colour_type, 6) << "RGBA";
    auto alpha = [&](double fx, double fy) {
      return png.alpha[size_t(fy * (size - 1)) * size + size_t(fx * (size - 1))];
    };
    // The bottom corners lie outside the head and its wings; its middle is solid.
    EXPECT_EQ(alpha(0, 1), 0) << size;
    EXPECT_EQ(alpha(1, 1), 0) << size;
    EXPECT_EQ(alpha(0.5, 0.62), 255) << size;
  }
}

// The metainfo's screenshots are files kept beside it (packaging/screenshots/, what its
// image URLs must serve), as large as it says, and still the title screen that the
// installed game shows a new player in that language (made by packaging/screenshots/make.sh
// with the same script): a title that changes leaves no stale picture in the listing.
TEST_F(Installed, TheMetainfosScreenshotsAreTheTitleTheGameShowsNow) {
  const std::string meta =
      v6test::ReadText(At(std::string("share/metainfo/") + kId + ".metainfo.xml"));
  const std::string kept = std::string(V6_TEST_FIXTURES) + "/../../packaging/screenshots/";
  const std::string url = "https://valkana6.org/screenshots/";
  EXPECT_NE(meta.find("<url type=\"homepage\">https://valkana6.org/</url>"), std::string::npos);
  const auto attribute = [](const std::string& tag, const std::string& name) {
    const size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return std::string();
    const size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
  };
  std::vector<std::string> langs;
  for (size_t at = 0; (at = meta.find("<image ", at)) != std::string::npos; ++at) {
    const size_t open_end = meta.find('>', at), close = meta.find("</image>", at);
    ASSERT_TRUE(open_end != std::string::npos && close != std::string::npos);
    const std::string tag = meta.substr(at, open_end - at);
    const std::string address = meta.substr(open_end + 1, close - open_end - 1);
    SCOPED_TRACE(address);
    ASSERT_EQ(address.rfind(url, 0), 0u);
    const std::string file = kept + address.substr(url.size());
    Png png;
    ASSERT_TRUE(ReadPng(file, png)) << file;
    EXPECT_EQ(std::to_string(png.width), attribute(tag, "width"));
    EXPECT_EQ(std::to_string(png.height), attribute(tag, "height"));
    const std::string lang = attribute(tag, "xml:lang").empty() ? "en" : attribute(tag, "xml:lang");
    langs.push_back(lang);
    const std::string work = v6test::TempDir("screenshot_" + lang);
    v6test::WriteText(work + "/shot.txt", "tick 40\nshot " + work + "/title.png\n");
    std::string err;
    ASSERT_EQ(RunShell("cd '" + work + "' && env XDG_DATA_HOME='" + work + "/data' HOME='" + work +
                           "' timeout 60 '" + At("bin/valkana6") + "' --seed 1 --lang " + lang +
                           " --headless shot.txt",
                       &err),
              0)
        << err;
    EXPECT_TRUE(v6test::ReadText(work + "/title.png") == v6test::ReadText(file))
        << file << " is not the title the game shows now: packaging/screenshots/make.sh makes it";
  }
  EXPECT_EQ(langs, (std::vector<std::string>{"en", "ja"}));
}

// The picture file an image control of the dump last loaded; "?" when the dump lacks it.
std::string PictureOf(const std::string& dump, const std::string& control) {
  const size_t at = dump.find("\"" + control + "\":{");
  if (at == std::string::npos) return "?";
  const size_t end = dump.find('}', at);
  const std::string key = "\"picture\":\"";
  const size_t p = dump.find(key, at);
  if (p == std::string::npos || p > end) return "?";
  return dump.substr(p + key.size(), dump.find('"', p + key.size()) - p - key.size());
}

// Every file under a folder with its size and change time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const std::string& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    files[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
  }
  return files;
}

TEST_F(Installed, TheInstalledGameFindsItsPicturesAndKeepsItsRecordsWithTheUser) {
  const std::string elsewhere = v6test::TempDir("elsewhere");
  const std::string data = v6test::TempDir("xdg_data");
  const std::string home = v6test::TempDir("home");
  const auto before = Snapshot(*prefix_);
  v6test::WriteText(elsewhere + "/script.txt",
                    "tick 3\nset my.hi_score 4321\ndump " + elsewhere + "/d.json\nclose\n");
  std::string err;
  ASSERT_EQ(RunShell("cd '" + elsewhere + "' && env XDG_DATA_HOME='" + data + "' HOME='" + home +
                         "' timeout 60 '" + At("bin/valkana6") +
                         "' --seed 7 --headless script.txt --log log.txt",
                     &err),
            0)
      << err;
  // Nothing to complain about: the installed copy's own folder is not for its records.
  EXPECT_EQ(err, "");
  EXPECT_EQ(v6test::ReadText(elsewhere + "/log.txt").find(" box "), std::string::npos)
      << v6test::ReadText(elsewhere + "/log.txt");

  const std::string dump = v6test::ReadText(elsewhere + "/d.json");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(PictureOf(dump, std::string("title_bak") + std::to_string(i)),
              std::string("r") + std::to_string(i) + ".jpg");
  }
  const std::string title = PictureOf(dump, "title_Cg2");
  EXPECT_TRUE(title.size() >= 5 && title.ends_with(".jpg")) << title;

  // The records went to the user's data folder, and the prefix is as it was installed.
  const std::string records = v6test::ReadText(data + "/valkana6/dat/my.dat");
  EXPECT_NE(records.find("\r\n4321\r\n"), std::string::npos) << records;
  EXPECT_TRUE(fs::is_regular_file(data + "/valkana6/記録.txt"));
  EXPECT_EQ(Snapshot(*prefix_), before);
  EXPECT_TRUE(fs::is_empty(home)) << "with XDG_DATA_HOME set, nothing goes to HOME";
}

}  // namespace

namespace v6 {
namespace {

// The install marker alone decides, whatever the folder's permissions: root can write the
// prefix, and an installed copy must still keep its records with the user.
TEST(InstalledRecords, TheMarkerSendsTheRecordsToTheUsersDataFolder) {
  struct Case {
    const char* what;
    bool marker;
    bool xdg_set;
    const char* expected;  // "root", "xdg" or "home"
  };
  const Case cases[] = {
      {"a build's writable folder", false, true, "root"},
      {"an installed copy", true, true, "xdg"},
      {"an installed copy with only HOME", true, false, "home"},
  };
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  for (const Case& c : cases) {
    const std::string root = v6test::TempDir("marked");
    fs::create_directories(root + "/dat");
    tmy fresh;
    fresh.hi_score = 99;
    ASSERT_FALSE(SaveRecords(root, fresh));
    v6test::WriteText(root + "/dat/name.dat", "");
    if (c.marker) v6test::WriteText(root + "/" + kInstallMarker, "");
    const std::string xdg = v6test::TempDir("xdg"), home = v6test::TempDir("home");
    if (c.xdg_set)
      setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);

    const std::string folder = RecordsFolder(root);
    const std::string expected = std::string(c.expected) == "root" ? root
                                 : std::string(c.expected) == "xdg"
                                     ? xdg + "/valkana6"
                                     : home + "/.local/share/valkana6";
    EXPECT_EQ(folder, expected) << c.what;
    EXPECT_EQ(IsInstalledCopy(root), c.marker) << c.what;
    // The user's folder starts from the copy's records.
    tmy read;
    NameTable names;
    if (folder != root) {
      EXPECT_TRUE(fs::is_regular_file(folder + "/dat/my.dat")) << c.what;
      EXPECT_FALSE(LoadRecords(folder, read, names)) << c.what;
      EXPECT_EQ(read.hi_score, 99) << c.what;
    }
  }
  unsetenv("XDG_DATA_HOME");
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace v6
