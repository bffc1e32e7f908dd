// What the script traces of enemies and bosses share: a bullet as a script asked for it,
// the volleys written out by hand, reading back the bullets a frame made, and the draws a
// pellet makes of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "sim/random.h"
#include "sim/world.h"

namespace v6test {

// One bullet as the script asked for it: angle, speed, bullet kind and start point.
struct Shot {
  int32_t angle, speed, kind, x, y;
  bool operator==(const Shot&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Shot& s) {
  return o << "B at (" << s.x << ", " << s.y << ")(" << s.angle << ", " << s.speed << ", " << s.kind
           << ")";
}
using Shots = std::vector<Shot>;
inline Shots operator+(Shots a, const Shots& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Bullets at `angles` from (x, y).
inline Shots At(int32_t x, int32_t y, std::initializer_list<int32_t> angles, int32_t speed,
                int32_t kind) {
  Shots s;
  for (int32_t a : angles) s.push_back({a, speed, kind, x, y});
  return s;
}
// n bullets from (x, y) at angles from, from + step, ...
inline Shots Ring(int32_t x, int32_t y, int32_t n, int32_t step, int32_t from, int32_t speed,
                  int32_t kind) {
  Shots s;
  for (int32_t i = 0; i < n; ++i) s.push_back({from + i * step, speed, kind, x, y});
  return s;
}

// Where a bullet started: the seeking kinds keep the cat's position in b and c, and their
// start as the path origin (vx, a); every other kind keeps the start in b and c.
inline Shot Made(const v6::te& b) {
  const bool seeks = b.kind == 12 || b.kind == 16;
  return {b.d, b.e, b.kind, seeks ? b.vx : b.b, seeks ? b.a : b.c};
}

// The bullets made since the bullet ring stood at `pos`, in the order they were made.
inline Shots MadeSince(const v6::World& w, int32_t pos) {
  Shots made;
  while (pos != w.bullet_pos) {
    pos = (pos + 1) % v6::kBulletSlots;
    made.push_back(Made(w.bullets[pos]));
  }
  return made;
}

inline bool Chance(v6::Random& r, int32_t n) { return r.R(n) == 0; }
// Pellets (bullet kinds 0 and 3) shake their own start with two draws, x then y.
inline void Shake(v6::Random& r) {
  r.R(11);
  r.R(11);
}

// What a chance-driven trace must show to test anything: frames that fire and frames that
// do not ...
template <class Frame>
bool FiresAndRests(const std::vector<Frame>& frames) {
  bool fires = false, rests = false;
  for (const Frame& f : frames) (f.shots.empty() ? rests : fires) = true;
  return fires && rests;
}
// ... or frames that make a bullet of `kind` and frames that do not.
template <class Frame>
bool MixesKind(const std::vector<Frame>& frames, int32_t kind) {
  bool with = false, without = false;
  for (const Frame& f : frames) {
    bool has = false;
    for (const Shot& s : f.shots) has = has || s.kind == kind;
    (has ? with : without) = true;
  }
  return with && without;
}

// The seed a trace runs with: `fallback`, or, when the case needs its trace to show
// something (c.want), the first seed whose hand-worked trace shows it.
template <class Case>
uint32_t SeedFor(const Case& c, uint32_t fallback) {
  if (!c.want) return fallback;
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    v6::Random r(seed);
    if (c.want(c.expect(r))) return seed;
  }
  ADD_FAILURE() << c.what << ": no seed gives the trace this case needs";
  return fallback;
}

}  // namespace v6test
