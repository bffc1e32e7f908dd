// The mix's limiter: four loud sound slots over the music never reach full scale, and a mix
// that stays under the ceiling passes sample for sample.
#include "platform/peak_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

}  // namespace
}  // namespace v6
