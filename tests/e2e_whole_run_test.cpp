// A whole run in the window: the title, the first cat chosen with Enter, the run until the
// cat, left where it starts, is shot down, and X back to the title.
#include <chrono>
#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "tests/child_process.h"
#include "tests/game_window.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using v6test::Geometry;
using v6test::OnPath;
using v6test::RunCommand;
using v6test::WholeRun;

TEST_F(WholeRun, ACatIsChosenFliesIsShotDownAndXReturnsToTheTitle) {
  if (!OnPath("import") || !OnPath("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string root = MakeRoot();
  // The window's banners on: the game-over line shows once the cat is down.
  fs::create_directories(work_ + "/config/valkana6");
  v6test::WriteText(work_ + "/config/valkana6/settings.txt", "look.banners=1\n");
  std::string id;
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(StartShowing(root, &id, &g));
  double share = -1;
  ASSERT_TRUE(WaitForColumn(
      g, std::chrono::seconds(5), [](double s) { return s < 0.1; }, &share))
      << "the title shows the status column: " << share;

  ASSERT_NO_FATAL_FAILURE(StartFirstCat(id, g));

  // Left where it starts, the first cat is shot down within the first 240 frames of stage
  // 0 (about 20 seconds); X before that would raise its barrier, so it waits for the
  // game-over line. The run depends on the frame the keys landed in: the bound gives the
  // cat time to be hit.
  ASSERT_TRUE(WaitForBanner(g, std::chrono::seconds(180))) << "the cat was not shot down";
  ASSERT_TRUE(RunCommand({"xdotool", "key", "x"}, env_).ok());
  EXPECT_TRUE(WaitForColumn(
      g, v6test::kWaitBound, [](double s) { return s < 0.1; }, &share))
      << "X did not return to the title: " << share;
  ASSERT_TRUE(GameRunning()) << "the game ended";
}

}  // namespace
