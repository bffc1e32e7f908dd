// The player's volumes in the real game: with the music at 0 the title's music is not in
// what the game plays (its --audio-out copy) while a click's sound effect is; at the usual
// 100 the music is there.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "audio/device_sound.h"
#include "gtest/gtest.h"
#include "platform/wave_file.h"
#include "tests/game_window.h"

namespace {

namespace fs = std::filesystem;
using v6test::GameWindow;
using v6test::RunCommand;

class Volumes : public GameWindow {};

// The loudest sample of a recording, or -1 when it does not read.
int Peak(const std::string& path) {
  v6::PcmWave wave;
  std::string error;
  if (!v6::LoadWaveFile(path, 44100, &wave, &error, 600)) {
    ADD_FAILURE() << path << ": " << error;
    return -1;
  }
  int peak = 0;
  for (int16_t s : wave.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST_F(Volumes, MusicAtZeroIsSilentWhileTheEffectsPlay) {
  if (!fs::exists(std::string(V6_BUILD_DIR) + "/dat/teon.mid")) GTEST_SKIP() << "no music";
  const bool music_heard = !v6::ChooseSoundFont().empty();
  struct Case {
    const char* settings;
    bool click;       // a click on MESSAGE, which plays its sound effect
    bool want_sound;  // anything in the recording
  };
  const Case cases[] = {
      {"volume.music=0\n", false, false},
      {"volume.music=0\n", true, true},
      {"", false, true},  // the music as always (only with a soundfont)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + (c.click ? " and a click" : ""));
    if (c.want_sound && !c.click && !music_heard) continue;
    const std::string root = MakeRoot();
    fs::create_directories(work_ + "/config/valkana6");
    v6test::WriteText(work_ + "/config/valkana6/settings.txt", c.settings);
    const std::string wav = work_ + "/played.wav";
    fs::remove(wav);
    StartGame(root, {"--audio-out", wav});
    const std::string id = WaitForWindow();
    ASSERT_FALSE(id.empty()) << "no window appeared";
    if (c.click) {
      ASSERT_TRUE(
          RunCommand({"xdotool", "mousemove", "--window", id, "70", "508", "click", "1"}, env_)
              .ok());
    }
    // Long enough for the title's piece to be rendered and to play a while.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_EQ(kill(game_, SIGTERM), 0);
    ExpectOrderlyClose(root);
    const int peak = Peak(wav);
    if (c.want_sound) {
      EXPECT_GT(peak, 300);
    } else {
      EXPECT_EQ(peak, 0);
    }
  }
}

}  // namespace
