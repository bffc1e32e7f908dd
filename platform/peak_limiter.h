// Keeps the mixed sound under full scale: when the four sound slots and the music together
// would pass the ceiling, the whole mix is turned down at once, just enough, and comes back
// up over a tenth of a second. A mix that stays under the ceiling passes untouched, so
// nothing is clipped and nothing quieter changes.
#pragma once

#include <algorithm>
#include <cmath>

namespace v6 {

class PeakLimiter {
 public:
  static constexpr float kCeiling = 0.98f;  // about -0.2 dB below full scale

  explicit PeakLimiter(int rate)
      : release_(1.0f - static_cast<float>(std::exp(-1.0 / (0.1 * std::max(rate, 1))))) {}

  // Interleaved stereo frames, in place.
  void Process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
      float& l = stereo[2 * i];
      float& r = stereo[2 * i + 1];
      const float peak = std::max(std::fabs(l), std::fabs(r));
      if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
      if (gain_ < 1.0f) {
        l *= gain_;
        r *= gain_;
        gain_ = std::min(1.0f, gain_ + (1.0f - gain_) * release_);
      }
    }
  }
  float gain() const { return gain_; }

 private:
  float release_;
  float gain_ = 1.0f;
};

}  // namespace v6
