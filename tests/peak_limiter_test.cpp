// The mix's limiter: four loud sound slots over the music never reach full scale, with made
// up tones and with the game's own effects over every piece, and a mix that stays under the
// ceiling passes sample for sample.
#include "platform/peak_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/midi_player.h"
#include "platform/mixer.h"
#include "platform/wave_file.h"

namespace v6 {
namespace {

constexpr int kRate = 44100;

// Two seconds of stereo: the music as a 0.4 sine, and from half a second on four sound
// slots each playing a full-scale square wave of its own pitch.
std::vector<float> LoudMix() {
  std::vector<float> mix(2 * 2 * kRate);
  for (int i = 0; i < 2 * kRate; ++i) {
    float v = 0.4f * static_cast<float>(std::sin(2 * 3.14159265 * 220 * i / kRate));
    if (i > kRate / 2) {
      for (int slot = 0; slot < 4; ++slot) {
        const int period = kRate / (300 + 170 * slot);
        v += (i / (period / 2)) % 2 == 0 ? 1.0f : -1.0f;
      }
    }
    mix[2 * i] = v;
    mix[2 * i + 1] = -v;
  }
  return mix;
}

TEST(PeakLimiter, FourLoudSlotsOverTheMusicNeverClip) {
  std::vector<float> mix = LoudMix();
  PeakLimiter limiter(kRate);
  // In the blocks the audio callback hands over.
  for (size_t at = 0; at < mix.size() / 2; at += 512) {
    const int frames = static_cast<int>(std::min<size_t>(512, mix.size() / 2 - at));
    limiter.Process(mix.data() + 2 * at, frames);
  }
  int clipped = 0;
  float loudest = 0;
  for (float s : mix) {
    clipped += std::fabs(s) >= 1.0f;
    loudest = std::max(loudest, std::fabs(s));
  }
  EXPECT_EQ(clipped, 0);
  EXPECT_LE(loudest, PeakLimiter::kCeiling + 1e-6f);
  EXPECT_GT(loudest, 0.9f);  // turned down to the ceiling, not to silence
}

TEST(PeakLimiter, AMixUnderTheCeilingPassesUntouchedAndTheGainComesBack) {
  std::vector<float> quiet(2 * kRate);
  for (int i = 0; i < kRate; ++i) {
    quiet[2 * i] = quiet[2 * i + 1] = 0.9f * static_cast<float>(std::sin(i * 0.05));
  }
  const std::vector<float> before = quiet;
  PeakLimiter limiter(kRate);
  limiter.Process(quiet.data(), kRate);
  EXPECT_EQ(quiet, before);

  // After a burst the gain returns to 1 within a second of quiet.
  std::vector<float> burst = {3.0f, 3.0f};
  limiter.Process(burst.data(), 1);
  EXPECT_LT(limiter.gain(), 0.5f);
  std::vector<float> rest(2 * kRate, 0.0f);
  limiter.Process(rest.data(), kRate);
  EXPECT_GT(limiter.gain(), 0.999f);
}

// The game's own sound as the device callback makes it: the four slots' loudest effects, each
// repeated without a pause on its own channel, over every piece from its start to its end.
TEST(PeakLimiter, TheLoudestEffectsOverEveryPieceNeverClip) {
  const std::string font = FindGeneralMidiSoundFont();
  if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  constexpr int kGameRate = 22050, kBlock = 512;
  const std::string dat = std::string(V6_BUILD_DIR) + "/dat/";

  // The four effects with the highest peaks.
  std::vector<std::pair<int, std::string>> by_peak;
  std::vector<std::string> pieces;
  for (const auto& entry : std::filesystem::directory_iterator(dat)) {
    const std::string path = entry.path().string();
    if (path.ends_with(".mid")) pieces.push_back(path);
    if (!path.ends_with(".wav")) continue;
    PcmWave wave;
    ASSERT_TRUE(LoadWaveFile(path, kGameRate, &wave, nullptr)) << path;
    int peak = 0;
    for (int16_t v : wave.samples) peak = std::max(peak, std::abs(int(v)));
    by_peak.push_back({-peak, path});
  }
  ASSERT_GE(by_peak.size(), 4u);
  ASSERT_EQ(pieces.size(), 12u);
  std::sort(by_peak.begin(), by_peak.end());

  Mixer mixer(kGameRate, 31);
  MidiPlayer player(kGameRate);
  player.LoadSoundFontAsync(font);
  ASSERT_TRUE(player.WaitUntilReady());
  player.SmfSetDevice(MidiPlayer::kDefaultDevice, 0);
  std::vector<float> block(2 * kBlock);
  for (const std::string& piece : pieces) {
    SCOPED_TRACE(piece);
    for (int slot = 0; slot < 4; ++slot) {
      const int handle = mixer.OpenWaveFile(by_peak[slot].second);
      ASSERT_NE(handle, 0);
      ASSERT_TRUE(mixer.PlayWave(slot, handle, Mixer::PlayMode::Queue, 1000));
      mixer.FreeWaveWhenDone(handle);
    }
    ASSERT_EQ(player.SmfLoadFile(piece, 0), 0);
    ASSERT_EQ(player.SmfPlay(0, 0, 0), 0);
    PeakLimiter limiter(kGameRate);
    float raw_loudest = 0, loudest = 0;
    int clipped = 0;
    do {
      std::fill(block.begin(), block.end(), 0.0f);
      mixer.Mix(block.data(), kBlock);
      player.Render(block.data(), kBlock);
      for (float v : block) raw_loudest = std::max(raw_loudest, std::fabs(v));
      limiter.Process(block.data(), kBlock);
      for (float v : block) {
        clipped += std::fabs(v) >= 1.0f;
        loudest = std::max(loudest, std::fabs(v));
      }
    } while (player.playing());
    mixer.FreeAllWaves();
    EXPECT_GT(raw_loudest, 1.0f);  // the mix did need the limiter
    EXPECT_EQ(clipped, 0);
    EXPECT_LE(loudest, PeakLimiter::kCeiling + 1e-6f);
  }
}

}  // namespace
}  // namespace v6
