// The cosine and sine of a whole number of degrees with the game's own value of pi, which
// is not the true one: 3.1415 for most turns, 3.14 for a few effects. Paths and effects ask
// for the same angles frame after frame, so the usual ones come from tables worked out
// with the very same arithmetic.
#pragma once

#include <array>
#include <atomic>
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
struct Tables {
  Table game_pi, short_pi;
};
// Set once the tables are built; until then every turn is worked out.
inline std::atomic<const Tables*> built{nullptr};

// The tabled turn, or null when the angle lies past the tables, pi is neither of the game's
// or the tables are yet to be built. A path point asks for one hundreds of times a frame.
inline const Turn* TabledTurn(int32_t degrees, double pi) {
  // The offset into a table, counted without a sign so that a far angle cannot overflow it.
  const uint32_t index = static_cast<uint32_t>(degrees) + static_cast<uint32_t>(kTableReach);
  if (index > 2 * static_cast<uint32_t>(kTableReach)) return nullptr;
  const Tables* tables = built.load(std::memory_order_acquire);
  if (tables == nullptr) return nullptr;
  if (pi == 3.1415) return &tables->game_pi[index];
  if (pi == 3.14) return &tables->short_pi[index];
  return nullptr;
}

// Any other turn, worked out; the first call builds the tables. Out of line, so that the
// lookup stays a few instructions wherever it is inlined.
[[gnu::noinline]] inline Turn WorkedTurn(int32_t degrees, double pi) {
  static const Tables* const tables = [] {
    static Tables t;
    for (int32_t d = -kTableReach; d <= kTableReach; ++d) {
      t.game_pi[d + kTableReach] = TurnOf(d, 3.1415);
      t.short_pi[d + kTableReach] = TurnOf(d, 3.14);
    }
    built.store(&t, std::memory_order_release);
    return &t;
  }();
  (void)tables;
  return TurnOf(degrees, pi);
}
}  // namespace angle_detail

// 3.1415 or 3.14 for pi. A tabled turn holds exactly what the arithmetic gives.
inline Turn GameTurn(int32_t degrees, double pi = 3.1415) {
  if (const Turn* t = angle_detail::TabledTurn(degrees, pi)) return *t;
  return angle_detail::WorkedTurn(degrees, pi);
}

}  // namespace v6
