// A whole run in the window: the title, the first cat chosen with Enter, the run until the
// cat, left where it starts, is shot down, and X back to the title.
#include <chrono>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "tests/child_process.h"
#include "tests/game_window.h"

namespace {

using v6test::Clock;
using v6test::Geometry;
using v6test::OnPath;
using v6test::RunCommand;
using v6test::WholeRun;

TEST_F(WholeRun, ACatIsChosenFliesIsShotDownAndXReturnsToTheTitle) {
  if (!OnPath("import") || !OnPath("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string root = MakeRoot();
  std::string id;
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(StartShowing(root, &id, &g));
  double share = -1;
  ASSERT_TRUE(WaitForColumn(
      g, std::chrono::seconds(5), [](double s) { return s < 0.1; }, &share))
      << "the title shows the status column: " << share;

  ASSERT_NO_FATAL_FAILURE(StartFirstCat(id, g));

  // Left where it starts, the first cat is shot down within the first 240 frames of stage
  // 0 (about 20 seconds); X before that would raise its barrier, so it waits first.
  std::this_thread::sleep_for(std::chrono::seconds(30));
  // The run depends on the frame the keys landed in; give the cat time to be hit.
  const auto deadline = Clock::now() + std::chrono::seconds(150);
  bool title = false;
  while (!title && Clock::now() < deadline && GameRunning()) {
    ASSERT_TRUE(RunCommand({"xdotool", "key", "x"}, env_).ok());
    title = WaitForColumn(
        g, std::chrono::seconds(2), [](double s) { return s < 0.1; }, &share);
  }
  EXPECT_TRUE(title) << "X did not return to the title: " << share;
  ASSERT_TRUE(GameRunning()) << "the game ended";
}

}  // namespace
