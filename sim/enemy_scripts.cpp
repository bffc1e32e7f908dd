// The ordinary enemies' scripts: movement tables of inclusive age ranges, the volleys their
// rows call for and each kind's every-frame rules. The bosses' scripts are in bosses.cpp.
#include <array>
#include <cstdint>
#include <span>

#include "sim/bosses.h"
#include "sim/bullets.h"
#include "sim/enemies.h"
#include "sim/volleys.h"

namespace v6 {
namespace {

// How far a row moves an enemy sideways, in units of its own vx.
enum class Side : int8_t { None, Half, One, Two, Three, BackHalf, Back, BackTwo };

// Which of its kind's volleys a row fires, every frame of the row.
enum class Volley : int8_t { None, A, B, C };

// One row of a movement script: for ages first..last (inclusive) the enemy moves dy down
// and `side` sideways, or fires `volley` in place; restart != 0 then sets the age to it.
struct Row {
  int16_t first, last;
  int8_t dy;
  Side side = Side::None;
  Volley volley = Volley::None;
  int16_t restart = 0;
};

constexpr Row Fire(int first, int last, Volley v) {
  return {static_cast<int16_t>(first), static_cast<int16_t>(last), 0, Side::None, v};
}
constexpr Row Restart(int age, int to = 1) {
  return {static_cast<int16_t>(age), static_cast<int16_t>(age), 0, Side::None, Volley::None,
          static_cast<int16_t>(to)};
}

int32_t SideMove(Side s, int32_t vx) {
  // clang-format off
  switch (s) {
    case Side::None: return 0;
    case Side::Half: return vx / 2;
    case Side::One: return vx;
    case Side::Two: return 2 * vx;
    case Side::Three: return 3 * vx;
    case Side::BackHalf: return -(vx / 2);
    case Side::Back: return -vx;
    case Side::BackTwo: return -2 * vx;
  }
  // clang-format on
  return 0;
}

// Runs the row that holds the enemy's (already raised) age, searching the tables in turn,
// and tells which volley it calls for. Ages no row covers do nothing.
Volley RunRows(te& e, std::initializer_list<std::span<const Row>> tables) {
  for (std::span<const Row> rows : tables) {
    for (const Row& r : rows) {
      if (e.age < r.first || e.age > r.last) continue;
      e.y += r.dy;
      e.x += SideMove(r.side, e.vx);
      if (r.restart != 0) e.age = r.restart;
      return r.volley;
    }
  }
  return Volley::None;
}

// Two fans of nine, to the right (-40..40) and to the left (140..220), interleaved.
void TwinFans(World& w, const te& e) {
  for (int32_t i = -4; i <= 4; ++i) {
    B(w, e, 10 * i, 30, 16);
    B(w, e, 10 * i + 180, 30, 16);
  }
}
// 0 or 1 pixel toward the side the enemy moves to.
int32_t Drift(World& w, int32_t vx) { return vx > 0 ? w.R(vx) : -w.R(-vx); }
// Sideways bounce inside 20..280.
void Bounce(te& e) {
  if (e.x > 280 || e.x < 20) e.vx = -e.vx;
}

// ---- Movement tables ----

// clang-format off
constexpr Row kHookDiver[] = {
    {0, 40, +5},
    {41, 70, -2, Side::One},
    {71, 999, +5},
};

constexpr Row kZigzagger[] = {
    {0, 20, +4},
    {21, 80, 0, Side::One},
    {81, 100, +2},
    {101, 130, 0, Side::Back},
    {131, 999, +4},
};

constexpr Row kStreamTwin[] = {
    {0, 40, +2},
    {41, 70, -1, Side::One},
    {71, 999, +4, Side::Back},
};

constexpr Row kGatling[] = {
    {0, 20, +3},
    {41, 70, 0, Side::One},
    {71, 100, 0, Side::Back},
    {131, 160, +1, Side::One},
    {161, 190, +1, Side::Back},
    {191, 999, +8},
};

constexpr Row kSwooper[] = {
    {0, 15, +4, Side::Half},      {16, 30, +3, Side::One},      {31, 40, +2, Side::One},
    {41, 50, +1, Side::Half},     {51, 60, +1},                 {61, 70, +2, Side::BackHalf},
    {71, 80, +4, Side::Back},     {81, 90, +6, Side::Back},     {91, 999, +8, Side::BackHalf},
};

// Ring hover and cross hover: fly in, fire (A), drift, fire (B), start over.
constexpr Row kRingHover[] = {
    {0, 15, +3, Side::One},      {16, 30, +1, Side::Half},  Fire(31, 60, Volley::A),
    {61, 70, +1, Side::BackHalf}, {71, 80, +3, Side::Back},  Fire(81, 110, Volley::A),
    Restart(111),
};
constexpr Row kCrossHover[] = {
    {0, 15, +3},                 {16, 30, +1},              Fire(31, 60, Volley::A),
    {61, 70, +1, Side::Half},    {71, 80, +3, Side::One},   Fire(81, 110, Volley::B),
    Restart(111),
};

constexpr Row kFanLooper[] = {
    {0, 40, +3, Side::One},
    {41, 79, +2, Side::BackHalf},
    {80, 80, +3, Side::Half, Volley::None, 1},
};

// The loopers' dive: kind 19 (and 33) dive straight and swing wide; 21 and 31 dive faster
// and swing early.
constexpr Row kDiveWide[] = {
    {0, 5, +15},              {6, 9, +9, Side::Half},  {10, 15, +6, Side::One},
    {16, 20, +3, Side::One},  {21, 25, +2, Side::One}, {26, 30, +1, Side::Half},
};
constexpr Row kDiveFast[] = {
    {0, 5, +13},              {6, 9, +9, Side::Two},   {10, 15, +4, Side::One},
    {16, 20, +3, Side::Half}, {21, 25, +2},            {26, 30, +1},
};
// After the first volley: back up and across, the second volley, the return sweep with a
// climb.
constexpr Row kLoopBack[] = {
    {61, 65, +1, Side::BackHalf}, {66, 70, 0, Side::Back},      {71, 75, -1, Side::Back},
    {76, 79, -2, Side::BackTwo},  {80, 84, -3, Side::Back},     {85, 90, -2, Side::BackHalf},
};
constexpr Row kLoopReturn[] = {
    {121, 125, +1, Side::Half}, {126, 130, 0, Side::One},   {131, 135, -1, Side::One},
    {136, 139, -3, Side::Two},  {140, 144, -5, Side::One},  {145, 150, -3, Side::Half},
    {151, 155, -1, Side::Half},
};
constexpr Row kLooperVolleys[] = {
    Fire(31, 60, Volley::A), Fire(91, 120, Volley::B), Fire(156, 190, Volley::C), Restart(191),
};
constexpr Row kLooperDFirst[] = {Fire(31, 60, Volley::A)};
constexpr Row kLooperDEnd[] = {Restart(156)};

constexpr Row kLooperE[] = {
    {0, 5, +15, Side::Three},     {6, 9, +9, Side::Two},        {10, 15, +6, Side::One},
    {16, 20, +3, Side::Half},     {21, 25, +2},                 {26, 30, +1},
    Fire(31, 90, Volley::A),
    {91, 95, +1, Side::BackHalf}, {96, 100, 0, Side::Back},     {101, 105, -1, Side::Back},
    {106, 109, -2, Side::BackTwo}, {110, 114, -3, Side::Back},  {115, 120, -2, Side::BackHalf},
    Fire(121, 150, Volley::B),
    {151, 155, +1, Side::Half},   {156, 160, 0, Side::One},     {161, 163, -1, Side::One},
    {164, 166, -3, Side::Two},    {167, 169, -5, Side::One},    {170, 172, -3, Side::Half},
    {173, 175, -1, Side::Half},
    Fire(176, 230, Volley::C),
    Restart(231),
};

// Kinds 27 and 28: a swing right, fire, a swing back, fire, a climb; y + 1 every frame.
constexpr Row kSwingTurret[] = {
    {0, 40, +1, Side::Two},
    {80, 119, +1, Side::BackTwo},
    {160, 200, -5, Side::One},
    Restart(201),
};

// clang-format on

// ---- The kinds ----

void Faller(World& w, te& e) {  // kind 0
  e.y += 5 + w.R(5);
  e.x += 3 - w.R(7);
  if (w.R(30) == 0) B(w, e, 0, 0, 0);
}

void HookDiver(World& w, te& e) {  // kind 1
  ++e.age;
  RunRows(e, {kHookDiver});
  if (w.R(40) == 0) B(w, e, 0, 0, 0);
}

void Creeper(World& w, te& e) {  // kind 2
  ++e.age;
  e.y += 1;
  e.x += e.vx;
  // Tested left to right: the R(5) is drawn only in the firing part of each minute.
  if (e.age % 60 > 30 && w.R(5) == 0 && e.age > 30) {
    const int32_t angle = BandAim(w, e);
    const int32_t bx = e.x - 10 + w.R(21);
    const int32_t by = e.y + w.R(10);
    SpawnBullet(w, bx, by, angle, 6, 10);
  }
}

void Dropper(World& w, te& e) {  // kind 6
  ++e.age;
  e.y += 4;
  e.x += 1 - w.R(3);
  if (e.age % 50 < 15 && e.age % 4 == 0) B(w, e, 0, 0, 1);
}

void Zigzagger(World&, te& e) {  // kind 7
  ++e.age;
  RunRows(e, {kZigzagger});
}

void StreamTwin(World& w, te& e) {  // kind 11
  ++e.age;
  RunRows(e, {kStreamTwin});
  const int32_t m = e.age % 60, k = e.age % 10;
  // The streams' spread from straight down (or from the sides): opening 0..18, then
  // closing 20..2.
  int32_t spread = -1;
  if (m < 10) spread = 2 * k;
  if (m >= 10 && m < 20) spread = 20 - 2 * k;
  if (spread < 0) return;
  if (e.y < 150) {
    B(w, e, 90 - spread, 30, 5);
    B(w, e, 90 + spread, 30, 5);
  }
  if (e.y > 160) {
    B(w, e, 180 - spread, 30, 5);
    B(w, e, spread, 30, 5);
  }
}

void Gatling(World& w, te& e) {  // kind 12
  ++e.age;
  RunRows(e, {kGatling});
  if (w.frame_tick % 3 == 0) {
    for (int32_t dx : {-10, +10, -20, +20}) SpawnBullet(w, e.x + dx, e.y, 0, 0, 3);
  }
}

void Swooper(World& w, te& e) {  // kind 15
  ++e.age;
  RunRows(e, {kSwooper});
  if (w.R(10) == 0) B(w, e, BandAim(w, e), 10, 5);
  if (w.my.stage == 2 && e.age >= 40 && e.age <= 70) TwinFans(w, e);
}

void RingHover(World& w, te& e) {  // kind 16
  ++e.age;
  if (RunRows(e, {kRingHover}) == Volley::A && w.frame_tick % 2 == 0) Ring(w, e, 10, 36, 0, 20, 5);
}

void FanLooper(World& w, te& e) {  // kind 17
  ++e.age;
  RunRows(e, {kFanLooper});
  if (e.age == 39 || e.age == 79) {
    const int32_t a = PixelAim(w, e, 85 + w.R(11));
    for (int32_t j = 0; j <= 6; ++j) B(w, e, a - 5 * j, 5, 5);
  }
}

void CrossHover(World& w, te& e) {  // kind 18
  ++e.age;
  const Volley v = RunRows(e, {kCrossHover});
  if (w.frame_tick % 2 != 0) return;
  if (v == Volley::A) B(w, e, 90, 60, 6);
  if (v == Volley::B) {
    for (int32_t a : {45, 135, 225, 315}) B(w, e, a, 60, 6);
  }
}

void LooperA(World& w, te& e) {  // kind 19
  ++e.age;
  switch (RunRows(e, {kDiveWide, kLooperVolleys, kLoopBack, kLoopReturn})) {
    case Volley::A:
      B(w, e, 90, 60, 7);
      break;
    case Volley::B:
      for (int32_t i = 0; i <= 5; ++i) B(w, e, 60 * i + 20, 60, 7);
      break;
    case Volley::C:
      for (int32_t i = 0; i <= 8; ++i) B(w, e, 40 * i + 40, 60, 7);
      break;
    case Volley::None:
      break;
  }
}

void LooperB(World& w, te& e) {  // kind 21
  ++e.age;
  switch (RunRows(e, {kDiveFast, kLooperVolleys, kLoopBack, kLoopReturn})) {
    case Volley::A:
      Ring(w, e, 36, 10, 2 * e.age, 60, 5);
      break;
    case Volley::B:
      for (int32_t i = 0; i <= 8; ++i) B(w, e, 40 * i + 50 * e.age, 80, 6);
      break;
    case Volley::C:
      for (int32_t i = 0; i <= 8; ++i) B(w, e, 40 * i + e.age, 60, 7);
      break;
    case Volley::None:
      break;
  }
}

void LooperC(World& w, te& e) {  // kind 31
  ++e.age;
  switch (RunRows(e, {kDiveFast, kLooperVolleys, kLoopBack, kLoopReturn})) {
    case Volley::A: {  // a cross of four turning a degree a frame
      const int32_t t = e.age - 31;
      for (int32_t a : {-135, -45, 45, 135}) B(w, e, t + a, 40, 11);
      break;
    }
    case Volley::B: {  // a short row of nine whose angle sweeps from 30 by 4 a frame
      const int32_t t = e.age - 91;
      for (int32_t i = 0; i <= 8; ++i) SpawnBullet(w, e.x + 8 - 2 * i, e.y, 4 * t + 30, 5, 5);
      break;
    }
    case Volley::C:  // a row of nine falling straight down
      for (int32_t i = 0; i <= 8; ++i) SpawnBullet(w, e.x + 4 - i, e.y, 90, 60, 7);
      break;
    case Volley::None:
      break;
  }
}

void Scatter(World& w, te& e) {  // kind 20
  e.y += 2 + w.R(2);
  e.x += Drift(w, e.vx);
  if (w.R(10) == 0) {
    // The aim is kept in e before the spread is added.
    const int32_t aim = PixelAim(w, e, 85 + w.R(11));
    const int32_t a = aim + w.R(10);
    for (int n = 0; n < 3; ++n) {
      const int32_t bx = e.x - 10 + w.R(21);
      const int32_t by = e.y + w.R(10);
      SpawnBullet(w, bx, by, a, 15, 6);
    }
  }
}

void Strafer(World& w, te& e) {  // kind 22
  ++e.age;
  e.y += 1 + w.R(2);
  e.x += Drift(w, e.vx);
  if (e.age % 60 < 30 && e.age > 30) B(w, e, 0, 0, 8);
}

void Bouncer(World& w, te& e) {  // kind 25
  ++e.age;
  e.y += 1 + w.R(2);
  e.x += e.vx;
  Bounce(e);
  if (e.age % 40 < 20 && e.age % 5 == 0 && e.age > 20) {
    for (int32_t i = 2; i <= 10; ++i) B(w, e, 15 * i, 6, 9);
  }
}

void PulseRing(World& w, te& e) {  // kind 26
  ++e.age;
  e.y += 1;
  if (e.age < 10) e.y += 2;
  if (e.age % 65 > 55 && e.age > 30) Ring(w, e, 18, 20, 2 * e.age, 8, 10);
}

// The swing turrets' volleys: a pair of diagonal shots through the first pause, a ring
// through the second.
struct TurretVolleys {
  int32_t pair_last, pair_speed;
  int32_t ring_last, ring_count, ring_step, ring_speed;
  int32_t bullet;
};
constexpr TurretVolleys kSwingTurretVolleys = {79, 23, 159, 18, 20, 46, 11};  // kind 27
constexpr TurretVolleys kSmallTurretVolleys = {69, 7, 149, 12, 30, 7, 12};    // kind 28

// Kinds 27 and 28 fire after their row's move and the extra y + 1.
void SwingTurretStep(World& w, te& e, const TurretVolleys& v) {
  ++e.age;
  RunRows(e, {kSwingTurret});
  e.y += 1;
  if (e.age >= 41 && e.age <= v.pair_last) {
    B(w, e, 45, v.pair_speed, v.bullet);
    B(w, e, 135, v.pair_speed, v.bullet);
  }
  if (e.age >= 120 && e.age <= v.ring_last) {
    Ring(w, e, v.ring_count, v.ring_step, 0, v.ring_speed, v.bullet);
  }
}
void SwingTurret(World& w, te& e) { SwingTurretStep(w, e, kSwingTurretVolleys); }
void SwingTurretSmall(World& w, te& e) { SwingTurretStep(w, e, kSmallTurretVolleys); }

void SniperDrifter(World& w, te& e) {  // kind 29
  ++e.age;
  e.y += 2 + w.R(2);
  e.x += Drift(w, e.vx);
  if (e.age % 60 > 40) SpawnBullet(w, e.x - 10, e.y, PixelAim(w, e, 85), 7, 13);
}

void BombCarrier(World& w, te& e) {  // kind 30
  ++e.age;
  e.y += 1 + w.R(2);
  e.x += e.vx;
  Bounce(e);
  if (e.age % 50 < 3 && e.age > 20) {
    for (int n = 0; n < 3; ++n) SpawnBullet(w, e.x - 11 + w.R(5), e.y, 90, 1, 14);
  }
}

// Kind 33's clusters: nine angles from each of five origins, the centre one slower.
void Clusters(World& w, const te& e, int32_t turn) {
  struct Origin {
    int32_t dx, dy, speed;
  };
  static constexpr Origin kOrigins[] = {
      {0, 0, 40}, {0, -10, 50}, {0, +10, 50}, {-10, 0, 50}, {+10, 0, 50}};
  for (const Origin& o : kOrigins) {
    for (int32_t i = 0; i <= 8; ++i)
      SpawnBullet(w, e.x + o.dx, e.y + o.dy, 40 * i + turn, o.speed, 5);
  }
}

void LooperD(World& w, te& e) {  // kind 33
  ++e.age;
  if (RunRows(e, {kDiveWide, kLooperDFirst, kLoopBack, kLoopReturn, kLooperDEnd}) == Volley::A) {
    // Two streams that sweep past each other.
    B(w, e, 2 * e.age + 45, 10, 5);
    B(w, e, 130 - 2 * e.age, 10, 5);
  }
  if (e.age >= 61 && e.age <= 100) {
    for (int32_t i = 0; i <= 8; ++i) B(w, e, 40 * i + 40, 60, 5);
  }
  if (e.age >= 101 && e.age <= 125) Clusters(w, e, 0);
  if (e.age >= 126 && e.age <= 150) Clusters(w, e, e.age - 101);
}

void LooperE(World& w, te& e) {  // kind 34
  ++e.age;
  switch (RunRows(e, {kLooperE})) {
    case Volley::A:  // a ten-way spread whose halves fold toward each other
      if (e.age % 10 <= 5) {
        const int32_t t = e.age - 31;
        for (int32_t i = 1; i <= 5; ++i) {
          B(w, e, 36 * i - 105 + 2 * t, 5, 5);
          B(w, e, -75 - 36 * i - 2 * t, 5, 5);
        }
      }
      break;
    case Volley::B:
      for (int32_t i = 0; i <= 8; ++i) SpawnBullet(w, e.x - 40 + 10 * i, e.y, 90, 50, 15);
      break;
    case Volley::C:
      TwinFans(w, e);
      break;
    case Volley::None:
      break;
  }
}

void Boss(World& w, te& e) { StepBoss(w, e); }

using Script = void (*)(World&, te&);

// Indexed by kind; item numbers have no script.
// clang-format off
constexpr std::array<Script, 35> kScripts = {
    Faller,     HookDiver,  Creeper,    Boss,       Boss,        Boss,      Dropper,
    Zigzagger,  Boss,       nullptr,    nullptr,    StreamTwin,  Gatling,   Boss,
    Boss,       Swooper,    RingHover,  FanLooper,  CrossHover,  LooperA,   Scatter,
    LooperB,    Strafer,    nullptr,    nullptr,    Bouncer,     PulseRing, SwingTurret,
    SwingTurretSmall, SniperDrifter, BombCarrier, LooperC, Boss, LooperD, LooperE,
};
// clang-format on

}  // namespace

void RunEnemyScript(World& w, te& e) {
  if (e.kind < 0 || e.kind >= static_cast<int32_t>(kScripts.size())) return;
  if (const Script s = kScripts[e.kind]) s(w, e);
}

}  // namespace v6
