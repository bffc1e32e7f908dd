// The player's volumes in the real game: with the music at 0 the title's music is not in
// what the game plays (its --audio-out copy) while a click's sound effect is; at the usual
// 100 the music is there.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// What a recording holds so far, read while the game still writes it (its header's sizes come
// only at the close): its frames and its loudest sample.
struct Heard {
  long frames = 0;
  int peak = 0;
};
Heard HeardSoFar(const std::string& path) {
  const std::string bytes = v6test::ReadText(path);
  Heard h;
  constexpr size_t kHeader = 44;
  if (bytes.size() <= kHeader) return h;
  const size_t samples = (bytes.size() - kHeader) / 2;
  h.frames = static_cast<long>(samples / 2);
  for (size_t i = 0; i < samples; ++i) {
    const auto lo = static_cast<uint8_t>(bytes[kHeader + 2 * i]);
    const auto hi = static_cast<uint8_t>(bytes[kHeader + 2 * i + 1]);
    const auto sample = static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
    h.peak = std::max(h.peak, std::abs(static_cast<int>(sample)));
  }
  return h;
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
      {"", false, true},  // the music as always (only with a soundfont)
      {"volume.music=0\n", false, false},
      {"volume.music=0\n", true, true},
  };
  // How far into the recording the music was first heard at the usual volume: a silent
  // recording is listened to for twice that and a second more, so that the music would
  // have been heard in it however slow the machine.
  long frames_to_music = 0;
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
    Heard heard;
    if (c.want_sound) {
      // Until the recording holds a sound.
      const auto deadline = v6test::Clock::now() + v6test::kWaitBound;
      while ((heard = HeardSoFar(wav)).peak <= 300 && v6test::Clock::now() < deadline &&
             GameRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ASSERT_GT(heard.peak, 300) << "nothing was heard in " << heard.frames << " frames";
      if (!c.click) frames_to_music = heard.frames;
    } else {
      const long listen = 2 * frames_to_music + v6::kDeviceSoundRate;
      const auto deadline = v6test::Clock::now() + v6test::kWaitBound +
                            std::chrono::seconds(listen / v6::kDeviceSoundRate);
      while ((heard = HeardSoFar(wav)).frames < listen && v6test::Clock::now() < deadline &&
             GameRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ASSERT_GE(heard.frames, listen) << "the recording stopped growing";
    }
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
