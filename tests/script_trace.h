// The script traces of enemies and bosses: a bullet as a script asked for it, the volleys
// written out by hand, reading back the bullets a frame made, the draws a pellet makes of
// its own, and the harness that puts an enemy where a case starts, runs its script frame by
// frame and compares each frame and the random draws with the case's hand-worked trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/enemies.h"
#include "sim/random.h"
#include "sim/schedule.h"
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

// The enemy after one frame of its script, and the bullets that frame made, in order.
struct Frame {
  int32_t x, y, age;
  Shots shots = {};
  std::optional<int32_t> vx = std::nullopt;   // checked where the kind turns round
  std::optional<int32_t> aim = std::nullopt;  // the aim angle the enemy keeps, on firing frames
};

// The hand-worked frames of a case, replaying the rules' draws on the generator given.
using Expect = std::function<std::vector<Frame>(v6::Random&)>;
// What a trace must show for a seed to be taken (for the rules that fire by chance).
using Want = std::function<bool(const std::vector<Frame>&)>;

// A trace whose only draws are the pellets' shake and, when `every_frame` is not 0, one
// R(every_frame) each frame (the chances some bosses draw whatever their age).
inline Expect Fixed(std::vector<Frame> frames, int32_t every_frame = 0) {
  return [frames, every_frame](v6::Random& r) {
    for (const Frame& f : frames) {
      for (const Shot& s : f.shots) {
        if (s.kind == 0 || s.kind == 3) Shake(r);
      }
      if (every_frame != 0) r.R(every_frame);
    }
    return frames;
  };
}

// What a chance-driven trace must show to test anything: frames that fire and frames that
// do not ...
inline bool FiresAndRests(const std::vector<Frame>& frames) {
  bool fires = false, rests = false;
  for (const Frame& f : frames) (f.shots.empty() ? rests : fires) = true;
  return fires && rests;
}
// ... or frames that make a bullet of `kind` and frames that do not.
inline Want MixesKind(int32_t kind) {
  return [kind](const std::vector<Frame>& frames) {
    bool with = false, without = false;
    for (const Frame& f : frames) {
      bool has = false;
      for (const Shot& s : f.shots) has = has || s.kind == kind;
      (has ? with : without) = true;
    }
    return with && without;
  };
}
inline bool FirstFrameFires(const std::vector<Frame>& frames) { return !frames[0].shots.empty(); }

// Where a trace starts: the enemy enters at spawn_x (or where its test's kind enters), then
// age, x, y and vx are put where the case wants them (age 0 and unset values keep what the
// entry gave).
struct Start {
  int32_t kind = 0;
  std::optional<int32_t> spawn_x = std::nullopt;
  int32_t age = 0;
  std::optional<int32_t> x = std::nullopt, y = std::nullopt, vx = std::nullopt;
  int32_t cat_x = 150, cat_y = 350;
  int32_t stage = 0;
  int32_t clock = 0;
};

struct TraceCase {
  std::string what;
  Start start;
  Expect expect;        // the hand-worked frames, replaying the rules' draws on r
  Want want = nullptr;  // when set, the seed is the first one whose trace shows this
};

// A world with the enemy of `s` in slot 1, entered at `entry_x` unless `s` says where.
inline std::unique_ptr<v6::World> Place(const Start& s, uint32_t seed, int32_t entry_x) {
  auto w = std::make_unique<v6::World>();
  w->rng.set_seed(seed);
  w->my.x = s.cat_x;
  w->my.y = s.cat_y;
  w->my.stage = s.stage;
  w->frame_tick = s.clock;
  v6::SpawnEnemy(*w, s.spawn_x.value_or(entry_x), s.kind);  // a fresh ring hands out slot 1
  v6::te& e = w->enemies[1];
  if (s.age != 0) e.age = s.age;
  if (s.x) e.x = *s.x;
  if (s.y) e.y = *s.y;
  if (s.vx) e.vx = *s.vx;
  return w;
}

// n frames of the script of the enemy in slot 1, the clock running on after each.
inline std::vector<Frame> RunFrames(v6::World& w, size_t n) {
  v6::te& e = w.enemies[1];
  std::vector<Frame> got;
  for (size_t i = 0; i < n; ++i) {
    const int32_t p = w.bullet_pos;
    v6::RunEnemyScript(w, e);
    got.push_back({e.x, e.y, e.age, MadeSince(w, p), e.vx, e.e});
    w.frame_tick = (w.frame_tick + 1) % 1000;
  }
  return got;
}

// The seed a trace runs with: `fallback`, or, when the case needs its trace to show
// something (c.want), the first seed whose hand-worked trace shows it.
inline uint32_t SeedFor(const TraceCase& c, uint32_t fallback) {
  if (!c.want) return fallback;
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    v6::Random r(seed);
    if (c.want(c.expect(r))) return seed;
  }
  ADD_FAILURE() << c.what << ": no seed gives the trace this case needs";
  return fallback;
}

// Runs the case's script frame by frame from its start and compares every frame, and the
// random numbers drawn, with the hand-worked trace.
inline void CheckTrace(const TraceCase& c, uint32_t fallback_seed, int32_t entry_x) {
  SCOPED_TRACE(c.what);
  const uint32_t seed = SeedFor(c, fallback_seed);
  v6::Random ref(seed);
  const std::vector<Frame> want = c.expect(ref);
  auto w = Place(c.start, seed, entry_x);
  ASSERT_EQ(w->enemies[1].age, c.start.age != 0 ? c.start.age : 1);
  const std::vector<Frame> got = RunFrames(*w, want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1) + ", age " + std::to_string(want[i].age));
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].age, want[i].age);
    EXPECT_EQ(got[i].shots, want[i].shots);
    if (want[i].vx) {
      EXPECT_EQ(got[i].vx, *want[i].vx);
    }
    if (want[i].aim) {
      EXPECT_EQ(got[i].aim, *want[i].aim);
    }
  }
  EXPECT_EQ(w->rng.seed(), ref.seed()) << "the script drew other random numbers than its rules";
}

}  // namespace v6test
