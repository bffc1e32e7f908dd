// The seven bosses' scripts: short traces of each boss's entry, its volleys and its
// every-frame rules worked out by hand, with their random draws replayed; the loops that
// never go back to the entry row; the two put-backs of bosses 14 and 32; boss 5's drifting
// diamond; boss 13's folding spread held at straight below; boss 32's slowing ring; the
// aimed fan of boss 4 with the cat above; and the bullet pool that thins a pattern but never
// holds the boss back.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/bullets.h"
#include "sim/enemies.h"
#include "sim/random.h"
#include "sim/schedule.h"
#include "sim/world.h"
#include "tests/script_trace.h"

namespace v6 {
namespace {

using v6test::At;
using v6test::Chance;
using v6test::Expect;
using v6test::FiresAndRests;
using v6test::Fixed;
using v6test::Frame;
using v6test::Made;
using v6test::MixesKind;
using v6test::Ring;
using v6test::RunFrames;
using v6test::Shake;
using v6test::Shot;
using v6test::Shots;
using v6test::Start;
using v6test::TraceCase;

constexpr uint32_t kSeed = 0xB055u;

// n bullets at one angle, the first from (x0, y0) and each next one (dx, dy) further on.
Shots Line(int32_t n, int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t angle, int32_t speed,
           int32_t kind) {
  Shots s;
  for (int32_t i = 0; i < n; ++i) s.push_back({angle, speed, kind, x0 + dx * i, y0 + dy * i});
  return s;
}

// Every boss enters at x 150, straight above the cat's start.
constexpr int32_t kEntryX = 150;

std::unique_ptr<World> Place(const Start& s, uint32_t seed) {
  return v6test::Place(s, seed, kEntryX);
}
void CheckTrace(const TraceCase& c) { v6test::CheckTrace(c, kSeed, kEntryX); }

// ---------------------------------------------------------------------------------------
// Short traces

// The ten-way spread in mirrored pairs turned `turn` toward each other: 36i - 105 + turn,
// then -75 - 36i - turn, for i = 1..5.
Shots FoldedPairs(int32_t x, int32_t y, int32_t turn, int32_t speed, int32_t kind) {
  constexpr int32_t kPairs[5][2] = {{-69, -111}, {-33, -147}, {3, -183}, {39, -219}, {75, -255}};
  Shots s;
  for (const auto& p : kPairs) {
    s.push_back({p[0] + turn, speed, kind, x, y});
    s.push_back({p[1] - turn, speed, kind, x, y});
  }
  return s;
}

// Boss 5's 1-in-10 scatter on frame f: when the chance falls and `window` is open, the aim
// (`aim`, or the random base when the cat is straight below) plus R(10), then three needles
// scattered around the boss for each quarter turn.
void Boss2Scatter(Random& r, Frame& f, bool window, std::optional<int32_t> aim) {
  if (!Chance(r, 10) || !window) return;
  const int32_t base = 85 + r.R(11);
  const int32_t a = aim.value_or(base) + r.R(10);
  for (int32_t quarter : {0, 90, 180, 270}) {
    for (int n = 0; n < 3; ++n) {
      const int32_t bx = f.x - 10 + r.R(21);
      const int32_t by = f.y + r.R(10);
      f.shots.push_back({quarter + a, 15, 6, bx, by});
    }
  }
}

const std::vector<TraceCase>& Traces() {
  static const std::vector<TraceCase> cases = {
      // --- Kind 3 (stage 0). Pellet pairs on every tenth clock up to age 140.
      {"boss 3 comes down 5 a frame and drops a pellet pair on clock 10",
       {.kind = 3, .clock = 8},
       Fixed({{150, -25, 2}, {150, -20, 3}, {150, -15, 4, At(150, -15, {0, 0}, 0, 2)}})},
      {"boss 3 ends its descent at 30 and sweeps left from 31",
       {.kind = 3, .age = 29, .y = 110, .clock = 0},
       Fixed({{150, 115, 30, At(150, 115, {0, 0}, 0, 2)}, {147, 115, 31}, {144, 115, 32}})},
      {"boss 3's spiral ring turns 2 a frame",
       {.kind = 3, .age = 149, .x = 100, .y = 115, .clock = 1},
       Fixed({{97, 115, 150},
              {97, 115, 151, Ring(97, 115, 36, 10, 302, 60, 5)},
              {97, 115, 152, Ring(97, 115, 36, 10, 304, 60, 5)}})},
      {"boss 3 in its second sweep drops on ages divisible by 4 in the first 15 of each 30",
       {.kind = 3, .age = 239, .x = 100, .y = 115, .clock = 9},
       Fixed({{103, 115, 240, At(103, 115, {0}, 0, 1)},
              {106, 115, 241, At(106, 115, {0, 0}, 0, 2)},  // clock 10
              {109, 115, 242},
              {112, 115, 243},
              {115, 115, 244, At(115, 115, {0}, 0, 1)}})},
      {"boss 3's corner fans turn down 1 a frame while their origins rise",
       {.kind = 3, .age = 310, .x = 150, .y = 115, .clock = 3},
       Fixed({{150, 115, 311, Ring(0, 0, 9, 10, 0, 40, 13) + Ring(300, 0, 9, 10, 100, 40, 13)},
              {150, 115, 312, Ring(0, -1, 9, 10, 1, 40, 13) + Ring(300, -1, 9, 10, 99, 40, 13)}})},

      // --- Kind 4 (stage 1). It draws its 1-in-50 chance every frame.
      {"boss 4 slants in at 31 and fires its aimed fan on clock 30",
       {.kind = 4, .age = 29, .y = 20, .clock = 29},
       [](Random& r) {
         r.R(50);
         r.R(11);  // the aim's random base, overruled: the boss is 5 right of the cat, 95
         r.R(50);
         r.R(50);
         return std::vector<Frame>{{150, 22, 30},
                                   {155, 27, 31, At(155, 27, {95, 90, 85, 80, 75, 70, 65}, 5, 5)},
                                   {160, 32, 32}};
       }},
      {"boss 4's ring of 72 starts at 50 times the age, used as it is",
       {.kind = 4, .age = 150, .x = 150, .y = 60, .clock = 1},
       Fixed({{150, 60, 151, Ring(150, 60, 72, 5, 7550, 80, 6)},
              {150, 60, 152, Ring(150, 60, 72, 5, 7600, 80, 6)}},
             50)},
      {"boss 4's curtain: two rows on the top edge sliding apart 1 a frame",
       {.kind = 4, .age = 310, .x = 150, .y = 60, .clock = 1},
       Fixed(
           {{150, 60, 311, Line(8, -49, 0, 30, 0, 90, 40, 6) + Line(8, 139, 0, 30, 0, 90, 40, 6)},
            {150, 60, 312, Line(8, -48, 0, 30, 0, 90, 40, 6) + Line(8, 138, 0, 30, 0, 90, 40, 6)}},
           50)},
      {"boss 4 in its second loop adds a fast aimed fan at 1 in 50, after the clock's fan",
       {.kind = 4, .age = 199, .x = 150, .y = 100, .cat_x = 100, .clock = 29},
       [](Random& r) {
         // The cat is 55, 60, 65 px to the left: aims 145, 150, 155, below so no limit needed.
         std::vector<Frame> f = {{155, 105, 200}, {160, 110, 201}, {165, 115, 202}};
         const int32_t aims[] = {145, 150, 155};
         for (size_t i = 0; i < f.size(); ++i) {
           const int32_t a = aims[i];
           const std::initializer_list<int32_t> fan = {a,      a - 5,  a - 10, a - 15,
                                                       a - 20, a - 25, a - 30};
           if (i == 1) {  // clock 30
             r.R(11);
             f[i].shots = At(f[i].x, f[i].y, fan, 5, 5);
           }
           if (Chance(r, 50)) {
             r.R(11);
             f[i].shots = f[i].shots + At(f[i].x, f[i].y, fan, 7, 10);
           }
         }
         return f;
       },
       MixesKind(10)},

      // --- Kind 5 (stage 2). It draws its 1-in-10 chance every frame.
      {"boss 5 comes down 1 a frame into its diamond, scattering needles at 1 in 10",
       {.kind = 5, .age = 29, .y = -2, .clock = 0},
       [](Random& r) {
         std::vector<Frame> f = {{150, -1, 30}, {145, 4, 31}, {140, 9, 32}};
         Boss2Scatter(r, f[0], true, std::nullopt);  // straight above the cat: the base
         Boss2Scatter(r, f[1], true, 85);            // 5 px left of the cat
         Boss2Scatter(r, f[2], true, 80);
         return f;
       },
       FiresAndRests},
      {"boss 5's ring of 9 turns 1 a frame; no scatter from 100 to 150",
       {.kind = 5, .age = 108, .x = 150, .y = 100},
       Fixed({{145, 95, 109},
              {145, 95, 110, Ring(145, 95, 9, 40, 110, 60, 7)},
              {145, 95, 111, Ring(145, 95, 9, 40, 111, 60, 7)}},
             10)},
      {"boss 5 adds its slow ring of seeking beams from 181",
       {.kind = 5, .age = 179, .x = 100, .y = 100},
       [](Random& r) {
         std::vector<Frame> f = {{105, 105, 180}, {110, 110, 181}};
         Boss2Scatter(r, f[0], true, 45);  // 45 px left of the cat
         Boss2Scatter(r, f[1], true, 40);
         f[1].shots = f[1].shots + Ring(110, 110, 18, 20, 0, 20, 16);
         return f;
       },
       [](const std::vector<Frame>& f) { return !f[0].shots.empty(); }},
      {"boss 5's fan of seeking lances leaves a gap straight below",
       {.kind = 5, .age = 229, .x = 100, .y = 100},
       Fixed({{100, 100, 230, At(100, 100, {0, 20, 40, 60, 120, 140, 160, 180}, 6, 12)},
              {100, 100, 231, At(100, 100, {0, 20, 40, 60, 120, 140, 160, 180}, 6, 12)}},
             10)},

      // --- Kind 8 (stage 3).
      {"boss 8 comes down 1 a frame, its ring speeding up with the clock",
       {.kind = 8, .age = 29, .y = -2, .clock = 59},
       Fixed({{150, -1, 30},
              {145, 4, 31, At(145, 4, {0}, 0, 1) + Ring(145, 4, 36, 10, 62, 2, 5)},  // clock 0
              {140, 9, 32, Ring(140, 9, 36, 10, 64, 4, 5)}})},
      {"boss 8's ring of 36 does not turn",
       {.kind = 8, .age = 109, .x = 150, .y = 100, .clock = 31},
       Fixed({{145, 95, 110},
              {145, 95, 111, Ring(145, 95, 36, 10, 0, 45, 11)},
              {145, 95, 112, Ring(145, 95, 36, 10, 0, 45, 11)}})},
      {"boss 8 in its second diamond rings on the first 16 of every 80 clocks",
       {.kind = 8, .age = 150, .x = 150, .y = 100, .clock = 159},
       Fixed({{145, 105, 151},
              // Clock 160: 0 of 80 (but 40 of 60), and its ring speed is 10 * 2 + 2.
              {140, 110, 152, At(140, 110, {0}, 0, 1) + Ring(140, 110, 36, 10, 304, 22, 5)}})},
      {"boss 8's two fans turn apart 1 a frame",
       {.kind = 8, .age = 230, .x = 150, .y = 100, .clock = 1},
       Fixed(
           {{150, 100, 231, Ring(150, 100, 10, 10, 0, 50, 11) + Ring(150, 100, 10, 10, 90, 50, 11)},
            {150, 100, 232,
             Ring(150, 100, 10, 10, 1, 50, 11) + Ring(150, 100, 10, 10, 89, 50, 11)}})},

      // --- Kind 13 (stage 4).
      {"boss 13 comes down 5 a frame with its four needles and a ring on clock 50",
       {.kind = 13, .clock = 49},
       Fixed({{150, -25, 2},
              {150, -20, 3,
               At(150, -20, {70, 110}, 20, 5) + At(150, -20, {50, 130}, 30, 6) +
                   Ring(150, -20, 18, 20, 0, 2, 5)},
              {150, -15, 4, Ring(150, -15, 18, 20, 0, 4, 5)}})},
      {"boss 13 stops at 151 for its ten-way spread, right half first",
       {.kind = 13, .age = 149, .x = 150, .y = 115, .clock = 1},
       Fixed({{147, 115, 150},
              {147, 115, 151,
               At(147, 115, {-69, -33, 3, 39, 75}, 40, 7) +
                   At(147, 115, {-111, -147, -183, -219, -255}, 40, 7)}})},
      {"boss 13 ends its folding spread at 250 and fires four on clock 6 from 251",
       {.kind = 13, .age = 249, .x = 150, .y = 115, .clock = 5},
       Fixed({{150, 115, 250,
               At(150, 115, {69, -249, 90, -270, 90, -270, 90, -270, 90, -270}, 40, 7)},
              {147, 115, 251, At(147, 115, {70, 110}, 10, 10) + At(147, 115, {50, 130}, 30, 2)},
              {144, 115, 252}})},
      {"boss 13's slowing spread reaches speed 11, then the slow spread folds",
       {.kind = 13, .age = 399, .x = 150, .y = 115, .clock = 1},
       Fixed({{150, 115, 400,
               At(150, 115, {-69, -33, 3, 39, 75}, 11, 9) +
                   At(150, 115, {-111, -147, -183, -219, -255}, 11, 9)},
              {150, 115, 401, FoldedPairs(150, 115, 0, 10, 9)},
              {150, 115, 402, FoldedPairs(150, 115, 2, 10, 9)}})},

      // --- Kind 14 (stage 5).
      {"boss 14 comes down 2 a frame with its pellets on even clocks and a drop on fifths",
       {.kind = 14, .clock = 9},
       Fixed({{150, -28, 2},
              {150, -26, 3,
               At(170, -26, {0}, 0, 3) + At(130, -26, {0}, 0, 3) + At(150, -26, {0, 0}, 0, 2) +
                   At(150, -26, {0}, 0, 1)},  // clock 10
              {150, -24, 4}})},
      {"boss 14 is put back at 110 and turns its star back 1 a frame",
       {.kind = 14, .age = 108, .x = 150, .y = 100, .clock = 1},
       Fixed({{145, 95, 109},
              {155, 30, 110},
              {155, 30, 111, At(155, 30, {0, 60, 120, 180, 240, 300}, 7, 12)},
              {155, 30, 112, At(155, 30, {-1, 59, 119, 179, 239, 299}, 7, 12)}})},
      {"boss 14's star jumps forward at 151, counted from age 111",
       {.kind = 14, .age = 149, .x = 155, .y = 30},
       Fixed({{155, 30, 150, At(155, 30, {-39, 21, 81, 141, 201, 261}, 7, 12)},
              {155, 30, 151, At(155, 30, {160, 220, 280, 340, 400, 460}, 7, 12)}})},
      {"boss 14 is put back at 280 and fires its narrow beam",
       {.kind = 14, .age = 279, .x = 100, .y = 200},
       Fixed({{155, 30, 280},
              {155, 30, 281, At(155, 30, {81, 83, 85, 87, 89, 91, 93, 95, 97, 99}, 40, 7)}})},
      {"boss 14's ring speeds up 2 a frame from 7",
       {.kind = 14, .age = 320, .x = 155, .y = 30},
       Fixed({{155, 30, 321, Ring(155, 30, 36, 10, 0, 7, 11)},
              {155, 30, 322, Ring(155, 30, 36, 10, 0, 9, 11)}})},
      {"boss 14's left-edge wall, then the top-edge wall and the left one again",
       {.kind = 14, .age = 389, .x = 155, .y = 30},
       Fixed({{155, 30, 390, Line(10, 0, 0, 0, 40, 0, 50, 7)},
              {155, 30, 391, Line(10, 0, 0, 30, 0, 90, 50, 7) + Line(10, 0, 0, 0, 40, 0, 50, 7)}})},
      {"boss 14's ring of 18 orbs turns 1 a frame",
       {.kind = 14, .age = 420, .x = 155, .y = 30},
       Fixed({{155, 30, 421, Ring(155, 30, 18, 20, 0, 15, 9)},
              {155, 30, 422, Ring(155, 30, 18, 20, 1, 15, 9)}})},
      {"boss 14's diagonal walls from both sides, then the restart at 501",
       {.kind = 14, .age = 499, .x = 155, .y = 30, .clock = 1},
       Fixed({{155, 30, 500,
               Line(10, 0, 0, 0, 40, 45, 30, 13) + Line(10, 300, 0, 0, 40, 135, 30, 13)},
              // Clock 2 at age 30: its two shaken pellets and a pair, without a move.
              {155, 30, 30,
               At(175, 30, {0}, 0, 3) + At(135, 30, {0}, 0, 3) + At(155, 30, {0, 0}, 0, 2)},
              {150, 35, 31}})},

      // --- Kind 32 (stage 6).
      {"boss 32 comes down 2 a frame scattering needles on even clocks and orbs on all",
       {.kind = 32, .clock = 0},
       [](Random& r) {
         std::vector<Frame> f = {{150, -28, 2}, {150, -26, 3}};
         const int32_t needle = r.R(360);
         const int32_t orb = r.R(360);
         f[0].shots = At(150, -28, {needle}, 10, 5) + At(150, -28, {orb}, 1, 14);
         f[1].shots = At(150, -26, {r.R(360)}, 1, 14);  // clock 1: the orb only
         return f;
       }},
      {"boss 32's slow spread fires on ages 0..5 of each ten",
       {.kind = 32, .age = 114, .x = 155, .y = 30},
       Fixed({{155, 30, 115, FoldedPairs(155, 30, 8, 5, 13)}, {155, 30, 116}})},
      {"boss 32's slow spread at 150 gives way to the fast one at 151",
       {.kind = 32, .age = 149, .x = 155, .y = 30},
       Fixed({{155, 30, 150, FoldedPairs(155, 30, 78, 5, 13)},
              {155, 30, 151, FoldedPairs(155, 30, 0, 10, 11)}})},
      {"boss 32's twin beams end at 320 and it pauses from 321",
       {.kind = 32, .age = 319, .x = 155, .y = 30},
       [](Random&) {
         Shots twin;
         for (int32_t a = 81; a <= 99; a += 2)
           twin = twin + At(145, 30, {a}, 20, 10) + At(165, 30, {a}, 20, 10);
         return std::vector<Frame>{{155, 30, 320, twin}, {155, 30, 321}};
       }},
      {"boss 32 ends its pause with a half ring of seeking lances at 331",
       {.kind = 32, .age = 329, .x = 155, .y = 30},
       Fixed({{155, 30, 330}, {155, 30, 331, Ring(155, 30, 36, 5, 0, 30, 12)}})},
      {"boss 32's slow walls close in from the sides, then from the top and bottom",
       {.kind = 32, .age = 399, .x = 155, .y = 30},
       Fixed({{155, 30, 400, Line(10, 0, 0, 0, 40, 0, 1, 14) + Line(10, 300, 0, 0, 40, 180, 1, 14)},
              {155, 30, 401,
               Line(10, 0, 0, 30, 0, 90, 1, 14) + Line(10, 0, 400, 30, 0, 270, 1, 14)}})},
      {"boss 32's shaken fan on even clocks, one x offset drawn per bullet",
       {.kind = 32, .age = 520, .x = 155, .y = 30, .clock = 1},
       [](Random& r) {
         std::vector<Frame> f = {{155, 30, 521}, {155, 30, 522}, {155, 30, 523}};
         for (int32_t a = 20; a <= 160; a += 10)
           f[1].shots.push_back({a, 60, 15, 146 + r.R(19), 30});
         return f;
       }},
      {"boss 32's crossfire from the field's edge, then the restart at 721 into its roaming",
       {.kind = 32, .age = 719, .x = 155, .y = 30, .clock = 0},
       [](Random& r) {
         std::vector<Frame> f = {
             {155, 30, 720,
              At(0, 150, {-45}, 60, 7) + At(300, 150, {-135}, 60, 7) + At(0, 150, {45}, 60, 7) +
                  At(300, 150, {135}, 60, 7) + At(0, 0, {60}, 60, 7) + At(300, 0, {120}, 60, 7) +
                  At(0, 400, {-60}, 60, 7) + At(300, 400, {-120}, 60, 7)},
             {155, 30, 30},  // clock 1: age 30 roams, but makes no move
             {150, 35, 31}};
         f[1].shots = At(155, 30, {r.R(360)}, 1, 14);
         const int32_t needle = r.R(360);
         const int32_t orb = r.R(360);
         f[2].shots = At(150, 35, {needle}, 10, 5) + At(150, 35, {orb}, 1, 14);
         return f;
       }},
  };
  return cases;
}

TEST(BossTraces, EachBossMovesFiresAndDrawsAsWorkedOutByHand) {
  for (const TraceCase& c : Traces()) CheckTrace(c);
}

// ---------------------------------------------------------------------------------------
// Loops and put-backs

TEST(BossLoops, Boss3RestartsAt31AndNeverComesDownAgain) {
  auto w = Place({.kind = 3}, kSeed);
  const te& e = w->enemies[1];
  // Entry: ages 2..30 are 29 frames of y + 5, from -30 down to 115.
  RunFrames(*w, 29);
  ASSERT_EQ(e.age, 30);
  ASSERT_EQ(e.y, 115);
  // The first lap's sweeps cancel out (30 left, 60 right, 30 left, twice), so the restart
  // frame finds the boss back at x 150; it makes no move there and the next frame is 32.
  std::vector<int32_t> restart_x;
  int32_t before = e.age;
  for (int frame = 0; frame < 2 * 321 + 10; ++frame) {
    RunFrames(*w, 1);
    ASSERT_EQ(e.y, 115) << "age " << e.age;
    ASSERT_GE(e.age, 31);
    if (before == 350) {
      EXPECT_EQ(e.age, 31);
      restart_x.push_back(e.x);
    } else {
      EXPECT_EQ(e.age, before + 1);
    }
    before = e.age;
  }
  // After a restart the first sweep runs from 32 to 60, one step short: each later lap
  // ends 3 pixels further right.
  EXPECT_EQ(restart_x, (std::vector<int32_t>{150, 153}));
}

TEST(BossLoops, Boss5EndsEachLapTenRightAndTenLower) {
  auto w = Place({.kind = 5, .age = 30, .x = 150, .y = 100}, kSeed);
  const te& e = w->enemies[1];
  // One lap is ages 31..270 and the restart at 271: 241 frames.
  for (const auto& [x, y] : {std::pair{160, 110}, std::pair{170, 120}}) {
    RunFrames(*w, 240);
    ASSERT_EQ(e.age, 270);
    RunFrames(*w, 1);
    EXPECT_EQ(e.age, 30);
    EXPECT_EQ(e.x, x);
    EXPECT_EQ(e.y, y);
  }
}

TEST(BossLoops, Bosses14And32ArePutBackAt110And280) {
  struct Case {
    int32_t kind, age;
    Shots next;  // what the next frame fires, from the put-back point
  };
  const Case cases[] = {
      {14, 110, At(155, 30, {0, 60, 120, 180, 240, 300}, 7, 12)},
      {14, 280, At(155, 30, {81, 83, 85, 87, 89, 91, 93, 95, 97, 99}, 40, 7)},
      {32, 110, FoldedPairs(155, 30, 0, 5, 13)},
      {32, 280, At(155, 30, {81, 83, 85, 87, 89, 91, 93, 95, 97, 99}, 10, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " at age " + std::to_string(c.age));
    // From far off its path: the put-back does not depend on where the diamond went.
    auto w = Place({.kind = c.kind, .age = c.age - 2, .x = 37, .y = 311, .clock = 1}, kSeed);
    const std::vector<Frame> got = RunFrames(*w, 3);
    EXPECT_EQ(got[0].x, 32);  // the last leg of the diamond still moves it: x - 5, y - 5
    EXPECT_EQ(got[0].y, 306);
    EXPECT_EQ(got[1].x, 155);
    EXPECT_EQ(got[1].y, 30);
    EXPECT_EQ(got[1].age, c.age);
    EXPECT_EQ(got[2].x, 155);
    EXPECT_EQ(got[2].y, 30);
    EXPECT_EQ(got[2].shots, c.next);
  }
}

// ---------------------------------------------------------------------------------------
// Angles and speeds at the edges of their rows

TEST(BossSpreads, Boss13FoldsDownToStraightBelowAndStopsThere) {
  struct Case {
    int32_t age;
    std::initializer_list<int32_t> angles;  // pairs: right half, then its mirror
    int32_t speed, kind;
  };
  const Case cases[] = {
      {181, {-69, -111, -33, -147, 3, -183, 39, -219, 75, -255}, 40, 7},
      {188, {-55, -125, -19, -161, 17, -197, 53, -233, 89, -269}, 40, 7},
      {189, {-53, -127, -17, -163, 19, -199, 55, -235, 90, -270}, 40, 7},  // 91 and -271
      {250, {69, -249, 90, -270, 90, -270, 90, -270, 90, -270}, 40, 7},
      // The slow spread of 401..470 folds the same way with no limit.
      {470, {69, -249, 105, -285, 141, -321, 177, -357, 213, -393}, 10, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("age " + std::to_string(c.age));
    auto w = Place({.kind = 13, .age = c.age - 1, .x = 150, .y = 115, .clock = 1}, kSeed);
    EXPECT_EQ(RunFrames(*w, 1)[0].shots, At(150, 115, c.angles, c.speed, c.kind));
  }
}

TEST(BossSpreads, Boss32RingSlowsFrom40AndStaysAt10) {
  struct Case {
    int32_t age, speed;
  };
  const Case cases[] = {{441, 40}, {470, 11}, {471, 10}, {480, 10}, {500, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("age " + std::to_string(c.age));
    auto w = Place({.kind = 32, .age = c.age - 1, .x = 155, .y = 30}, kSeed);
    EXPECT_EQ(RunFrames(*w, 1)[0].shots, Ring(155, 30, 18, 20, 20, c.speed, 9));
  }
}

TEST(BossAim, Boss4FiresUpwardsWithoutLimitWhenTheCatIsAbove) {
  // Age 61 moves the boss to (145, 200); on clock 0 it fires its fan of seven.
  struct Case {
    const char* what;
    int32_t cat_x, cat_y, first;
  };
  const Case cases[] = {
      {"cat above, far left: 90 + 145", 0, 100, 235},
      {"cat above, far right: 90 - 155", 300, 100, -65},
      {"cat level with the boss counts as above", 0, 200, 235},
      {"cat below, far right: limited to 30", 300, 350, 30},
      {"cat below, far left: limited to 180", 0, 350, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Place(
        {.kind = 4, .age = 60, .x = 150, .y = 200, .cat_x = c.cat_x, .cat_y = c.cat_y, .clock = 0},
        kSeed);
    const int32_t a = c.first;
    EXPECT_EQ(RunFrames(*w, 1)[0].shots,
              At(145, 200, {a, a - 5, a - 10, a - 15, a - 20, a - 25, a - 30}, 5, 5));
    EXPECT_EQ(w->enemies[1].e, a) << "the boss keeps its aim";
  }
}

// ---------------------------------------------------------------------------------------
// The bullet pool

// Marks every bullet slot busy with a bullet of a kind no script fires.
void FillPool(World& w) {
  for (int i = 0; i < kBulletSlots; ++i) {
    w.bullets[i] = te{};
    w.bullets[i].age = 1;
    w.bullets[i].kind = 99;
  }
  w.live_bullets = kBulletSlots;
}

TEST(BossPool, AFullPoolThinsTheRingAndTheRestIsNeverMadeLater) {
  auto w = Place({.kind = 3, .age = 150, .x = 100, .y = 115, .clock = 1}, kSeed);
  FillPool(*w);
  for (int i = 100; i < 110; ++i) FreeBullet(*w, w->bullets[i]);  // room for ten
  RunFrames(*w, 1);
  // The first ten bullets of the ring from 302 fill the ten free slots; the rest are lost.
  for (int i = 0; i < kBulletSlots; ++i) {
    const te& b = w->bullets[i];
    if (i >= 100 && i < 110) {
      EXPECT_EQ(Made(b), (Shot{302 + 10 * (i - 100), 60, 5, 100, 115})) << "slot " << i;
    } else {
      EXPECT_EQ(b.kind, 99) << "slot " << i;
    }
  }
  // With room for a whole ring again, the next frame makes its own ring from 304 and none of
  // the 26 bullets left out before.
  for (int i = 200; i < 236; ++i) FreeBullet(*w, w->bullets[i]);
  const std::vector<Frame> next = RunFrames(*w, 1);
  EXPECT_EQ(next[0].age, 152);
  Shots made;
  for (int i = 200; i < 236; ++i) made.push_back(Made(w->bullets[i]));
  EXPECT_EQ(made, Ring(100, 115, 36, 10, 304, 60, 5));
}

TEST(BossPool, AFullPoolNeverHoldsABossBack) {
  // Each boss from its entry through two of its loops, once with an empty pool (emptied
  // after every frame) and once with a full one: the same ages and positions every frame.
  for (int32_t kind : {3, 4, 5, 8, 13, 14, 32}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    auto empty = Place({.kind = kind, .cat_x = 60, .cat_y = 100}, kSeed);
    auto full = Place({.kind = kind, .cat_x = 60, .cat_y = 100}, kSeed);
    FillPool(*full);
    size_t made = 0;
    for (int frame = 0; frame < 1500; ++frame) {
      const Frame a = RunFrames(*empty, 1)[0];
      const Frame b = RunFrames(*full, 1)[0];
      made += a.shots.size();
      ASSERT_EQ(a.age, b.age) << "frame " << frame;
      ASSERT_EQ(a.x, b.x) << "frame " << frame;
      ASSERT_EQ(a.y, b.y) << "frame " << frame;
      for (te& bullet : empty->bullets) FreeBullet(*empty, bullet);
    }
    EXPECT_GT(made, 1000u) << "the empty pool took the boss's patterns";
    for (int i = 0; i < kBulletSlots; ++i) ASSERT_EQ(full->bullets[i].kind, 99) << "slot " << i;
  }
}

}  // namespace
}  // namespace v6
