// The ordinary enemies' scripts: what each kind gets when it enters, short traces of its
// moves and volleys worked out by hand, its path from entry through every row to its
// restart, and the two aiming rules as the kinds that use them fire.
#include <gtest/gtest.h>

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
#include "tests/script_trace.h"

namespace v6 {
namespace {

using v6test::At;
using v6test::Chance;
using v6test::Expect;
using v6test::FiresAndRests;
using v6test::FirstFrameFires;
using v6test::Fixed;
using v6test::Frame;
using v6test::Made;
using v6test::MixesKind;
using v6test::Ring;
using v6test::RunFrames;
using v6test::Shake;
using v6test::Shot;
using v6test::Start;
using v6test::TraceCase;

// This seed goes into the CheckTrace and Place wrappers and into the longer runs below. An
// expectation that takes a Random replays the script's draws, so it must make the same draws in
// the same order, including draws whose result is then discarded. One draw too many or too few
// shifts each value after it.
constexpr uint32_t kSeed = 0x5EED1234u;

// Nine bullets side by side, the first at x0 and each next one dx further.
std::vector<Shot> Line(int32_t x0, int32_t dx, int32_t y, int32_t angle, int32_t speed,
                       int32_t kind) {
  // Callers pass x0 as the enemy's x minus four steps, which centres the row on the enemy:
  // Line(88, -2, ...) for an enemy at x 80 gives 88, 86 and so on down to 72. A negative dx lists
  // the bullets from right to left.
  std::vector<Shot> s;
  for (int32_t i = 0; i < 9; ++i) s.push_back({angle, speed, kind, x0 + dx * i, y});
  return s;
}
// The two fans of nine seeking beams, right then left for each step: -40/140 .. 40/220.
std::vector<Shot> TwinFans(int32_t x, int32_t y) {
  // Shot fields run angle, speed, kind, x, y. The loop has nine steps, so the result holds 18
  // beams of kind 16, the count that the stage test for kind 15 relies on.
  std::vector<Shot> s;
  for (int32_t a = -40; a <= 40; a += 10) {
    // The second beam is the first turned by 180 degrees, not mirrored: -40 pairs with 140, and 40
    // with 220. Angles stay as computed and are not reduced to a 0 to 359 range.
    s.push_back({a, 30, 16, x, y});
    s.push_back({a + 180, 30, 16, x, y});
  }
  return s;
}
// Kind 33's five clusters of nine needles: the centre one slow, the four around it faster.
std::vector<Shot> Clusters(int32_t x, int32_t y, int32_t turn) {
  // Nine needles 40 degrees apart close a full circle, and `turn` rotates all five clusters
  // together. The speeds are 40 for the centre and 50 for the others, so one call describes 45
  // bullets.
  std::vector<Shot> s = Ring(x, y, 9, 40, turn, 40, 5);
  // The outer clusters sit 10 pixels above, below, left and right of the enemy, in that order.
  const int32_t around[4][2] = {{x, y - 10}, {x, y + 10}, {x - 10, y}, {x + 10, y}};
  for (const auto& p : around) {
    for (const Shot& b : Ring(p[0], p[1], 9, 40, turn, 50, 5)) s.push_back(b);
  }
  return s;
}
// The kind-12 gatling's four pellets.
std::vector<Shot> Gatling(int32_t x, int32_t y) {
  // Angle and speed are both 0 here; the four pellets differ only in their x, 10 and 20 pixels to
  // either side.
  return {{0, 0, 3, x - 10, y}, {0, 0, 3, x + 10, y}, {0, 0, 3, x - 20, y}, {0, 0, 3, x + 20, y}};
}

// An enemy enters at x 100 unless its case says where.
constexpr int32_t kEntryX = 100;

// This shadows the shared helper of the same name to fix the default entry x for this file. A
// start that names its own spawn_x does not depend on it.
std::unique_ptr<World> Place(const Start& s, uint32_t seed) {
  return v6test::Place(s, seed, kEntryX);
}
// The qualified call is needed: the wrapper has the same name as the helper, and it supplies the
// seed and the default entry x so that a case holds only what is particular to it.
void CheckTrace(const TraceCase& c) { v6test::CheckTrace(c, kSeed, kEntryX); }

// ---------------------------------------------------------------------------------------
// Entry values

TEST(EnemyEntry, EachKindEntersWithItsStartingValues) {
  // vx_left/vx_right: the vx of an entry at x 149 and at x 150; `keeps` marks the kinds
  // that leave vx as the slot held it.
  struct Row {
    // hp, size and sturdy are expected whichever side the enemy enters on; only vx depends on the
    // side.
    int32_t kind, hp, size, sturdy;
    bool keeps;
    int32_t vx_left, vx_right;
  };
  // Kinds 2 and 11 are left out because their sideways speed follows other rules, which the next
  // test covers. For rows with `keeps` set, the two vx columns are not read.
  const Row rows[] = {
      {0, 2, 10, 0, true, 0, 0},     {1, 2, 10, 0, false, 4, -4},   {6, 3, 10, 0, true, 0, 0},
      {7, 10, 10, 0, false, 4, -4},  {12, 20, 20, 0, false, 2, -2}, {15, 2, 10, 0, false, 4, -4},
      {16, 6, 10, 0, false, 4, -4},  {17, 4, 10, 0, false, 4, -4},  {18, 5, 10, 0, false, 4, -4},
      {19, 10, 15, 1, false, 2, -2}, {20, 2, 10, 0, false, 2, -2},  {21, 10, 15, 0, false, 2, -2},
      {22, 6, 10, 0, false, 2, -2},  {25, 16, 15, 1, false, 1, -1}, {26, 6, 15, 0, false, 1, -1},
      {27, 9, 15, 1, false, 1, -1},  {28, 11, 10, 1, false, 1, -1}, {29, 10, 10, 0, false, 2, -2},
      {30, 1, 10, 0, false, 1, -1},  {31, 20, 15, 1, false, 2, -2}, {33, 21, 15, 1, false, 1, -1},
      {34, 21, 15, 1, false, 2, -2},
  };
  // Entering at 149 and at 150 straddles the middle of the 300-pixel field, so the pair pins down
  // that 150 itself already counts as the right side.
  for (const Row& r : rows) {
    for (int32_t x : {149, 150}) {
      World w;
      // The slot is made dirty before the spawn. 77 is a speed that no row gives, so finding it
      // afterwards proves that the kind left vx alone, and finding anything else proves a write.
      w.enemies[1].vx = 77;
      // Setting the opposite of the expected value means the check below passes only if the spawn
      // really writes `sturdy`, for the rows that expect 0 as much as for those that expect 1.
      w.enemies[1].sturdy = 1 - r.sturdy;
      // A slot may have held a boss before; the spawn has to clear that mark.
      w.enemies[1].boss = 1;
      SpawnEnemy(w, x, r.kind);
      const te& e = w.enemies[1];
      SCOPED_TRACE("kind " + std::to_string(r.kind) + " at x " + std::to_string(x));
      // In a fresh world the first spawn lands in slot 1, not slot 0, because the position is
      // advanced before it is used. That is why the tests in this file read enemies[1].
      EXPECT_EQ(w.enemy_pos, 1);
      EXPECT_EQ(e.kind, r.kind);
      // The age starts at 1, so the first script frame is age 2, and a path's age is its frame
      // count plus one until the first restart.
      EXPECT_EQ(e.age, 1);
      EXPECT_EQ(e.x, x);
      EXPECT_EQ(e.y, -30);
      EXPECT_EQ(e.hp, r.hp);
      EXPECT_EQ(e.size, r.size);
      EXPECT_EQ(e.sturdy, r.sturdy);
      EXPECT_EQ(e.boss, 0);
      // For a kind that keeps vx the sentinel must survive. For the others the sign points
      // inwards: an enemy that enters on the left gets a positive speed and moves right.
      EXPECT_EQ(e.vx, r.keeps ? 77 : (x < 150 ? r.vx_left : r.vx_right));
    }
  }
}

// The creeper compares its entry x with the cat's x, while kind 11 compares it with the fixed
// middle at 150 and has a third outcome, standing still, when it enters exactly there.
TEST(EnemyEntry, CreeperAndStreamTwinPickTheirSideByTheirOwnRule) {
  struct Case {
    int32_t kind, x, cat_x, vx;
  };
  // With the cat at 120, only an entry at 119 is left of it; a tie at 120 goes left. The entry at
  // 200 with the cat at 250 heads right although it is in the right half, which rules out a test
  // against the middle. For kind 11 the cat stays at 0, so its position cannot explain the three
  // results.
  const Case cases[] = {
      {2, 119, 120, 2}, {2, 120, 120, -2}, {2, 121, 120, -2},  // the creeper heads for the cat
      {2, 200, 250, 2}, {11, 149, 0, 2},   {11, 150, 0, 0},   {11, 151, 0, -2},
  };
  for (const Case& c : cases) {
    World w;
    // The cat must be placed before the spawn, since the creeper's direction is settled at entry.
    w.my.x = c.cat_x;
    SpawnEnemy(w, c.x, c.kind);
    const te& e = w.enemies[1];
    EXPECT_EQ(e.vx, c.vx) << "kind " << c.kind << " at x " << c.x << ", cat at " << c.cat_x;
    // The remaining entry values do not depend on the side; they are checked here because neither
    // kind has a row in the table above.
    EXPECT_EQ(e.hp, c.kind == 2 ? 2 : 18);
    EXPECT_EQ(e.size, c.kind == 2 ? 10 : 15);
    EXPECT_EQ(e.sturdy, c.kind == 2 ? 0 : 1);
  }
}

// ---------------------------------------------------------------------------------------
// Short traces

// Kind 22 from (x, y) at `age`, entered on the left (vx +2): falls 1..2 and drifts 0..1
// right each frame; a bomb in each frame whose age is in `bombs`.
Expect Strafer(int32_t x, int32_t y, int32_t age, int32_t frames, std::vector<int32_t> bombs) {
  // The lambda captures by value because it runs after this function has returned, when the
  // parameters, including the list of bomb ages, would be gone.
  return [=](Random& r) {
    std::vector<Frame> f;
    int32_t px = x, py = y;
    // A case's start gives the state before the first step, so the first recorded frame has the
    // age after it. From age 58 with 3 frames, the ages are 59, 60 and 61.
    for (int32_t a = age + 1; a <= age + frames; ++a) {
      // The fall is drawn before the drift. Swapping the two lines would hand each draw to the
      // other axis and break the trace.
      py += 1 + r.R(2);
      px += r.R(2);
      Frame fr{px, py, a};
      for (int32_t b : bombs) {
        // A bomb starts where the enemy stands after this frame's move. Bombing takes no draw, so
        // the list of ages has no influence on the path.
        if (b == a) fr.shots = {{0, 0, 8, px, py}};
      }
      f.push_back(fr);
    }
    return f;
  };
}

// Each case holds a name, the state before the first step, a function that gives the expected
// frames and, for some, a condition on those frames. Such a condition keeps a case with rare shots
// from passing on a run that shows none of what its name promises.
const std::vector<TraceCase>& Traces() {
  // A function-local static is built on the first call and then kept, so returning a reference to
  // it is sound.
  static const std::
      vector<TraceCase>
          cases =
              {
                  // --- kind 0: falls 5..9, shuffles -3..+3, age stays 1, 1 in 30 a pellet
                  {"kind 0 falls and shuffles, dropping a pellet now and then",
                   {.kind = 0, .spawn_x = 150},
                   [](Random& r) {
                     // Per frame the draws are the fall, the sideways step and the 1-in-30 chance,
                     // and a pellet adds the draws of its shake. Because the age never leaves 1,
                     // all five frames carry age 1.
                     std::vector<Frame> f;
                     int32_t x = 150, y = -30;
                     for (int i = 0; i < 5; ++i) {
                       // R(n) gives 0 to n - 1, so this is a fall of 5 to 9 and the next line a
                       // step of +3 down to -3. The larger the second draw, the further left the
                       // enemy goes.
                       y += 5 + r.R(5);
                       x += 3 - r.R(7);
                       Frame fr{x, y, 1};
                       if (Chance(r, 30)) {
                         fr.shots = {{0, 0, 0, x, y}};
                         // The shake is drawn only when a pellet drops, and after the chance. The
                         // expected pellet itself stays at the enemy's own position.
                         Shake(r);
                       }
                       f.push_back(fr);
                     }
                     return f;
                   },
                   FiresAndRests},

                  // --- kind 1: entered on the right (vx -4): the dive ends at 40, the climb starts
                  // at 41
                  {"kind 1 turns from its dive into the climb at age 41",
                   {.kind = 1, .spawn_x = 200, .age = 39, .y = 100},
                   [](Random& r) {
                     // The path needs no draws, so it is written out. At age 40 only y grows, by
                     // 5; from 41 on x changes by vx, here -4, and y shrinks by 2.
                     std::vector<Frame> f = {{200, 105, 40}, {196, 103, 41}, {192, 101, 42}};
                     for (Frame& fr : f) {
                       // The 1-in-40 chance is drawn in the dive and in the climb alike, so the
                       // turn at 41 does not interrupt the sequence of draws.
                       if (Chance(r, 40)) {
                         fr.shots = {{0, 0, 0, fr.x, fr.y}};
                         Shake(r);
                       }
                     }
                     return f;
                   },
                   FiresAndRests},

                  // --- kind 2: creeps down-right (cat at 180); draws for a shot only from age 31
                  {"kind 2 starts its 1-in-5 band-aimed shots at age 31",
                   {.kind = 2, .spawn_x = 100, .age = 29, .y = 50, .cat_x = 180},
                   [](Random& r) {
                     // The creeper moves 2 right and 1 down without a draw. Only its shots are
                     // random, and their angle changes along the way because the enemy closes in
                     // on the cat.
                     std::vector<Frame> f = {
                         {102, 51, 30}, {104, 52, 31}, {106, 53, 32}, {108, 54, 33}, {110, 55, 34}};
                     // The cat at 180 is more than 70 right of x 104..108 (60), but only 70 right
                     // of 110.
                     const int32_t band[] = {0, 60, 60, 60, 80};
                     // Starting at index 1 skips age 30, where the script does not even draw.
                     // Treating that frame as a draw that failed would shift the four frames after
                     // it.
                     for (size_t i = 1; i < f.size(); ++i) {  // age 30 neither fires nor draws
                       // A failed chance ends the frame's draws. A shot adds three more, in this
                       // order: the random base angle, the x offset and the y offset.
                       if (!Chance(r, 5)) continue;
                       r.R(11);  // the band's random start, overruled by the cat's side
                       // The bullet starts up to 10 pixels to either side of the enemy and 0 to 9
                       // pixels below its centre.
                       const int32_t bx = f[i].x - 10 + r.R(21);
                       const int32_t by = f[i].y + r.R(10);
                       f[i].shots = {{band[i], 6, 10, bx, by}};
                     }
                     return f;
                   },
                   FiresAndRests},
                  {"kind 2 stops drawing for shots at age 60 (the first 31 of every 60 are quiet)",
                   {.kind = 2, .spawn_x = 100, .age = 58, .y = 50, .cat_x = 180},
                   [](Random& r) {
                     // Ages 60 and 61 are 0 and 1 within their block of 60, which is quiet, so
                     // neither frame draws. Age 59 is the last one that may fire.
                     std::vector<Frame> f = {{102, 51, 59}, {104, 52, 60}, {106, 53, 61}};
                     // Only age 59 can hold a shot. The enemy is then at (102, 51), 78 pixels left
                     // of the cat at 180, which is more than 70 and gives the angle 60.
                     if (Chance(r, 5)) {
                       r.R(11);
                       const int32_t bx = 102 - 10 + r.R(21);
                       const int32_t by = 51 + r.R(10);
                       f[0].shots = {{60, 6, 10, bx, by}};
                     }
                     return f;
                   },
                   FirstFrameFires},

                  // --- kind 6: falls 4, wobbles -1..+1; drops on ages that are multiples of 4
                  // among
                  // the first 15 of every 50
                  {"kind 6 drops at age 12 but not at 16",
                   {.kind = 6, .spawn_x = 100, .age = 11, .y = 0},
                   [](Random& r) {
                     // A drop takes no draw; the sideways wobble of +1, 0 or -1 is the one random
                     // value in each frame. Age 12 is a multiple of 4 within the opening 15 ages;
                     // 16 is a multiple of 4 but too late.
                     std::vector<Frame> f;
                     int32_t x = 100, y = 0;
                     for (int32_t age = 12; age <= 16; ++age) {
                       y += 4;
                       x += 1 - r.R(3);
                       Frame fr{x, y, age};
                       // The drop is taken from the position after the move, like the enemy's own
                       // coordinates in the frame.
                       if (age == 12) fr.shots = {{0, 0, 1, x, y}};
                       f.push_back(fr);
                     }
                     return f;
                   }},
                  {"kind 6 stays quiet at 48 and drops again at 52",
                   {.kind = 6, .spawn_x = 100, .age = 47, .y = 0},
                   [](Random& r) {
                     // Age 48 is a multiple of 4 but lies late in its block of 50. Age 52 is a
                     // multiple of 4 and only 2 into the next block. Age 50 starts that block but
                     // is not a multiple of 4, so it stays quiet.
                     std::vector<Frame> f;
                     int32_t x = 100, y = 0;
                     for (int32_t age = 48; age <= 52; ++age) {
                       y += 4;
                       x += 1 - r.R(3);
                       Frame fr{x, y, age};
                       if (age == 52) fr.shots = {{0, 0, 1, x, y}};
                       f.push_back(fr);
                     }
                     return f;
                   }},

                  // --- kind 7: entered on the right (vx -4), from falling to sliding left at 21
                  {"kind 7 stops falling and slides left at age 21",
                   {.kind = 7, .spawn_x = 250, .age = 19, .y = 50},
                   Fixed({{250, 54, 20}, {246, 54, 21}, {242, 54, 22}})},

                  // --- kind 11: entered on the left (vx +2)
                  {"kind 11 high up opens its downward streams, then starts closing them",
                   {.kind = 11, .spawn_x = 100, .age = 8, .y = 100},
                   Fixed({{100, 102, 9, At(100, 102, {72, 108}, 30, 5)},
                          {100, 104, 10, At(100, 104, {70, 110}, 30, 5)},
                          {100, 106, 11, At(100, 106, {72, 108}, 30, 5)}})},
                  {"kind 11 low down fires sideways while it turns back at age 71",
                   {.kind = 11, .spawn_x = 100, .age = 69, .x = 100, .y = 200},
                   Fixed({{102, 199, 70, At(102, 199, {160, 20}, 30, 5)},
                          {100, 203, 71, At(100, 203, {162, 18}, 30, 5)}})},

                  // --- kind 12: entered on the left (vx +2); fires on every clock divisible by 3
                  {"kind 12 fires at clock 999 and again at 0, then at 3",
                   {.kind = 12, .spawn_x = 100, .age = 19, .y = 20, .clock = 997},
                   Fixed({{100, 23, 20},
                          {100, 23, 21},
                          {100, 23, 22, Gatling(100, 23)},  // clock 999
                          {100, 23, 23, Gatling(100, 23)},  // clock 0
                          {100, 23, 24},
                          {100, 23, 25},
                          {100, 23, 26, Gatling(100, 23)}})},  // clock 3
                  {"kind 12 ends its last sweep at 190 and drops away fast from 191",
                   {.kind = 12, .spawn_x = 100, .age = 189, .x = 100, .y = 200, .clock = 12},
                   Fixed({{98, 201, 190, Gatling(98, 201)}, {98, 209, 191}, {98, 217, 192}})},

                  // --- kind 15: entered on the right (vx -4); the cat at 150 is 31..60 px to its
                  // left
                  {"kind 15 in stage 2 adds its twin fans from age 40",
                   {.kind = 15, .spawn_x = 200, .age = 39, .y = 100, .stage = 2},
                   [](Random& r) {
                     // Between these ages the path changes row: age 40 still moves by vx, -4, and
                     // 2 down, while age 41 moves by half of vx and 1 down.
                     std::vector<Frame> f = {{196, 102, 40}, {194, 103, 41}};
                     for (Frame& fr : f) {
                       if (Chance(r, 10)) {
                         // The random base is drawn before the cat's side is considered and is
                         // then overruled, as the cat lies 46 and 44 pixels to the left, which
                         // gives 100. The draw must still be made here to keep the generator in
                         // step.
                         r.R(11);
                         fr.shots.push_back({100, 10, 5, fr.x, fr.y});
                       }
                       // The fans follow the aimed bullet in the frame's list. They appear whether
                       // or not the 1-in-10 chance came up, and they use no draws.
                       for (const Shot& s : TwinFans(fr.x, fr.y)) fr.shots.push_back(s);
                     }
                     return f;
                   },
                   MixesKind(5)},
                  {"kind 15 outside stage 2 makes only its aimed bullet",
                   {.kind = 15, .spawn_x = 200, .age = 39, .y = 100, .stage = 0},
                   [](Random& r) {
                     // The path and the draws are the same as in the stage 2 case before it; the
                     // stage adds the fans and changes nothing else.
                     std::vector<Frame> f = {{196, 102, 40}, {194, 103, 41}};
                     for (Frame& fr : f) {
                       if (Chance(r, 10)) {
                         r.R(11);
                         fr.shots.push_back({100, 10, 5, fr.x, fr.y});
                       }
                     }
                     return f;
                   },
                   FiresAndRests},
                  {"kind 15 in stage 2 fires its last fans at age 70 and swings back faster at 71",
                   {.kind = 15, .spawn_x = 200, .age = 69, .x = 100, .y = 150, .stage = 2},
                   [](Random& r) {
                     // The last step before the turn is 2 right and 2 down. At 71 the step is 4
                     // right and 4 down, although vx is -4: the enemy now swings against its entry
                     // direction.
                     std::vector<Frame> f = {{102, 152, 70}, {106, 156, 71}};
                     for (Frame& fr : f) {
                       if (Chance(r, 10)) {
                         r.R(11);  // the cat at 150 is 44..48 px right: 80
                         fr.shots.push_back({80, 10, 5, fr.x, fr.y});
                       }
                     }
                     // Appending the fans after the loop is equivalent to adding them inside it,
                     // since they take no draws and still come after the aimed bullet. Only frame
                     // 0, age 70, gets them; age 71 is past the fan ages.
                     for (const Shot& s : TwinFans(102, 152)) f[0].shots.push_back(s);
                     return f;
                   }},

                  // --- kind 16: entered on the left (vx +4), rings on even clocks
                  {"kind 16 settles at 30 and rings on the even clock at 31 only",
                   {.kind = 16, .spawn_x = 100, .age = 29, .x = 120, .y = 50, .clock = 9},
                   Fixed({{122, 51, 30},
                          {122, 51, 31, Ring(122, 51, 10, 36, 0, 20, 5)},
                          {122, 51, 32}})},
                  {"kind 16 rings at 109, restarts at 111 and dives again",
                   {.kind = 16, .spawn_x = 100, .age = 108, .x = 120, .y = 80, .clock = 20},
                   Fixed({{120, 80, 109, Ring(120, 80, 10, 36, 0, 20, 5)},
                          {120, 80, 110},
                          {120, 80, 1},  // even clock 22, yet the restart frame makes no ring
                          {124, 83, 2}})},

                  // --- kind 17: entered on the left (vx +4); the cat at (150, 350) is below it
                  {"kind 17 fires its aimed fan at age 39, then keeps moving",
                   {.kind = 17, .spawn_x = 100, .age = 38, .x = 120, .y = 100},
                   [](Random& r) {
                     // This is the single draw in three frames, because the path itself is fixed
                     // and nothing is fired at 40 or 41.
                     r.R(11);  // the aim's random base, overruled: the cat is 26 px right, 90 - 26
                     // The fan opens at the aim and steps down by 5 degrees: 150 - 124 = 26 and 90
                     // - 26 = 64, then 59 and so on to 34, seven bullets in all.
                     return std::vector<Frame>{
                         {124, 103, 39, At(124, 103, {64, 59, 54, 49, 44, 39, 34}, 5, 5)},
                         {128, 106, 40},
                         {126, 108, 41}};
                   }},
                  {"kind 17 fires at 79, moves on at 80 and is back at age 1",
                   {.kind = 17, .spawn_x = 100, .age = 77, .x = 120, .y = 150},
                   [](Random& r) {
                     r.R(11);  // the cat is 34 px right of 116: 56
                     // Age 80 never shows up in a frame: the step that reaches it still moves the
                     // enemy by (2, 3) and then sets the age back to 1. The next frame is age 2
                     // with the first row's step of (4, 3), from wherever the loop ended.
                     return std::vector<Frame>{
                         {118, 152, 78},
                         {116, 154, 79, At(116, 154, {56, 51, 46, 41, 36, 31, 26}, 5, 5)},
                         {118, 157, 1},
                         {122, 160, 2}};
                   }},

                  // --- kind 18: entered on the right (vx -4)
                  {"kind 18 ends its downward stream at 60 and drifts on at 61",
                   {.kind = 18, .spawn_x = 200, .age = 59, .y = 60, .clock = 100},
                   Fixed({{200, 60, 60, At(200, 60, {90}, 60, 6)}, {198, 61, 61}, {196, 62, 62}})},
                  {"kind 18 fires its cross at 110 and restarts at 111",
                   {.kind = 18, .spawn_x = 200, .age = 109, .x = 180, .y = 90, .clock = 0},
                   Fixed({{180, 90, 110, At(180, 90, {45, 135, 225, 315}, 60, 6)},
                          {180, 90, 1},
                          {180, 93, 2}})},

                  // --- kind 19: entered on the left (vx +2)
                  {"kind 19 dives 15 a frame, then slows and starts to drift at age 6",
                   {.kind = 19, .spawn_x = 100},
                   Fixed({{100, -15, 2}, {100, 0, 3}, {100, 15, 4}, {100, 30, 5}, {101, 39, 6}})},
                  {"kind 19 stops at 31 and fires straight down",
                   {.kind = 19, .spawn_x = 100, .age = 29, .x = 120, .y = 100},
                   Fixed({{121, 101, 30},
                          {121, 101, 31, At(121, 101, {90}, 60, 7)},
                          {121, 101, 32, At(121, 101, {90}, 60, 7)}})},
                  {"kind 19 ends its climb at 90 and fires six beams at 91",
                   {.kind = 19, .spawn_x = 100, .age = 89, .x = 150, .y = 80},
                   Fixed({{149, 78, 90}, {149, 78, 91, Ring(149, 78, 6, 60, 20, 60, 7)}})},
                  {"kind 19 fires nine beams at 190 and restarts at 191",
                   {.kind = 19, .spawn_x = 100, .age = 189, .x = 146, .y = 40},
                   Fixed({{146, 40, 190, Ring(146, 40, 9, 40, 40, 60, 7)},
                          {146, 40, 1},
                          {146, 55, 2}})},

                  // --- kind 21: entered on the left (vx +2)
                  {"kind 21 dives 13 a frame, then slows and moves 2vx at age 6",
                   {.kind = 21, .spawn_x = 100},
                   Fixed({{100, -17, 2}, {100, -4, 3}, {100, 9, 4}, {100, 22, 5}, {104, 31, 6}})},
                  {"kind 21's ring of 36 turns 2 degrees a frame",
                   {.kind = 21, .spawn_x = 100, .age = 30, .x = 100, .y = 100},
                   Fixed({{100, 100, 31, Ring(100, 100, 36, 10, 62, 60, 5)},
                          {100, 100, 32, Ring(100, 100, 36, 10, 64, 60, 5)}})},
                  {"kind 21's second volley starts at 50 times the age, used as it is",
                   {.kind = 21, .spawn_x = 100, .age = 90, .x = 80, .y = 80},
                   Fixed({{80, 80, 91, Ring(80, 80, 9, 40, 4550, 80, 6)},
                          {80, 80, 92, Ring(80, 80, 9, 40, 4600, 80, 6)}})},
                  {"kind 21 fires its third volley at 190 and restarts at 191",
                   {.kind = 21, .spawn_x = 100, .age = 189, .x = 130, .y = 20},
                   Fixed({{130, 20, 190, Ring(130, 20, 9, 40, 190, 60, 7)},
                          {130, 20, 1},
                          {130, 33, 2}})},

                  // --- kind 31: entered on the left (vx +2)
                  {"kind 31's cross of four turns 1 degree a frame",
                   {.kind = 31, .spawn_x = 100, .age = 30, .x = 100, .y = 100},
                   Fixed({{100, 100, 31, At(100, 100, {-135, -45, 45, 135}, 40, 11)},
                          {100, 100, 32, At(100, 100, {-134, -44, 46, 136}, 40, 11)}})},
                  {"kind 31's line of nine sweeps from 30 degrees by 4 a frame",
                   {.kind = 31, .spawn_x = 100, .age = 90, .x = 80, .y = 80},
                   Fixed({{80, 80, 91, Line(88, -2, 80, 30, 5, 5)},
                          {80, 80, 92, Line(88, -2, 80, 34, 5, 5)}})},
                  {"kind 31 drops a line of nine beams at 190 and restarts at 191",
                   {.kind = 31, .spawn_x = 100, .age = 189, .x = 130, .y = 20},
                   Fixed(
                       {{130, 20, 190, Line(134, -1, 20, 90, 60, 7)}, {130, 20, 1}, {130, 33, 2}})},

                  // --- kind 20: age stays 1; falls 2..3, drifts 0..1 to its side; 1 in 10 a triple
                  {"kind 20 entered on the right scatters three needles aimed at the cat",
                   {.kind = 20, .spawn_x = 200},
                   [](Random& r) {
                     // The draws per frame are the fall, the drift and the chance. A volley adds
                     // the base, one turn, and then an x and a y offset for each of its three
                     // needles.
                     std::vector<Frame> f;
                     int32_t x = 200, y = -30;
                     for (int i = 0; i < 5; ++i) {
                       y += 2 + r.R(2);
                       // vx is -2 for this entry, but it only sets the direction; the drift itself
                       // is 0 or 1 pixel.
                       x -= r.R(2);
                       Frame fr{x, y, 1};
                       if (Chance(r, 10)) {
                         r.R(11);  // the base, overruled: the cat is to the left
                         // One pixel of horizontal distance counts as one degree from straight
                         // down. The aim uses the x after this frame's drift.
                         const int32_t aim =
                             90 + (x - 150);  // about 50 px left of the enemy: about 140
                         // The turn is drawn once, before the loop, so the three needles share one
                         // angle and differ only in their starting points.
                         const int32_t a = aim + r.R(10);
                         for (int k = 0; k < 3; ++k) {
                           const int32_t bx = x - 10 + r.R(21);
                           const int32_t by = y + r.R(10);
                           fr.shots.push_back({a, 15, 6, bx, by});
                         }
                         // The aim is recorded apart from the shots' angle, without the random
                         // turn of 0 to 9.
                         fr.aim = aim;
                       }
                       f.push_back(fr);
                     }
                     return f;
                   },
                   FiresAndRests},
                  {"kind 20 adds its random turn after the aim is held at 30",
                   {.kind = 20, .spawn_x = 100, .cat_x = 250, .cat_y = 350},
                   [](Random& r) {
                     // The enemy drifts right by at most 5 pixels in the five frames, so the cat
                     // stays 145 to 150 pixels away and the unheld aim stays well below 0
                     // throughout.
                     std::vector<Frame> f;
                     int32_t x = 100, y = -30;
                     for (int i = 0; i < 5; ++i) {
                       y += 2 + r.R(2);
                       x += r.R(2);
                       Frame fr{x, y, 1};
                       if (Chance(r, 10)) {
                         r.R(11);
                         // The cat, below, is about 150 px right: 90 - 150 is held at 30, and only
                         // then the turn of 0..9 is added.
                         const int32_t a = 30 + r.R(10);
                         // The final angle lies between 30 and 39, so the limit applies to the aim
                         // and not to what the needles finally fly at.
                         for (int k = 0; k < 3; ++k) {
                           const int32_t bx = x - 10 + r.R(21);
                           const int32_t by = y + r.R(10);
                           fr.shots.push_back({a, 15, 6, bx, by});
                         }
                         // The recorded aim is the held value, not the -60 or so that the distance
                         // alone would give.
                         fr.aim = 30;
                       }
                       f.push_back(fr);
                     }
                     return f;
                   },
                   FiresAndRests},

                  // --- kind 22: bombs in ages 60..89 of every 60 past 30
                  {"kind 22 starts bombing at age 60",
                   {.kind = 22, .spawn_x = 100, .age = 58, .y = 50},
                   Strafer(100, 50, 58, 3, {60, 61})},
                  {"kind 22 stops bombing at age 90",
                   {.kind = 22, .spawn_x = 100, .age = 88, .y = 50},
                   Strafer(100, 50, 88, 2, {89})},
                  {"kind 22 does not bomb in its first ages",
                   {.kind = 22, .spawn_x = 100},
                   Strafer(100, -30, 1, 3, {})},

                  // --- kind 25: entered on the left (vx +1)
                  {"kind 25 turns past x 280 and fires its fan at age 45",
                   {.kind = 25, .spawn_x = 100, .age = 41, .x = 279, .y = 100},
                   [](Random& r) {
                     // Only the fall is random. The x path and the speed are fixed, so they are
                     // listed and the loop draws once per frame.
                     std::vector<Frame> f;
                     // At age 43 the enemy stands at 281 and its speed is already -1: the turn is
                     // made in the frame that passes 280, after the move. The way back therefore
                     // starts one frame later.
                     const int32_t xs[] = {280, 281, 280, 279}, vxs[] = {1, -1, -1, -1};
                     int32_t y = 100;
                     for (int i = 0; i < 4; ++i) {
                       y += 1 + r.R(2);
                       Frame fr{xs[i], y, 42 + i};
                       fr.vx = vxs[i];
                       // Nine bullets 15 degrees apart from 30 make a fan from 30 to 150, centred
                       // on straight down, rather than a closed ring.
                       if (42 + i == 45) fr.shots = Ring(xs[i], y, 9, 15, 30, 6, 9);
                       f.push_back(fr);
                     }
                     return f;
                   }},
                  {"kind 25 makes no fan before age 21",
                   {.kind = 25, .spawn_x = 100},
                   [](Random& r) {
                     // No frame here carries a shot, age 21 included.
                     std::vector<Frame> f;
                     int32_t y = -30;
                     for (int32_t age = 2; age <= 21; ++age) {
                       y += 1 + r.R(2);
                       // The enemy entered at 100 with age 1 and moves one pixel a frame, so x is
                       // 99 plus the age: 101 at age 2 and 120 at age 21.
                       f.push_back({100 + age - 1, y, age});
                     }
                     return f;
                   }},

                  // --- kind 26: x never changes
                  {"kind 26 falls 3 a frame while young, then 1",
                   {.kind = 26, .spawn_x = 100, .age = 8, .y = 0},
                   Fixed({{100, 3, 9}, {100, 4, 10}, {100, 5, 11}})},
                  {"kind 26 pulses its turning ring from age 56",
                   {.kind = 26, .spawn_x = 100, .age = 54, .y = 100},
                   Fixed({{100, 101, 55},
                          {100, 102, 56, Ring(100, 102, 18, 20, 112, 8, 10)},
                          {100, 103, 57, Ring(100, 103, 18, 20, 114, 8, 10)}})},

                  // --- kinds 27 and 28: every frame y + 1 after the row; bullets start from there
                  {"kind 27 stops at 41 and fires its pair of lances",
                   {.kind = 27, .spawn_x = 100, .age = 39, .x = 120, .y = 50},
                   Fixed({{122, 52, 40},
                          {122, 53, 41, At(122, 53, {45, 135}, 23, 11)},
                          {122, 54, 42, At(122, 54, {45, 135}, 23, 11)}})},
                  {"kind 27 stops at 120 and fires its ring of 18",
                   {.kind = 27, .spawn_x = 100, .age = 118, .x = 140, .y = 100},
                   Fixed({{138, 102, 119},
                          {138, 103, 120, Ring(138, 103, 18, 20, 0, 46, 11)},
                          {138, 104, 121, Ring(138, 104, 18, 20, 0, 46, 11)}})},
                  {"kind 27 climbs at 200, restarts at 201 still sinking 1",
                   {.kind = 27, .spawn_x = 100, .age = 199, .x = 140, .y = 100},
                   Fixed({{141, 96, 200}, {141, 97, 1}, {143, 99, 2}})},
                  {"kind 28 entered on the right fires its last pair at 69",
                   {.kind = 28, .spawn_x = 200, .age = 68, .x = 150, .y = 50},
                   Fixed({{150, 51, 69, At(150, 51, {45, 135}, 7, 12)},
                          {150, 52, 70},
                          {150, 53, 71}})},
                  {"kind 28 fires its last ring of 12 at 149",
                   {.kind = 28, .spawn_x = 200, .age = 148, .x = 150, .y = 100},
                   Fixed({{150, 101, 149, Ring(150, 101, 12, 30, 0, 7, 12)}, {150, 102, 150}})},
                  {"kind 28 climbs at 200, restarts at 201 and slides left again",
                   {.kind = 28, .spawn_x = 200, .age = 199, .x = 150, .y = 100},
                   Fixed({{149, 96, 200}, {149, 97, 1}, {147, 99, 2}})},

                  // --- kind 29: entered on the left (vx +2); the cat at 150 is to its right and
                  // below
                  {"kind 29 snipes from age 41",
                   {.kind = 29, .spawn_x = 100, .age = 39, .y = 100},
                   [](Random& r) {
                     // Each frame draws the fall, 2 or 3, and the drift, 0 or 1. This kind draws
                     // no random base for its aim, so firing leaves the sequence of draws as it
                     // was.
                     std::vector<Frame> f;
                     int32_t x = 100, y = 100;
                     for (int32_t age = 40; age <= 42; ++age) {
                       y += 2 + r.R(2);
                       x += r.R(2);
                       Frame fr{x, y, age};
                       // The aim uses the enemy's x after the move, but the bullet starts 10
                       // pixels to its left. At x 102 the cat is 48 to the right, the angle is 42
                       // and the bullet starts at 92.
                       if (age > 40) fr.shots = {{90 - (150 - x), 7, 13, x - 10, y}};
                       f.push_back(fr);
                     }
                     return f;
                   }},
                  {"kind 29 straight above the cat aims at exactly 85, and stops at age 60",
                   {.kind = 29, .spawn_x = 100, .age = 58, .x = 120, .y = 100, .cat_x = 121},
                   [](Random& r) {
                     // Whether the enemy ends up straight above the cat at 121 depends on one
                     // drift draw: from 120 it either stays or moves to 121.
                     std::vector<Frame> f;
                     int32_t x = 120, y = 100;
                     for (int32_t age = 59; age <= 60; ++age) {
                       y += 2 + r.R(2);
                       x += r.R(2);
                       Frame fr{x, y, age};
                       // At 121 the distance is 0 and the angle is a fixed 85. At 120 the cat is
                       // one pixel to the right and the pixel rule gives 90 - 1 = 89. The case's
                       // condition asks for the first outcome, so the 89 only keeps the
                       // expectation right for other draws.
                       if (age == 59) fr.shots = {{x == 121 ? 85 : 89, 7, 13, x - 10, y}};
                       f.push_back(fr);
                     }
                     return f;
                   },
                   [](const std::vector<Frame>& f) { return f[0].shots[0].angle == 85; }},

                  // --- kind 30: entered on the right (vx -1)
                  {"kind 30 turns below x 20 and drops its bombs at ages 50..52",
                   {.kind = 30, .spawn_x = 200, .age = 48, .x = 21, .y = 100},
                   [](Random& r) {
                     // Both the turn at the left edge and the three bombing ages fall within these
                     // five frames. The fall is drawn first, then the bombs' offsets.
                     std::vector<Frame> f;
                     // The enemy reaches 20 with its speed unchanged and turns in the frame that
                     // brings it to 19, so the limit itself does not turn it.
                     const int32_t xs[] = {20, 19, 20, 21, 22}, vxs[] = {-1, 1, 1, 1, 1};
                     int32_t y = 100;
                     for (int i = 0; i < 5; ++i) {
                       const int32_t age = 49 + i;
                       y += 1 + r.R(2);
                       Frame fr{xs[i], y, age};
                       fr.vx = vxs[i];
                       if (age >= 50 && age <= 52) {
                         // Each bomb draws its own x, 11 to 7 pixels left of the enemy, and they
                         // all share its y. Three bombing frames therefore take nine extra draws.
                         for (int k = 0; k < 3; ++k)
                           fr.shots.push_back({90, 1, 14, xs[i] - 11 + r.R(5), y});
                       }
                       f.push_back(fr);
                     }
                     return f;
                   }},
                  {"kind 30 drops nothing in its first frames",
                   {.kind = 30, .spawn_x = 100},
                   [](Random& r) {
                     // Two frames suffice: they show that ages 2 and 3 are quiet and that the fall
                     // is the only draw.
                     std::vector<Frame> f;
                     int32_t y = -30;
                     for (int32_t age = 2; age <= 3; ++age) {
                       y += 1 + r.R(2);
                       f.push_back({100 + age - 1, y, age});
                     }
                     return f;
                   }},

                  // --- kind 33: entered on the left (vx +1, so vx/2 is 0)
                  {"kind 33's half moves only fall",
                   {.kind = 33, .spawn_x = 100, .age = 5, .y = 40},
                   Fixed({{100, 49, 6}, {100, 58, 7}, {100, 67, 8}})},
                  {"kind 33's two streams sweep past each other",
                   {.kind = 33, .spawn_x = 100, .age = 30, .x = 105, .y = 100},
                   Fixed({{105, 100, 31, At(105, 100, {107, 68}, 10, 5)},
                          {105, 100, 32, At(105, 100, {109, 66}, 10, 5)}})},
                  {"kind 33 ends its streams at 60 and fires rings of nine from 61",
                   {.kind = 33, .spawn_x = 100, .age = 59, .x = 105, .y = 100},
                   Fixed({{105, 100, 60, At(105, 100, {165, 10}, 10, 5)},
                          {105, 101, 61, Ring(105, 101, 9, 40, 40, 60, 5)}})},
                  {"kind 33 switches from rings of nine to five clusters at 101",
                   {.kind = 33, .spawn_x = 100, .age = 99, .x = 90, .y = 80},
                   Fixed({{90, 80, 100, Ring(90, 80, 9, 40, 40, 60, 5)},
                          {90, 80, 101, Clusters(90, 80, 0)}})},
                  {"kind 33's clusters start turning at 126",
                   {.kind = 33, .spawn_x = 100, .age = 124, .x = 90, .y = 80},
                   Fixed(
                       {{90, 81, 125, Clusters(90, 81, 0)}, {91, 81, 126, Clusters(91, 81, 25)}})},
                  {"kind 33 restarts at 156",
                   {.kind = 33, .spawn_x = 100, .age = 154, .x = 116, .y = 40},
                   Fixed({{116, 39, 155}, {116, 39, 1}, {116, 54, 2}})},

                  // --- kind 34: entered on the left (vx +2)
                  {"kind 34 dives sideways at 3vx",
                   {.kind = 34, .spawn_x = 100},
                   Fixed({{106, -15, 2}, {112, 0, 3}})},
                  {"kind 34's ten-way spread at age 35, none at 36",
                   {.kind = 34, .spawn_x = 100, .age = 34, .x = 157, .y = 132},
                   Fixed(
                       {{157, 132, 35,
                         At(157, 132, {-61, -119, -25, -155, 11, -191, 47, -227, 83, -263}, 5, 5)},
                        {157, 132, 36}})},
                  {"kind 34 ends its climb at 120 and drops a line of nine at 121",
                   {.kind = 34, .spawn_x = 100, .age = 119, .x = 100, .y = 50},
                   Fixed({{99, 48, 120}, {99, 48, 121, Line(59, 10, 48, 90, 50, 15)}})},
                  {"kind 34 ends its second climb at 175 and opens its twin fans at 176",
                   {.kind = 34, .spawn_x = 100, .age = 174, .x = 140, .y = 70},
                   Fixed({{141, 69, 175}, {141, 69, 176, TwinFans(141, 69)}})},
                  {"kind 34 fires its last fans at 230 and restarts at 231",
                   {.kind = 34, .spawn_x = 100, .age = 229, .x = 145, .y = 63},
                   Fixed({{145, 63, 230, TwinFans(145, 63)}, {145, 63, 1}, {151, 78, 2}})},
              };
  return cases;
}

// The name given to each case identifies it, so all the traces can run from one test.
TEST(EnemyScript, EachKindFollowsItsHandWorkedTrace) {
  for (const TraceCase& c : Traces()) CheckTrace(c);
}

// ---------------------------------------------------------------------------------------
// Paths from entry: every row of the path, summed by hand, and the restarts

TEST(EnemyScript, PathsFromEntryPassTheirLandmarks) {
  // Marks hold running totals from the entry, not distances from the previous mark. After n frames
  // the age is n + 1 until a restart sets it to 1: kind 18 shows age 80 after 79 frames and age 1
  // after 110.
  struct Mark {
    int32_t frame, x, y, age;  // after this many frames of the script
  };
  // The entry x matters beyond the starting point, since it decides the sign of vx and so mirrors
  // the path. Kind 28, entered at 200, first slides left, whereas kind 27, entered at 100, first
  // slides right.
  struct PathCase {
    int32_t kind, spawn_x;
    std::vector<Mark> marks;
  };
  // The kinds listed move without random draws, so their paths can be summed. Kind 7 from 250: 19
  // falls of 4 take y from -30 to 46; 60 slides of 4 take x to 10; 20 falls of 2 give y 86; 30
  // slides back give x 130; 5 falls of 4 give y 106. A restart resets the age but not the
  // position, so the second loop of kind 17 starts from (180, 168).
  const PathCase paths[] = {
      // Entered at 30 (vx +4): 39 steps of +5 to y 165, a climb of 30 to y 105 and 120
      // px right, then the dive again.
      {1, 30, {{1, 30, -25, 2}, {39, 30, 165, 40}, {69, 150, 105, 70}, {70, 150, 110, 71}}},
      {2, 100, {{49, 198, 19, 50}}},
      {7,
       250,
       {{19, 250, 46, 20},
        {79, 10, 46, 80},
        {99, 10, 86, 100},
        {129, 130, 86, 130},
        {134, 130, 106, 135}}},
      {11, 100, {{39, 100, 48, 40}, {69, 160, 18, 70}, {70, 158, 22, 71}, {99, 100, 138, 100}}},
      {12,
       100,
       {{19, 100, 27, 20},
        {39, 100, 27, 40},
        {69, 160, 27, 70},
        {99, 100, 27, 100},
        {129, 100, 27, 130},
        {159, 160, 57, 160},
        {189, 100, 87, 190},
        {190, 100, 95, 191}}},
      {15,
       200,
       {{14, 172, 26, 15},
        {29, 112, 71, 30},
        {39, 72, 91, 40},
        {49, 52, 101, 50},
        {59, 52, 111, 60},
        {69, 72, 131, 70},
        {79, 112, 171, 80},
        {89, 152, 231, 90},
        {90, 154, 239, 91}}},
      {16,
       100,
       {{14, 156, 12, 15},
        {29, 186, 27, 30},
        {59, 186, 27, 60},
        {69, 166, 37, 70},
        {79, 126, 67, 80},
        {109, 126, 67, 110},
        {110, 126, 67, 1},
        {111, 130, 70, 2}}},
      {17,
       100,
       {{38, 252, 84, 39},
        {39, 256, 87, 40},
        {78, 178, 165, 79},
        {79, 180, 168, 1},
        {80, 184, 171, 2},
        {118, 336, 285, 40}}},
      {18,
       100,
       {{14, 100, 12, 15},
        {29, 100, 27, 30},
        {69, 120, 37, 70},
        {79, 160, 67, 80},
        {110, 160, 67, 1},
        {111, 160, 70, 2}}},
      {19,
       100,
       {{4, 100, 30, 5},
        {29, 141, 132, 30},
        {59, 141, 132, 60},
        {89, 84, 97, 90},
        {119, 84, 97, 120},
        {154, 146, 37, 155},
        {189, 146, 37, 190},
        {190, 146, 37, 1},
        {191, 146, 52, 2}}},
      {21,
       100,
       {{4, 100, 22, 5},
        {29, 133, 112, 30},
        {89, 76, 77, 90},
        {154, 138, 17, 155},
        {189, 138, 17, 190},
        {190, 138, 17, 1},
        {191, 138, 30, 2}}},
      {31,
       100,
       {{4, 100, 22, 5},
        {29, 133, 112, 30},
        {89, 76, 77, 90},
        {154, 138, 17, 155},
        {189, 138, 17, 190},
        {190, 138, 17, 1},
        {191, 138, 30, 2}}},
      {26, 100, {{8, 100, -6, 9}, {9, 100, -5, 10}, {19, 100, 5, 20}}},
      {27,
       100,
       {{39, 178, 48, 40},
        {78, 178, 87, 79},
        {118, 98, 167, 119},
        {158, 98, 207, 159},
        {199, 139, 43, 200},
        {200, 139, 44, 1},
        {201, 141, 46, 2}}},
      {28,
       200,
       {{39, 122, 48, 40},
        {78, 122, 87, 79},
        {118, 202, 167, 119},
        {158, 202, 207, 159},
        {199, 161, 43, 200},
        {200, 161, 44, 1},
        {201, 159, 46, 2}}},
      {33,
       100,
       {{4, 100, 30, 5},
        {8, 100, 66, 9},
        {29, 116, 132, 30},
        {89, 93, 97, 90},
        {119, 93, 97, 120},
        {154, 116, 37, 155},
        {155, 116, 37, 1},
        {156, 116, 52, 2}}},
      {34,
       100,
       {{4, 124, 30, 5},
        {29, 157, 132, 30},
        {89, 157, 132, 90},
        {119, 100, 97, 120},
        {174, 145, 63, 175},
        {229, 145, 63, 230},
        {230, 145, 63, 1},
        {231, 151, 78, 2}}},
  };
  for (const PathCase& p : paths) {
    auto w = std::make_unique<World>();
    w->rng.set_seed(kSeed);
    // The cat is placed before the spawn because kind 2 picks its direction at entry: with the cat
    // at 150, an entry at 100 goes right.
    w->my.x = 150, w->my.y = 350;
    SpawnEnemy(*w, p.spawn_x, p.kind);
    te& e = w->enemies[1];
    // The counter runs on from mark to mark, so a path's marks must be in ascending order. A mark
    // with a lower frame than the one before would be compared without any step.
    int32_t frame = 0;
    for (const Mark& m : p.marks) {
      while (frame < m.frame) {
        // The script is called directly, not through StepEnemies, so this exercises the path
        // alone, without the shots, the drawing or the freeing of enemies at the bottom.
        RunEnemyScript(*w, e);
        ++frame;
        // Calling the script alone leaves the clock to this loop. It runs from 0 to 999 and wraps,
        // as in the traces of the kinds that fire by it.
        w->frame_tick = (w->frame_tick + 1) % 1000;
        for (te& b : w->bullets) b.age = 0;  // room for every volley; bullets are not checked here
      }
      // The trace lives until the end of the mark's iteration, so a failed comparison names both
      // the kind and the frame.
      SCOPED_TRACE("kind " + std::to_string(p.kind) + " after " + std::to_string(m.frame) +
                   " frames");
      EXPECT_EQ(e.x, m.x);
      EXPECT_EQ(e.y, m.y);
      EXPECT_EQ(e.age, m.age);
    }
  }
}

// The rows are taken one by one, each from a fixed position, so an unwanted sideways step shows up
// in the row where it happens and is not cancelled by a later one.
TEST(EnemyScript, Kind33HalfMovesChangeOnlyY) {
  // Its vx is 1 either way round, and half of 1 is 0.
  struct HalfRow {
    // Ages first to last are the frames the row covers, and dy is the change of y in each of them.
    int32_t first, last, dy;
  };
  const HalfRow rows[] = {{6, 9, 9},     {26, 30, 1},    {61, 65, 1},   {85, 90, -2},
                          {121, 125, 1}, {145, 150, -3}, {151, 155, -1}};
  // Entering at 100 gives vx 1 and at 200 gives -1. Integer division in C++ truncates towards
  // zero, so half of -1 is 0 as well; rounding down instead would give -1 and let the enemy slide
  // left.
  for (int32_t spawn_x : {100, 200}) {
    for (const HalfRow& r : rows) {
      World w;
      SpawnEnemy(w, spawn_x, 33);
      te& e = w.enemies[1];
      // The age is set one below the row's first, because the script advances it before choosing
      // the row. Setting the first age itself would skip a frame of the row.
      e.age = r.first - 1, e.x = 150, e.y = 200;
      for (int32_t age = r.first; age <= r.last; ++age) {
        RunEnemyScript(w, e);
        SCOPED_TRACE("entered at " + std::to_string(spawn_x) + ", age " + std::to_string(age));
        EXPECT_EQ(e.x, 150);
        // For the row from 6 to 9 with dy 9, the start at 200 leads to 209 at age 6 and 236 at age
        // 9.
        EXPECT_EQ(e.y, 200 + r.dy * (age - r.first + 1));
        EXPECT_EQ(e.age, age);
      }
    }
  }
}

// Only x and vx are checked, as the fall is random. After 520 frames the enemy is far below the
// point where StepEnemies would free it, which does not matter here because the script runs alone.
TEST(EnemyScript, Kind25BouncesBetween281And19) {
  World w;
  w.rng.set_seed(kSeed);
  SpawnEnemy(w, 30, 25);
  te& e = w.enemies[1];
  // The frame numbers below hold only for a start to the right, so a different speed ends the test
  // at once.
  ASSERT_EQ(e.vx, 1);
  // 30 + 251 = 281, and the 262 pixels back to 19 end at frame 513. The last seven frames show
  // that the second turn holds.
  for (int32_t frame = 1; frame <= 520; ++frame) {
    RunEnemyScript(w, e);
    // Bullets play no part here; freeing their slots leaves room for the fans fired along the way.
    for (te& b : w.bullets) b.age = 0;
    // Right one a frame to 281 (frame 251), turned there; left to 19 (frame 513), turned.
    const int32_t x = frame <= 251   ? 30 + frame
                      : frame <= 513 ? 281 - (frame - 251)
                                     : 19 + (frame - 513);
    // The limits are strict here but inclusive for x. In frame 251 the enemy still completes its
    // step to the right and already carries the new speed, and the same happens in frame 513.
    const int32_t vx = frame < 251 ? 1 : frame < 513 ? -1 : 1;
    // An assertion stops at the first wrong frame. With a plain expectation, one late turn would
    // report hundreds of frames after it.
    ASSERT_EQ(e.x, x) << "frame " << frame;
    ASSERT_EQ(e.vx, vx) << "frame " << frame;
  }
}

TEST(EnemyScript, Kind17FiresExactlyAtAges39And79OfEachLoop) {
  // One loop takes 79 frames, so 160 frames cover two full loops and two frames of a third.
  World w;
  w.rng.set_seed(kSeed);
  w.my.x = 150, w.my.y = 350;
  SpawnEnemy(w, 100, 17);
  te& e = w.enemies[1];
  std::vector<int32_t> firing_ages, restarts;
  for (int32_t frame = 1; frame <= 160; ++frame) {
    // The position of the bullet ring moves with each bullet added, so comparing it before and
    // after the script tells whether this frame fired, without searching the slots.
    const int32_t before = w.bullet_pos;
    RunEnemyScript(w, e);
    if (w.bullet_pos != before) {
      firing_ages.push_back(e.age);
      // Adding the slot count before the modulo keeps the difference positive when the ring wraps.
      // With K slots, going from K - 4 to 3 gives 3 - (K - 4) + K = 7, the size of the fan.
      EXPECT_EQ((w.bullet_pos - before + kBulletSlots) % kBulletSlots, 7) << "frame " << frame;
    }
    // The enemy enters at age 1 but its first frame already makes it 2, so seeing 1 after a step
    // always means a restart.
    if (e.age == 1) restarts.push_back(frame);
  }
  // Comparing the whole list also catches a shot at any other age, which a check of frames 39 and
  // 79 alone would miss.
  EXPECT_EQ(firing_ages, (std::vector<int32_t>{39, 79, 39, 79}));
  EXPECT_EQ(restarts, (std::vector<int32_t>{79, 158}));  // each loop is ages 2..80
}

// ---------------------------------------------------------------------------------------
// Heights, stages and the two aiming rules

TEST(EnemyScript, Kind11FiresDownAbove150SidewaysBelow160AndNotBetween) {
  // At age 5 (a firing age: 5 of 60, 5 of 10) and at 26 (none of the firing 20 of 60),
  // with the move of +2 bringing it to each height.
  struct Height {
    // This is the height after the frame's move, the one the firing rule looks at.
    int32_t y;
    std::vector<int32_t> angles;  // at age 5
  };
  // Both limits are exclusive: 149 fires and 150 does not, 160 does not and 161 fires. From 150 to
  // 160 the enemy is silent even at a firing age, which the empty lists express.
  const Height heights[] = {{148, {80, 100}}, {149, {80, 100}}, {150, {}},       {155, {}},
                            {160, {}},        {161, {170, 10}}, {200, {170, 10}}};
  for (const Height& h : heights) {
    // Age 26 has the same downward step of 2 as age 5 but lies outside the firing ages, so it
    // shows that height alone never triggers a shot.
    for (int32_t age : {5, 26}) {
      const bool fires = age == 5 && !h.angles.empty();
      std::vector<Shot> want;
      // In both ranges the pair is symmetric about the vertical: 80 and 100 lie 10 degrees to
      // either side of 90, while 170 and 10 lie 80 degrees to either side.
      for (int32_t a : h.angles) want.push_back({a, 30, 5, 100, h.y});
      // The start is one age and one step of 2 earlier. If the script tested the height before
      // moving, the cases at 150 and 161 would come out differently.
      CheckTrace({"kind 11 at y " + std::to_string(h.y) + ", age " + std::to_string(age),
                  {.kind = 11, .spawn_x = 100, .age = age - 1, .y = h.y - 2},
                  Fixed({{100, h.y, age, fires ? want : std::vector<Shot>{}}})});
    }
  }
}

// All eight stages run through the same ages, so a fan in a neighbouring stage would be noticed.
TEST(EnemyScript, Kind15FiresItsTwinFansOnlyInStage2) {
  for (int32_t stage = 0; stage <= 7; ++stage) {
    // Starting at 38 makes the first frame age 39, just before the fans begin, and 33 frames reach
    // 71, just after they end.
    auto w = Place({.kind = 15, .spawn_x = 200, .age = 38, .y = 100, .stage = stage}, kSeed);
    const std::vector<Frame> got = RunFrames(*w, 33);  // ages 39 .. 71
    for (const Frame& f : got) {
      int32_t fans = 0;
      // The aimed bullet, which may also appear in these frames, is of kind 5. Counting kind 16
      // alone keeps its random chance out of the result.
      for (const Shot& s : f.shots) fans += s.kind == 16;
      const bool fan_age = f.age >= 40 && f.age <= 70;
      // Two fans of nine beams make 18. The same line expects 0 at ages 39 and 71 in stage 2 and
      // at every age in the other stages.
      EXPECT_EQ(fans, stage == 2 && fan_age ? 18 : 0) << "stage " << stage << ", age " << f.age;
    }
  }
}

TEST(EnemyAim, Kind2AimsByTheCatsBand) {
  // The creeper at x 100 after its move (age 31, a seed that fires): the last side test
  // that holds wins; within 30 px either side the random start of 85..95 stays.
  struct Band {
    // Positive means that the cat is to the right, which gives angles below 90; to the left they
    // are above 90.
    int32_t dx;     // cat x - 100
    int32_t angle;  // 0: the random start
  };
  // Each band begins one pixel past its limit: 30 keeps the random start and 31 gives 80, 70 gives
  // 80 and 71 gives 60, 110 gives 60 and 111 gives 45. The left side mirrors this about 90, with
  // 100, 120 and 135.
  const Band bands[] = {{120, 45},  {111, 45},   {110, 60},   {71, 60},   {70, 80},   {31, 80},
                        {30, 0},    {0, 0},      {-30, 0},    {-31, 100}, {-50, 100}, {-70, 100},
                        {-71, 120}, {-110, 120}, {-111, 135}, {-120, 135}};
  for (const Band& b : bands) {
    // vx is set explicitly because the spawn would send the creeper left for a cat on its left.
    // With +2 in each case, the move from 98 always ends at x 100, where the distances in the
    // table hold.
    CheckTrace(
        {"kind 2 with the cat " + std::to_string(b.dx) + " px to the side",
         {.kind = 2, .spawn_x = 98, .age = 30, .x = 98, .y = 100, .vx = 2, .cat_x = 100 + b.dx},
         [b](Random& r) {
           Frame f{100, 101, 31};
           // When the chance fails, the frame stays without a shot and draws nothing more.
           if (Chance(r, 5)) {
             // The base is drawn for each shot, also where a band overrules it. Drawing it only
             // for the middle band would shift the two offsets that follow.
             const int32_t start = 85 + r.R(11);
             // 90 is the enemy's x of 100 less 10, so the bullet starts between 90 and 110. The
             // next line starts it between the enemy's y of 101 and 110.
             const int32_t bx = 90 + r.R(21);
             const int32_t by = 101 + r.R(10);
             // 0 in the table is only a marker for the random start; no band aims at the angle 0.
             f.shots = {{b.angle != 0 ? b.angle : start, 6, 10, bx, by}};
           }
           return std::vector<Frame>{f};
         },
         FirstFrameFires});
  }
}

// The vertical distance never enters the angle. The cat's height matters only for whether the
// limits apply at all.
TEST(EnemyAim, Kind17PixelAimIsLimitedOnlyWhileTheCatIsBelow) {
  // The fan looper at (100, 100) after its move at age 39; the horizontal distance to the
  // cat counts as degrees from straight down.
  struct Aim {
    // The distance to use is cat_x - 100, as the enemy stands at x 100 when it aims.
    int32_t cat_x, cat_y;
    // The marker is 999 and not 0, because 0 is a real aim in this table.
    int32_t angle;  // 999: the random base 85..95 (the cat straight below)
  };
  // With the cat below, the lower limit acts on negative aims only: at 190, 90 - 90 = 0 stays 0,
  // while at 191 the aim of -1 becomes 30. The upper limit acts above 180: at 10 the aim is
  // exactly 180, at 9 it would be 181 and is held, and at 11 it is 179.
  const Aim aims[] = {
      {250, 300, 30},   // 90 - 150 = -60, held at 30 with the cat below
      {250, 50, -60},   // the cat above: no limit
      {250, 100, -60},  // level with it: no limit either
      {191, 300, 30},  {190, 300, 0},   {160, 300, 30},
      {130, 300, 60},  {0, 300, 180},  // 90 + 100 = 190, held at 180
      {9, 300, 180},   {10, 300, 180},  {11, 300, 179},
      {0, 50, 190},    {100, 300, 999}, {100, 50, 999},
  };
  for (const Aim& a : aims) {
    // An entry at 96 gives vx +4, so the step from (96, 97) at age 38 ends at (100, 100) at age
    // 39, the firing age.
    CheckTrace({"kind 17 with the cat at (" + std::to_string(a.cat_x) + ", " +
                    std::to_string(a.cat_y) + ")",
                {.kind = 17, .spawn_x = 96, .age = 38, .y = 97, .cat_x = a.cat_x, .cat_y = a.cat_y},
                [a](Random& r) {
                  // The base is drawn in every case, but it decides the angle only when the cat is
                  // at x 100, whether below or above.
                  const int32_t base = 85 + r.R(11);
                  const int32_t angle = a.angle == 999 ? base : a.angle;
                  Frame f{100, 100, 39};
                  // The limits apply to the first bullet only; the other six go down from it in
                  // steps of 5. An aim held at 30 therefore spreads from 30 to 0, and an aim of
                  // -60 from -60 to -90.
                  for (int32_t j = 0; j <= 6; ++j)
                    f.shots.push_back({angle - 5 * j, 5, 5, 100, 100});
                  return std::vector<Frame>{f};
                }});
  }
}

}  // namespace
}  // namespace v6
