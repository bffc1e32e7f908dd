// The cosine and sine of a whole number of degrees with the game's own value of pi, which
// is not the true one: 3.1415 for most turns, 3.14 for a few effects. Paths and effects ask
// for the same angles frame after frame, so the usual ones come from tables worked out
// with the very same arithmetic.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "sim/exact_trig.h"

namespace v6 {

struct Turn {
  double cos = 1, sin = 0;
};

// The angle `degrees` * pi / 180 as the game computes it.
// A port's C library may differ from Linux's in the last bit (sim/exact_trig.h): a port's
// build gives Linux's bits instead.
inline Turn TurnOf(int32_t degrees, double pi) {
#if defined(V6_PORTABLE_TURNS)
  Turn t;
  PortableTurn(degrees, pi, t.cos, t.sin);
  return t;
#else
  const double a = degrees * pi / 180.0;
  return {std::cos(a), std::sin(a)};
#endif
}

namespace angle_detail {
constexpr int32_t kTableReach = 1080;  // three turns either way
using Table = std::array<Turn, 2 * kTableReach + 1>;
inline const Table& TableFor(double pi) {
  auto make = [](double p) {
    Table t;
    for (int32_t d = -kTableReach; d <= kTableReach; ++d) t[d + kTableReach] = TurnOf(d, p);
    return t;
  };
  static const Table game_pi = make(3.1415), short_pi = make(3.14);
  return pi == 3.14 ? short_pi : game_pi;
}
}  // namespace angle_detail

// 3.1415 or 3.14 for pi.
inline Turn GameTurn(int32_t degrees, double pi = 3.1415) {
  using namespace angle_detail;
  if ((pi != 3.1415 && pi != 3.14) || degrees < -kTableReach || degrees > kTableReach) {
    return TurnOf(degrees, pi);
  }
  return TableFor(pi)[degrees + kTableReach];
}

}  // namespace v6
