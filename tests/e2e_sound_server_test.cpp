// The real game's sound through a sound server: with a private PulseAudio (tests/sound_server.h,
// its null sink keeping floats) and no SDL driver asked for, the game plays on its own stream
// (its sound thread is there), and what reaches the server's output is, sample for sample,
// what the game's --audio-out copy holds.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/device_sound.h"
#include "gtest/gtest.h"
#include "platform/wave_file.h"
#include "tests/game_window.h"
#include "tests/sound_server.h"

namespace {

namespace fs = std::filesystem;
using v6test::GameWindow;

class SoundServer : public GameWindow {};

// A sample as the --audio-out copy keeps it (16 bits).
int16_t AsCopied(float v) {
  const float s = std::clamp(v, -1.0f, 1.0f) * 32768.0f;
  return static_cast<int16_t>(std::clamp(std::lround(s), -32768L, 32767L));
}

// Whether a thread of the process is named `name`.
bool HasThread(pid_t pid, const std::string& name) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

TEST_F(SoundServer, TheGamesSoundReachesTheServersOutputAsItsCopyHoldsIt) {
  if (!fs::exists(std::string(V6_BUILD_DIR) + "/dat/teon.mid")) GTEST_SKIP() << "no music";
  if (v6::ChooseSoundFont().empty()) GTEST_SKIP() << "no soundfont: the title is silent";
  v6test::PrivateSoundServer server(work_ + "/pulse", "float32le");
  fs::create_directories(work_ + "/pulse");
  server.Start();
  for (const auto& [name, value] : server.ClientEnv()) env_[name] = value;
  sdl_audio_driver_.clear();

  const std::string root = MakeRoot();
  const std::string wav = work_ + "/played.wav";
  StartGame(root, {"--audio-out", wav});
  ASSERT_FALSE(WaitForWindow().empty()) << "no window appeared";
  EXPECT_TRUE(HasThread(game_, "v6sound")) << "the game's own stream to the server is not up";
  // Long enough for the title's piece to be rendered and to start playing.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const std::vector<float> out = server.Record(2000);
  ASSERT_EQ(kill(game_, SIGTERM), 0);
  ExpectOrderlyClose(root);

  v6::PcmWave copy;
  std::string error;
  ASSERT_TRUE(v6::LoadWaveFile(wav, 44100, &copy, &error, 600)) << error;
  // The recording from its first sound on, found in the copy by its first 256 frames, and
  // from there the same to its end.
  size_t first = 0;
  while (first < out.size() && std::fabs(out[first]) < 1e-3f) ++first;
  first -= first % 2;
  ASSERT_LT(first + 2 * 22050, out.size()) << "the server's output stayed silent";
  std::vector<int16_t> heard(out.size() - first);
  std::transform(out.begin() + long(first), out.end(), heard.begin(), AsCopied);
  const auto at =
      std::search(copy.samples.begin(), copy.samples.end(), heard.begin(), heard.begin() + 2 * 256);
  ASSERT_NE(at, copy.samples.end()) << "what the server played is not in the game's copy";
  ASSERT_EQ((at - copy.samples.begin()) % 2, 0);
  const size_t n = std::min(heard.size(), size_t(copy.samples.end() - at));
  EXPECT_GT(n, size_t(2 * 22050));
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + long(n), at));
}

}  // namespace
