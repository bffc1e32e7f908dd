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
  // Two seconds at a time until the server's output holds a second of sound: the title's
  // piece starts once it is rendered, which takes longest on a slow machine.
  std::vector<float> out;
  const auto deadline = v6test::Clock::now() + v6test::kWaitBound;
  while (v6test::Clock::now() < deadline && GameRunning()) {
    out = server.Record(2000);
    const auto loud = std::count_if(out.begin(), out.end(), [](float v) { return v != 0; });
    if (loud > 2 * 44100) break;
  }
  ASSERT_EQ(kill(game_, SIGTERM), 0);
  ExpectOrderlyClose(root);

  v6::PcmWave copy;
  std::string error;
  ASSERT_TRUE(v6::LoadWaveFile(wav, 44100, &copy, &error, 600)) << error;
  // The recording, cut into stretches of 256 frames from its first sound on, each found in the
  // copy, each after the one before. On a loaded machine the server may play silence where the
  // stream fell behind, or the recorder lose a stretch; the few stretches across such a place
  // are let be, but nearly all must be the copy's own samples.
  size_t first = 0;
  while (first < out.size() && std::fabs(out[first]) < 1e-3f) ++first;
  first -= first % 2;
  ASSERT_LT(first + 2 * 22050, out.size()) << "the server's output stayed silent";
  std::vector<int16_t> heard(out.size() - first);
  std::transform(out.begin() + long(first), out.end(), heard.begin(), AsCopied);
  constexpr long kStretch = 2 * 256;
  auto from = copy.samples.begin();
  int tried = 0, found = 0;
  for (auto it = heard.begin(); heard.end() - it >= kStretch; it += kStretch) {
    if (std::all_of(it, it + kStretch, [](int16_t v) { return v == 0; })) continue;
    ++tried;
    const auto at = std::search(from, copy.samples.end(), it, it + kStretch);
    if (at == copy.samples.end() || (at - copy.samples.begin()) % 2 != 0) continue;
    ++found;
    from = at + kStretch;
  }
  EXPECT_GT(tried, 80) << "less than half a second of sound to compare";
  EXPECT_GE(found, tried * 9 / 10)
      << found << " of " << tried << " stretches of what the server played are in the copy";
}

}  // namespace
