// Damaged music files in every place a session plays music: the game goes on and closes in
// order, by its window and by a signal.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/game_window.h"
#include "tests/test_support.h"
#include "tests/x_client.h"

namespace {

namespace fs = std::filesystem;
using v6test::Clock;
using v6test::Geometry;
using v6test::kWaitBound;
using v6test::RunCommand;
using v6test::WholeRun;

// Damaged music files (made from the game's end.mid, one of each kind that once froze the
// game) in every place a session plays music: the title, the cat panel and the first stage,
// each session meeting three kinds. The title goes on, the cat panel opens, the run starts
// and plays, and the game closes in order: by its window in even sessions, by SIGTERM in odd
// ones, so that every kind meets both.
class DamagedMusic : public WholeRun {};

TEST_P(DamagedMusic, TheGameGoesOnAndClosesInOrder) {
  const int session = GetParam();
  std::vector<fs::path> kinds;
  for (const auto& entry : fs::directory_iterator(v6test::FixturePath("audio/damaged"))) {
    kinds.push_back(entry.path());
  }
  std::sort(kinds.begin(), kinds.end());
  ASSERT_EQ(kinds.size(), 5u);
  const std::string root = MakeRoot();
  const char* const places[] = {"teon.mid", "cats.mid", "1.mid"};
  for (int i = 0; i < 3; ++i) {
    fs::copy_file(kinds[(session + i) % kinds.size()], fs::path(root) / "dat" / places[i],
                  fs::copy_options::overwrite_existing);
  }
  const bool by_window = session % 2 == 0;
  if (by_window && !v6test::XlibBuiltIn()) GTEST_SKIP() << "no Xlib to ask the window to close";
  std::string id;
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(StartShowing(root, &id, &g));

  // The title's timer runs: its once-a-second retune writes the caption.
  std::string caption;
  const auto deadline = Clock::now() + kWaitBound;
  while (Clock::now() < deadline && GameRunning() && caption.rfind("Flm:", 0) != 0) {
    caption = RunCommand({"xdotool", "getwindowname", id}, env_).out;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(caption.rfind("Flm:", 0), 0u) << "the title's timer does not run: " << caption;

  ASSERT_NO_FATAL_FAILURE(StartFirstCat(id, g));
  ASSERT_TRUE(GameRunning()) << "the game ended";

  if (by_window) {
    ASSERT_TRUE(v6test::SendWindowClose(display_, id));
  } else {
    ASSERT_EQ(kill(game_, SIGTERM), 0);
  }
  ExpectOrderlyClose(root);
}

INSTANTIATE_TEST_SUITE_P(Sessions, DamagedMusic, ::testing::Range(0, 5));

}  // namespace
