// Prints what this build's cosine and sine give for the game's turns, so that two builds (the
// Linux one and a port's) can be held side by side: for both of the game's values of pi and
// every whole degree from -2^20 to 2^20, one line per block of 4096 degrees with the FNV-1a
// hash of the bits of every cosine and sine in it. Equal output means equal bits for every
// turn the game can ask for, and so the same pixels for every distance.
// usage: v6_angle_table [FIRST_DEGREE LAST_DEGREE]   (one line a degree, with the bits)
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/angle.h"

namespace {

uint64_t Mix(uint64_t h, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) {
    h ^= (bits >> (8 * i)) & 0xFF;
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    const long first = std::strtol(argv[1], nullptr, 10), last = std::strtol(argv[2], nullptr, 10);
    for (const double pi : {3.1415, 3.14}) {
      for (long d = first; d <= last; ++d) {
        const v6::Turn t = v6::TurnOf(static_cast<int32_t>(d), pi);
        std::printf("%.4f %ld %a %a\n", pi, d, t.cos, t.sin);
      }
    }
    return 0;
  }
  constexpr int32_t kReach = 1 << 20, kBlock = 4096;
  for (const double pi : {3.1415, 3.14}) {
    for (int32_t start = -kReach; start < kReach; start += kBlock) {
      uint64_t h = 0xcbf29ce484222325ULL;
      for (int32_t d = start; d < start + kBlock; ++d) {
        const v6::Turn t = v6::TurnOf(d, pi);
        h = Mix(Mix(h, t.cos), t.sin);
      }
      std::printf("%.4f %" PRId32 " %016" PRIx64 "\n", pi, start, h);
    }
  }
  return 0;
}
