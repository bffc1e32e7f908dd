// The real game in a real window under a private X server: the window appears at its size
// and shows a picture, takes a key, and closes in order on SIGTERM and SIGINT, writing the
// record file as it goes.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "tests/game_window.h"
#include "tests/test_support.h"

namespace {

using v6test::GameWindow;
using v6test::Geometry;
using v6test::RunCommand;

TEST_P(GameWindow, OpensShowsTakesAKeyAndClosesInOrderOnSignal) {
  const int signal_number = GetParam();
  const std::string root = MakeRoot();
  StartGame(root);

  const std::string id = WaitForWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared" << (GameRunning() ? "" : " (the game ended)");
  const Geometry g = WindowGeometry(id);
  EXPECT_EQ(g.width, 620);
  EXPECT_EQ(g.height, 650);

  std::string why;
  EXPECT_TRUE(WaitForPicture(g, &why)) << "the window stays black: " << why;

  EXPECT_TRUE(RunCommand({"xdotool", "windowfocus", "--sync", id}, env_).ok());
  EXPECT_TRUE(RunCommand({"xdotool", "key", "Return"}, env_).ok());
  EXPECT_TRUE(WaitForCatPanel(g)) << "the key did not open the cat panel";
  ASSERT_TRUE(GameRunning()) << "the game ended after a key";

  ASSERT_EQ(kill(game_, signal_number), 0);
  ASSERT_NO_FATAL_FAILURE(ExpectOrderlyClose(root));
  // On the silent stand-in driver the game says, once, that nothing is heard.
  const std::string said = v6test::ReadText(work_ + "/game.log");
  const std::string silent = "valkana6: no sound device was found: sounds and music are not heard";
  EXPECT_NE(said.find(silent), std::string::npos) << said;
  EXPECT_EQ(said.find(silent), said.rfind(silent)) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, GameWindow, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

}  // namespace
