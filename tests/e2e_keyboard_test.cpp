// The game's keys by their place on the keyboard, in the real game under a private X server:
// with a German or French layout the key where a US keyboard has Z shouts and the one
// where it has X fires, and keys moved in the settings file play from their new places;
// the replay keeps the game's own key codes.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/replay_file.h"
#include "gtest/gtest.h"
#include "tests/game_window.h"

namespace {

namespace fs = std::filesystem;
using v6test::RunCommand;

struct Layout {
  const char* name;               // for setxkbmap
  const char* settings;           // the settings file's key lines
  std::vector<std::string> keys;  // what xdotool types once the run has started
  std::vector<int> want;          // the game's key-downs they make, in order
};

class KeyPlaces : public v6test::WholeRun {};

TEST_F(KeyPlaces, TheKeysAtZAndXShoutAndFireOnEveryLayoutAndWhereTheSettingsPutThem) {
  if (!fs::exists(std::string(V6_BUILD_DIR) + "/cg/my.bmp")) GTEST_SKIP() << "no pictures";
  for (const char* tool : {"setxkbmap", "import", "convert"}) {
    if (!v6test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const Layout layouts[] = {
      // QWERTZ: y is printed where Z lies on a US keyboard; z (at Y's place) plays nothing.
      {"de", "", {"y", "x", "z"}, {90, 88}},
      // AZERTY: w is printed at Z's place.
      {"fr", "", {"w", "x"}, {90, 88}},
      // Shout and shot moved to A and S: Z and X play nothing any more.
      {"us", "key.shout=A\nkey.shot=S\n", {"z", "a", "x", "s"}, {90, 88}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    ASSERT_TRUE(RunCommand({"setxkbmap", "-display", display_, l.name}, env_).ok());
    const std::string root = MakeRoot();
    fs::create_directories(work_ + "/config/valkana6");
    // The pause banner on, to be seen.
    v6test::WriteText(work_ + "/config/valkana6/settings.txt",
                      std::string(l.settings) + "look.banners=1\n");
    StartGame(root);
    const std::string id = WaitForWindow();
    ASSERT_FALSE(id.empty()) << "no window appeared";
    const v6test::Geometry g = WindowGeometry(id);
    // The title's Enter opens the cat panel, the next chooses the first cat.
    ASSERT_NO_FATAL_FAILURE(StartFirstCat(id, g));
    // Then the layout's keys, and Space last: its pause banner shows once the game has
    // taken every key before it.
    std::vector<std::string> typed = {"xdotool", "key"};
    typed.insert(typed.end(), l.keys.begin(), l.keys.end());
    typed.push_back("space");
    ASSERT_TRUE(RunCommand(typed, env_).ok());
    ASSERT_TRUE(WaitForBanner(g)) << "the keys did not all reach the game";
    ASSERT_EQ(kill(game_, SIGTERM), 0);
    ExpectOrderlyClose(root);

    const auto parsed = v6::ParseReplay(v6test::ReadText(root + "/replays/last.v6r"));
    ASSERT_TRUE(std::holds_alternative<v6::Replay>(parsed)) << std::get<std::string>(parsed);
    std::vector<int> downs;
    for (const v6::ReplayEvent& e : std::get<v6::Replay>(parsed).events) {
      if (e.op == v6::ReplayOp::KeyDown) downs.push_back(static_cast<int>(e.a));
    }
    std::vector<int> want = {13, 13};
    want.insert(want.end(), l.want.begin(), l.want.end());
    want.push_back(32);
    EXPECT_EQ(downs, want);
  }
}

}  // namespace
