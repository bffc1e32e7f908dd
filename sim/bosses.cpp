// The seven bosses' scripts: the statue, the ring fortress, the crystal, the star wheel, the
// mother computer, Mogura and the last earth. Each boss is a table of inclusive age ranges read
// like the ordinary kinds' tables: the age is raised first and the row holding the new age either
// moves the boss by fixed pixels, or names the volley it fires while standing still, or
// sends the age back into the loop (never to the entry row). The boss's every-frame rules
// follow the row, in their order. No boss uses its vx.
#include "sim/bosses.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "sim/bullets.h"
#include "sim/enemies.h"
#include "sim/volleys.h"

namespace v6 {
namespace {

// Which of its boss's volleys a row fires, every frame of the row. The letters are the
// boss's own: each boss's volley function says what they stand for.
enum class Volley : int8_t { None, A, B, C, D, E, F, G, H, I, J };

// One row of a boss's table: for ages first..last (inclusive) the boss moves dx right and
// dy down, or fires `volley` in place; restart != 0 then sets the age to it.
struct BossRow {
  int16_t first, last;
  int8_t dx, dy;
  Volley volley = Volley::None;
  int16_t restart = 0;
};

constexpr BossRow Move(int first, int last, int dx, int dy) {
  return {static_cast<int16_t>(first), static_cast<int16_t>(last), static_cast<int8_t>(dx),
          static_cast<int8_t>(dy)};
}
constexpr BossRow Fire(int first, int last, Volley v) {
  return {static_cast<int16_t>(first), static_cast<int16_t>(last), 0, 0, v};
}
constexpr BossRow Restart(int age, int to) {
  return {static_cast<int16_t>(age), static_cast<int16_t>(age), 0, 0, Volley::None,
          static_cast<int16_t>(to)};
}

// Runs the row that holds the boss's (already raised) age and tells which volley it calls
// for. Ages no row covers are pauses: nothing moves and nothing is fired.
Volley RunRows(te& e, std::span<const BossRow> rows) {
  for (const BossRow& r : rows) {
    if (e.age < r.first || e.age > r.last) continue;
    e.x += r.dx;
    e.y += r.dy;
    if (r.restart != 0) e.age = r.restart;
    return r.volley;
  }
  return Volley::None;
}

bool Within(int32_t age, int32_t first, int32_t last) { return age >= first && age <= last; }

// ---- The tables ----

// clang-format off
// The statue, kind 3: sweeps left and right across the top of the field.
constexpr BossRow kStatueRows[] = {
    //    ages        dx  dy
    Move(  0,  30,    0, +5),
    Move( 31,  60,   -3,  0),
    Move( 61, 120,   +3,  0),
    Move(121, 150,   -3,  0),
    Fire(151, 190,   Volley::A),  // the spiral ring
    Move(191, 220,   -3,  0),
    Move(221, 280,   +3,  0),
    Move(281, 310,   -3,  0),
    Fire(311, 350,   Volley::B),  // the fans from the top corners
    Restart(351, 31),
};

// The ring fortress, kind 4: a slanted loop.
constexpr BossRow kRingFortressRows[] = {
    Move(  0,  30,    0, +2),
    Move( 31,  60,   +5, +5),
    Move( 61, 120,   -5,  0),
    Move(121, 150,   +5, -5),
    Fire(151, 190,   Volley::A),  // the ring of 72
    Move(191, 220,   +5, +5),
    Move(221, 280,   -5,  0),
    Move(281, 310,   +5, -5),
    Fire(311, 350,   Volley::B),  // the curtain
    Restart(351, 31),
};

// The crystal, kind 5: a diamond whose closing legs are a frame short, so it drifts 10 right and 10
// down a lap.
constexpr BossRow kCrystalRows[] = {
    Move(  0,  30,    0, +1),
    Move( 31,  50,   -5, +5),
    Move( 51,  70,   +5, +5),
    Move( 71,  90,   +5, -5),
    Move( 91, 109,   -5, -5),
    Fire(110, 150,   Volley::A),  // the turning ring of 9
    Move(151, 170,   -5, +5),
    Move(171, 190,   +5, +5),
    Move(191, 210,   +5, -5),
    Move(211, 229,   -5, -5),
    Fire(230, 270,   Volley::B),  // the fan with a gap straight below
    Restart(271, 30),
};

// The star wheel, kind 8: the crystal's diamond with 20-frame legs, which closes.
constexpr BossRow kStarWheelRows[] = {
    Move(  0,  30,    0, +1),
    Move( 31,  50,   -5, +5),
    Move( 51,  70,   +5, +5),
    Move( 71,  90,   +5, -5),
    Move( 91, 110,   -5, -5),
    Fire(111, 150,   Volley::A),  // the still ring of 36
    Move(151, 170,   -5, +5),
    Move(171, 190,   +5, +5),
    Move(191, 210,   +5, -5),
    Move(211, 230,   -5, -5),
    Fire(231, 270,   Volley::B),  // two fans turning apart
    Restart(271, 30),
};

// The mother computer, kind 13: sweeps like the statue and fires ten-way spreads, symmetric about the vertical.
constexpr BossRow kMotherComputerRows[] = {
    Move(  0,  30,    0, +5),
    Move( 31,  60,   -3,  0),
    Move( 61, 120,   +3,  0),
    Move(121, 150,   -3,  0),
    Fire(151, 180,   Volley::A),  // the spread
    Fire(181, 250,   Volley::B),  // the spread folding down, held at straight below
    Move(251, 280,   -3,  0),
    Move(281, 340,   +3,  0),
    Move(341, 370,   -3,  0),
    Fire(371, 400,   Volley::C),  // the spread slowing down
    Fire(401, 470,   Volley::D),  // the slow spread folding without limit
    Restart(471, 30),
};

// Mogura, kind 14: two diamonds, each followed by its volleys; put back to (155, 30) after each.
constexpr BossRow kMoguraRows[] = {
    Move(  0,  30,    0, +2),
    Move( 31,  50,   -5, +5),
    Move( 51,  70,   +5, +5),
    Move( 71,  90,   +5, -5),
    Move( 91, 110,   -5, -5),
    Fire(111, 150,   Volley::A),  // the star turning back
    Fire(151, 200,   Volley::B),  // the star turning forward
    Move(201, 220,   -5, +5),
    Move(221, 240,   +5, +5),
    Move(241, 260,   +5, -5),
    Move(261, 280,   -5, -5),
    Fire(281, 320,   Volley::C),  // the narrow beam
    Fire(321, 360,   Volley::D),  // the ring speeding up
    Fire(361, 390,   Volley::E),  // the wall from the left edge
    Fire(391, 420,   Volley::F),  // the walls from the top and the left
    Fire(421, 460,   Volley::G),  // the turning ring of 18
    Fire(461, 500,   Volley::H),  // the diagonal walls from both sides
    Restart(501, 30),
};

// The last earth, kind 32, the final boss: the two diamonds of Mogura and a long run of
// volleys, with pauses at 321-330, 431-440 and 501-520.
constexpr BossRow kLastEarthRows[] = {
    Move(  0,  30,    0, +2),
    Move( 31,  50,   -5, +5),
    Move( 51,  70,   +5, +5),
    Move( 71,  90,   +5, -5),
    Move( 91, 110,   -5, -5),
    Fire(111, 150,   Volley::A),  // the slow folding spread
    Fire(151, 200,   Volley::B),  // the faster folding spread
    Move(201, 220,   -5, +5),
    Move(221, 240,   +5, +5),
    Move(241, 260,   +5, -5),
    Move(261, 280,   -5, -5),
    Fire(281, 300,   Volley::C),  // the narrow beam
    Fire(301, 320,   Volley::D),  // the twin narrow beams
    Fire(331, 370,   Volley::E),  // the half ring
    Fire(371, 400,   Volley::F),  // the slow walls from the sides
    Fire(401, 430,   Volley::G),  // the slow walls from the top and bottom
    Fire(441, 500,   Volley::H),  // the slowing ring
    Fire(521, 620,   Volley::I),  // the shaken fan
    Fire(621, 720,   Volley::J),  // the crossfire from the field's edge
    Restart(721, 30),
};
// clang-format on

// ---- Shared volleys ----

// Seven bullets aimed at the cat, opening 5 degrees at a time to the lower angle side.
void AimedFan(World& w, te& e, int32_t speed, int32_t kind) {
  const int32_t a = PixelAim(w, e, 85 + w.R(11));
  for (int32_t j = 0; j <= 6; ++j) B(w, e, a - 5 * j, speed, kind);
}

// The ten-way spread: the right half (-69..75) first, then its mirror image (-111..-255).
void Spread(World& w, const te& e, int32_t speed, int32_t kind) {
  for (int32_t i = 1; i <= 5; ++i) B(w, e, 36 * i - 105, speed, kind);
  for (int32_t i = 1; i <= 5; ++i) B(w, e, -75 - 36 * i, speed, kind);
}

// The ten-way spread in mirrored pairs, the two halves turned `turn` degrees toward each
// other with no limit.
void FoldingSpread(World& w, const te& e, int32_t turn, int32_t speed, int32_t kind) {
  for (int32_t i = 1; i <= 5; ++i) {
    B(w, e, 36 * i - 105 + turn, speed, kind);
    B(w, e, -75 - 36 * i - turn, speed, kind);
  }
}

// Ten bullets from the left edge, 40 pixels apart from the top down.
void LeftWall(World& w, int32_t angle, int32_t speed, int32_t kind) {
  for (int32_t i = 0; i <= 9; ++i) SpawnBullet(w, 0, 40 * i, angle, speed, kind);
}
// Ten bullets from the right edge.
void RightWall(World& w, int32_t angle, int32_t speed, int32_t kind) {
  for (int32_t i = 0; i <= 9; ++i) SpawnBullet(w, 300, 40 * i, angle, speed, kind);
}
// Ten bullets from the top edge (y 0) or the bottom edge (y 400), 30 pixels apart.
void EdgeRow(World& w, int32_t y, int32_t angle, int32_t speed, int32_t kind) {
  for (int32_t i = 0; i <= 9; ++i) SpawnBullet(w, 30 * i, y, angle, speed, kind);
}

// Mogura and the last earth are put back above the field's middle after each diamond.
void PutBackAfterDiamond(te& e) {
  if (e.age == 110 || e.age == 280) {
    e.x = 155;
    e.y = 30;
  }
}

// ---- The bosses ----

void Statue(World& w, te& e) {  // kind 3
  ++e.age;
  const Volley v = RunRows(e, kStatueRows);
  if (v == Volley::A) Ring(w, e, 36, 10, 2 * e.age, 60, 5);  // a spiral turning 2 a frame
  if (v == Volley::B) {
    // Two fans from the top corners, turning down by 1 a frame while their origins rise.
    const int32_t t = e.age - 311;
    for (int32_t i = 0; i <= 8; ++i) SpawnBullet(w, 0, -t, 10 * i + t, 40, 13);
    for (int32_t i = 10; i <= 18; ++i) SpawnBullet(w, 300, -t, 10 * i - t, 40, 13);
  }
  const bool second_sweep = Within(e.age, 190, 310);
  if (w.frame_tick % 10 == 0 && (e.age <= 140 || second_sweep)) {
    B(w, e, 0, 0, 2);
    B(w, e, 0, 0, 2);
  }
  if (second_sweep && e.age % 30 < 15 && e.age % 4 == 0) B(w, e, 0, 0, 1);
}

void RingFortress(World& w, te& e) {  // kind 4
  ++e.age;
  const Volley v = RunRows(e, kRingFortressRows);
  if (v == Volley::A) Ring(w, e, 72, 5, 50 * e.age, 80, 6);
  if (v == Volley::B) {
    // The curtain: two rows falling from the top edge, one sliding right and one left.
    const int32_t t = e.age - 300;
    for (int32_t i = -2; i <= 5; ++i) SpawnBullet(w, 30 * i + t, 0, 90, 40, 6);
    for (int32_t i = 5; i <= 12; ++i) SpawnBullet(w, 30 * i - t, 0, 90, 40, 6);
  }
  const bool second_loop = Within(e.age, 190, 310);
  if (w.frame_tick % 30 == 0 && e.age <= 140) AimedFan(w, e, 5, 5);
  if (w.frame_tick % 30 == 0 && second_loop) AimedFan(w, e, 5, 5);
  // The 1-in-50 chance is drawn every frame, whatever the age.
  const bool chance = w.R(50) == 0;
  if (chance && second_loop) AimedFan(w, e, 7, 10);
}

void Crystal(World& w, te& e) {  // kind 5
  ++e.age;
  const Volley v = RunRows(e, kCrystalRows);
  if (v == Volley::A) Ring(w, e, 9, 40, e.age, 60, 7);
  if (v == Volley::B) {
    for (int32_t i : {0, 1, 2, 3, 6, 7, 8, 9}) B(w, e, 20 * i, 6, 12);
  }
  // The 1-in-10 chance is drawn every frame, whatever the age.
  const bool chance = w.R(10) == 0;
  if (chance && (e.age < 100 || Within(e.age, 151, 229))) {
    // Twelve needles, three scattered around the boss in each of four directions a
    // quarter turn apart; the boss keeps the aim before the spread is added.
    const int32_t aim = PixelAim(w, e, 85 + w.R(11));
    const int32_t a = aim + w.R(10);
    for (int32_t j = 0; j <= 3; ++j) {
      for (int n = 0; n < 3; ++n) {
        const int32_t bx = e.x - 10 + w.R(21);
        const int32_t by = e.y + w.R(10);
        SpawnBullet(w, bx, by, 90 * j + a, 15, 6);
      }
    }
  }
  if (Within(e.age, 181, 200)) Ring(w, e, 18, 20, 0, 20, 16);
}

void StarWheel(World& w, te& e) {  // kind 8
  ++e.age;
  const Volley v = RunRows(e, kStarWheelRows);
  if (v == Volley::A) Ring(w, e, 36, 10, 0, 45, 11);  // 36 straight lines
  if (v == Volley::B) {
    const int32_t t = e.age - 231;
    for (int32_t i = 0; i <= 9; ++i) B(w, e, 10 * i + t, 50, 11);
    for (int32_t i = 9; i <= 18; ++i) B(w, e, 10 * i - t, 50, 11);
  }
  const int32_t clock = w.frame_tick;
  if (clock % 10 == 0) B(w, e, 0, 0, 1);
  // A turning ring whose speed rises with the clock, in bursts of 16 frames.
  const bool burst =
      (clock % 60 <= 15 && e.age <= 100) || (clock % 80 <= 15 && Within(e.age, 151, 230));
  if (burst) Ring(w, e, 36, 10, 2 * e.age, (clock % 30) * 2 + 2, 5);
}

void MotherComputer(World& w, te& e) {  // kind 13
  ++e.age;
  switch (RunRows(e, kMotherComputerRows)) {
    case Volley::A:
      Spread(w, e, 40, 7);
      break;
    case Volley::B: {
      // The halves fold toward straight below (90 and -270 are the same direction) and
      // pile up there.
      const int32_t t = e.age - 181;
      for (int32_t i = 1; i <= 5; ++i) {
        B(w, e, std::min(36 * i - 105 + 2 * t, 90), 40, 7);
        B(w, e, std::max(-75 - 36 * i - 2 * t, -270), 40, 7);
      }
      break;
    }
    case Volley::C:
      Spread(w, e, 40 - (e.age - 371), 9);  // from speed 40 down to 11
      break;
    case Volley::D:
      FoldingSpread(w, e, 2 * (e.age - 401), 10, 9);
      break;
    default:
      break;
  }
  const int32_t clock = w.frame_tick;
  if (clock % 2 == 0 && e.age < 140) {
    B(w, e, 70, 20, 5);
    B(w, e, 110, 20, 5);
    B(w, e, 50, 30, 6);
    B(w, e, 130, 30, 6);
  }
  if (clock % 60 >= 50 && e.age <= 140) Ring(w, e, 18, 20, 0, (clock % 5) * 2 + 2, 5);
  if (clock % 6 == 0 && e.age >= 251 && e.age < 370) {
    B(w, e, 70, 10, 10);
    B(w, e, 110, 10, 10);
    B(w, e, 50, 30, 2);
    B(w, e, 130, 30, 2);
  }
}

void Mogura(World& w, te& e) {  // kind 14
  ++e.age;
  switch (RunRows(e, kMoguraRows)) {
    case Volley::A:  // a six-way star turning back 1 a frame
      for (int32_t i = 0; i <= 5; ++i) B(w, e, 60 * i - (e.age - 111), 7, 12);
      break;
    case Volley::B:  // the star turning forward 4 a frame, counted from the same age 111
      for (int32_t i = 0; i <= 5; ++i) B(w, e, 60 * i + 4 * (e.age - 111), 7, 12);
      break;
    case Volley::C:  // a narrow beam from 81 to 99
      for (int32_t i = 0; i <= 9; ++i) B(w, e, 2 * i + 81, 40, 7);
      break;
    case Volley::D:
      Ring(w, e, 36, 10, 0, 2 * (e.age - 321) + 7, 11);
      break;
    case Volley::E:
      LeftWall(w, 0, 50, 7);
      break;
    case Volley::F:
      EdgeRow(w, 0, 90, 50, 7);
      LeftWall(w, 0, 50, 7);
      break;
    case Volley::G:
      Ring(w, e, 18, 20, e.age - 421, 15, 9);
      break;
    case Volley::H:
      LeftWall(w, 45, 30, 13);
      RightWall(w, 135, 30, 13);
      break;
    default:
      break;
  }
  PutBackAfterDiamond(e);
  if (w.frame_tick % 2 == 0 && e.age < 110) {
    SpawnBullet(w, e.x + 20, e.y, 0, 0, 3);
    SpawnBullet(w, e.x - 20, e.y, 0, 0, 3);
    B(w, e, 0, 0, 2);
    B(w, e, 0, 0, 2);
  }
  if (w.frame_tick % 5 == 0 && e.age < 110) B(w, e, 0, 0, 1);
}

void LastEarth(World& w, te& e) {  // kind 32
  ++e.age;
  switch (RunRows(e, kLastEarthRows)) {
    case Volley::A:  // six frames of every ten
      if (e.age % 10 <= 5) FoldingSpread(w, e, 2 * (e.age - 111), 5, 13);
      break;
    case Volley::B:
      if (e.age % 10 <= 5) FoldingSpread(w, e, 4 * (e.age - 151), 10, 11);
      break;
    case Volley::C:
      for (int32_t i = 0; i <= 9; ++i) B(w, e, 2 * i + 81, 10, 10);
      break;
    case Volley::D:
      for (int32_t i = 0; i <= 9; ++i) {
        SpawnBullet(w, e.x - 10, e.y, 2 * i + 81, 20, 10);
        SpawnBullet(w, e.x + 10, e.y, 2 * i + 81, 20, 10);
      }
      break;
    case Volley::E:  // a half ring from 0 through straight down to 175
      for (int32_t i = 0; i <= 35; ++i) B(w, e, 5 * i, 30, 12);
      break;
    case Volley::F:
      LeftWall(w, 0, 1, 14);
      RightWall(w, 180, 1, 14);
      break;
    case Volley::G:
      EdgeRow(w, 0, 90, 1, 14);
      EdgeRow(w, 400, 270, 1, 14);
      break;
    case Volley::H: {
      // Slows from 40 and stays at 10 from age 471.
      const int32_t s = std::max(70 - (e.age - 411), 10);
      for (int32_t i = 1; i <= 18; ++i) B(w, e, 20 * i, s, 9);
      break;
    }
    case Volley::I:
      if (w.frame_tick % 2 == 0) {
        for (int32_t i = 2; i <= 16; ++i) SpawnBullet(w, e.x - 9 + w.R(19), e.y, 10 * i, 60, 15);
      }
      break;
    case Volley::J:
      SpawnBullet(w, 0, 150, -45, 60, 7);
      SpawnBullet(w, 300, 150, -135, 60, 7);
      SpawnBullet(w, 0, 150, 45, 60, 7);
      SpawnBullet(w, 300, 150, 135, 60, 7);
      SpawnBullet(w, 0, 0, 60, 60, 7);
      SpawnBullet(w, 300, 0, 120, 60, 7);
      SpawnBullet(w, 0, 400, -60, 60, 7);
      SpawnBullet(w, 300, 400, -120, 60, 7);
      break;
    default:
      break;
  }
  PutBackAfterDiamond(e);
  // While it flies its diamonds it scatters needles and slow orbs in random directions.
  const bool flying = e.age < 110 || (e.age >= 201 && e.age < 280);
  if (w.frame_tick % 2 == 0 && flying) B(w, e, w.R(360), 10, 5);
  if (flying) B(w, e, w.R(360), 1, 14);
}

}  // namespace

void StepBoss(World& w, te& boss) {
  switch (boss.kind) {
    case 3:
      Statue(w, boss);
      break;
    case 4:
      RingFortress(w, boss);
      break;
    case 5:
      Crystal(w, boss);
      break;
    case 8:
      StarWheel(w, boss);
      break;
    case 13:
      MotherComputer(w, boss);
      break;
    case 14:
      Mogura(w, boss);
      break;
    case 32:
      LastEarth(w, boss);
      break;
    default:
      break;
  }
}

}  // namespace v6
