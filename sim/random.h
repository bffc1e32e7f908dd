// The game's one random generator: a 32-bit linear congruential generator whose R(n)
// is the upper half of the 64-bit product of the new seed and n.
#pragma once

#include <cstdint>

namespace v6 {

class Random {
 public:
  explicit Random(uint32_t seed = 0) : seed_(seed) {}

  // A uniform integer 0 .. n-1. Every call advances the seed; R(0) is 0 and a negative n
  // gives a value in n .. 0, as the signed 64-bit product does.
  int32_t R(int32_t n) {
    seed_ = seed_ * 134775813u + 1u;
    const int64_t product = static_cast<int64_t>(seed_) * n;
    return static_cast<int32_t>(product >> 32);
  }

  uint32_t seed() const { return seed_; }
  void set_seed(uint32_t s) { seed_ = s; }

  // The start-up seed from the time of day: ((h * 60 + m) * 60 + s) * 1000 + ms.
  static uint32_t SeedFromTimeOfDay(int hours, int minutes, int seconds, int millis) {
    return static_cast<uint32_t>(((hours * 60 + minutes) * 60 + seconds) * 1000 + millis);
  }

 private:
  uint32_t seed_;
};

}  // namespace v6
