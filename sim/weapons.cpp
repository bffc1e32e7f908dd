// The cat's weapons: each cat's volley of shots, the shouts, auto-fire while X or Z is held,
// and the flight and drawing of shouts, streak shots and ball shots on bak2.
#include "sim/weapons.h"

#include <array>

#include "sim/draw_kit.h"
#include "sim/ring.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// Where a shot goes sideways: drawn from a spread of 10 or 20, or one of the twin places.
enum class Dx { Spread10, Spread20, TwinLeft, TwinRight };

// The shape of one cat's volley: the main shot spread over 10 pixels (dx -5..+4) or, after
// a first draw of 10 that is thrown away, over 20 (dx -10..+9); the twins at (-5, +20) and
// (+5, +20); then the extras, spread over 10 at +15.
struct Volley {
  bool main_shot;
  Dx main_dx;
  int8_t main_dy;
  bool twins;
  int8_t extras;
};

constexpr Dx S10 = Dx::Spread10, S20 = Dx::Spread20;
constexpr std::array<Volley, 9> kVolleys = {{
    {true, S10, +15, false, 0},  // 0
    {true, S10, -20, false, 0},  // 1
    {true, S20, +15, false, 1},  // 2
    {true, S20, +15, false, 0},  // 3
    {true, S10, -20, false, 1},  // 4
    {true, S20, -20, false, 0},  // 5
    {true, S10, +15, false, 2},  // 6
    {false, S10, 0, true, 0},    // 7: the twins only
    {true, S10, +15, true, 0},   // 8
}};

// Any other cat number fires a plain main shot, as every cat but 7 does.
constexpr Volley kPlainVolley = {true, S10, +15, false, 0};

// How a cat's shots fly: streaks rush up at 40 a frame, balls accelerate from rest.
enum class Flight { None, Streak, Ball };
constexpr std::array<Flight, 9> kFlights = {Flight::Streak, Flight::Ball,   Flight::Ball,
                                            Flight::Streak, Flight::Streak, Flight::Ball,
                                            Flight::Streak, Flight::Streak, Flight::Streak};

// A streak cools from white through cyan and blue to a dark blue tail, by age / 2.
constexpr std::array<PenBrush, 8> kStreakColours = {{
    {0xFFFF00, 0xFFFFFF},
    {0xFFB900, 0xFFFF00},
    {0xFF9300, 0xFFB900},
    {0xFF5900, 0xFF9300},
    {0xC91F01, 0xFF5900},
    {0x890401, 0xC91F01},
    {0x5F0301, 0x890401},
    {0x380201, 0x5F0301},
}};

// A ball flickers through three reds, by age mod 3.
constexpr std::array<PenBrush, 3> kBallColours = {{
    {0x000080, 0x0000FF},
    {0x000093, 0x4242FF},
    {0x0000DB, 0x7979FF},
}};

constexpr PenBrush kShoutColours = {0xFFFFAC, 0xFFFFCE};

// Advances a ring position and hands out the slot under it, or nothing when that slot is
// still busy (the position stays advanced either way).
te* TakeSlot(Pool& pool, int32_t& pos, int32_t slots) {
  AdvanceRing(pos, slots);
  te& slot = pool[pos];
  return slot.age == 0 ? &slot : nullptr;
}

// Projectiles placed up to the boss phase count toward the stage's shots; the clear phase
// does not.
void CountFired(World& w) {
  if (w.my.stage_frame <= 1000) w.my.shots_fired = Add32(w.my.shots_fired, 1);
}

// One shot. Its sideways offset is drawn only once the slot is known to be free, so a
// skipped shot makes no draws.
void PlaceShot(World& w, Dx dx, int32_t dy) {
  te* s = TakeSlot(w.shots, w.shot_pos, kShotSlots);
  if (s == nullptr) return;
  int32_t offset = 0;
  switch (dx) {
    case Dx::Spread10:
      offset = -5 + w.R(10);
      break;
    case Dx::Spread20:
      w.R(10);  // the narrow spread is drawn, then replaced by the wide one
      offset = -10 + w.R(20);
      break;
    case Dx::TwinLeft:
      offset = -5;
      break;
    case Dx::TwinRight:
      offset = +5;
      break;
  }
  s->x = Add32(w.my.x, offset);
  s->y = Add32(w.my.y, dy);
  s->size = 1;
  s->age = 1;
  CountFired(w);
}

bool IsAwakenedCat0(const tmy& my) { return my.awake_cat0 == 1 && my.name == "覚醒せしテオン"; }

void PlaceShout(World& w) {
  te* s = TakeSlot(w.shouts, w.shout_pos, kShoutSlots);
  if (s == nullptr) return;
  s->x = Add32(Sub32(w.my.x, 10), w.R(20));
  s->y = w.my.y;
  s->size = Add32(w.my.shout_power, 1);
  s->age = 1;
  CountFired(w);
}

void StepShout(World& w, te& s) {
  Canvas& c = w.bak2;
  s.y = Sub32(s.y, w.my.shout_speed);
  const int32_t p = s.size;
  SetPenBrush(c, kShoutColours);
  c.Rectangle(Sub32(s.x, p), Sub32(s.y, Mul32(3, p)), Add32(s.x, p), Add32(s.y, Mul32(3, p)));
  if (s.y < -30) s.age = 0;
}

void StepStreak(World& w, te& s) {
  Canvas& c = w.bak2;
  s.y = Sub32(s.y, 40);
  s.age = Add32(s.age, 1);
  const int32_t p = s.size;
  const int32_t index = s.age / 2;
  if (index >= 0 && index < static_cast<int32_t>(kStreakColours.size())) {
    SetPenBrush(c, kStreakColours[index]);
  }
  c.Ellipse(Sub32(s.x, Mul32(2, p)), Sub32(s.y, Mul32(80, p)), Add32(s.x, p), Add32(s.y, p));
  if (s.y < -30) s.age = 0;
}

void StepBall(World& w, te& s) {
  Canvas& c = w.bak2;
  s.y = Sub32(s.y, s.age);
  s.age = Add32(s.age, 1);
  const int32_t p = s.size;
  int32_t index = s.age % 3;
  if (index < 0) index += 3;
  SetPenBrush(c, kBallColours[index]);
  Disc(c, Spot{s.x, s.y}, Mul32(10, p));
  if (s.y < -10) s.age = 0;
}

}  // namespace

void FireShot(World& w) {
  const int32_t cat = w.chosen_cat;
  const Volley& v =
      cat >= 0 && cat < static_cast<int32_t>(kVolleys.size()) ? kVolleys[cat] : kPlainVolley;
  if (v.main_shot) PlaceShot(w, v.main_dx, v.main_dy);
  if (v.twins) {
    PlaceShot(w, Dx::TwinLeft, +20);
    PlaceShot(w, Dx::TwinRight, +20);
  }
  for (int i = 0; i < v.extras; ++i) PlaceShot(w, Dx::Spread10, +15);
}

void FireShout(World& w) {
  PlaceShout(w);
  if (IsAwakenedCat0(w.my)) {
    PlaceShout(w);
    PlaceShout(w);
  }
}

void HeldKeyFire(World& w) {
  tmy& my = w.my;
  const bool even_frame = w.frame_tick % 2 == 0;
  if (w.shot_key == 2 && my.energy <= 0 && even_frame) {
    my.energy = 0;
    FireShot(w);
  }
  if (w.shot_key == 1 && my.energy <= 0) {
    my.energy = 0;
    w.shot_key = 2;
  }
  if (w.shout_key == 2 && even_frame) FireShout(w);
  if (w.shout_key == 1) w.shout_key = 2;
}

void StepShotsAndShouts(World& w) {
  for (int i = 0; i < kShoutSlots; ++i) {
    if (w.shouts[i].age != 0) StepShout(w, w.shouts[i]);
    te& shot = w.shots[i];
    if (shot.age == 0) continue;
    const int32_t cat = w.chosen_cat;
    const Flight f =
        cat >= 0 && cat < static_cast<int32_t>(kFlights.size()) ? kFlights[cat] : Flight::None;
    if (f == Flight::Streak) StepStreak(w, shot);
    if (f == Flight::Ball) StepBall(w, shot);
  }
}

}  // namespace v6
