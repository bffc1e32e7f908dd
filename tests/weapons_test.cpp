// The cat's weapons: each cat's volley and its draws, shouts, busy slots and the count of
// shots fired, auto-fire of held keys, and the flight and drawing of shots and shouts.
#include "sim/weapons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/session_fixture.h"

namespace v6 {
namespace {

// Fixed so that a second generator started from the same seed can replay a world's draws one by
// one; comparing the two seeds afterwards shows a draw too many or too few.
constexpr uint32_t kSeed = 0x2468ACE1u;

// The cat stands at (100, 200), so the positions checked below read as offsets from it: a shot at
// y 180 was placed 20 above the cat.
World WorldWithCat(int32_t cat) {
  World w;
  w.chosen_cat = cat;
  w.my.x = 100, w.my.y = 200;
  w.my.guard = 1;
  w.rng.set_seed(kSeed);
  return w;
}

// One expected shot of a volley: a fixed dx, or one drawn from a spread of 10 (dx -5..+4)
// or 20 (one draw of 10 thrown away, then dx -10..+9).
struct Expected {
  int spread;  // 0, 10 or 20
  int32_t dx, dy;
};
// The dx of 0 is only a filler here: ExpectedDx reads dx when the spread is 0 and draws it
// otherwise.
constexpr Expected Spread(int spread, int32_t dy) { return {spread, 0, dy}; }
constexpr Expected At(int32_t dx, int32_t dy) { return {0, dx, dy}; }

struct VolleyCase {
  int32_t cat;
  std::vector<Expected> shots;
};

// Built on the first call and shared by two tests. The order inside a row matters, as it is both
// the order of the ring slots and the order of the draws: for cat 2 the wide spread draws twice
// before the narrow one draws once.
const std::vector<VolleyCase>& Volleys() {
  static const std::vector<VolleyCase> cases = {
      {0, {Spread(10, +15)}},
      {1, {Spread(10, -20)}},
      {2, {Spread(20, +15), Spread(10, +15)}},
      {3, {Spread(20, +15)}},
      {4, {Spread(10, -20), Spread(10, +15)}},
      {5, {Spread(20, -20)}},
      {6, {Spread(10, +15), Spread(10, +15), Spread(10, +15)}},
      {7, {At(-5, +20), At(+5, +20)}},  // no main shot, and no draws at all
      {8, {Spread(10, +15), At(-5, +20), At(+5, +20)}},
  };
  return cases;
}

// Replays the draws a shot of this shape makes on a copy of the generator.
int32_t ExpectedDx(Random& ref, const Expected& e) {
  // Each call moves `ref` on, so it has to be made once per placed shot, in firing order, and not
  // at all for a shot that was skipped.
  if (e.spread == 10) return -5 + ref.R(10);
  if (e.spread == 20) {
    // The value is dropped but the generator still advances; without this draw the replay would
    // fall out of step with the world from here on.
    ref.R(10);
    return -10 + ref.R(20);
  }
  return e.dx;
}

TEST(WeaponVolley, EachCatPlacesItsShotsInRingOrderWithItsDrawsInOrder) {
  for (const VolleyCase& c : Volleys()) {
    World w = WorldWithCat(c.cat);
    // The ring position names the last slot tried and moves on before a shot is placed. With 51
    // slots, cat 6 starting from 49 fills slots 50, 0 and 1 and leaves the position at 1.
    w.shot_pos = 49;  // the volley runs over the wrap from 50 to 0
    w.my.shots_fired = 7;
    Random ref(kSeed);
    FireShot(w);
    const int32_t n = static_cast<int32_t>(c.shots.size());
    for (int32_t k = 0; k < n; ++k) {
      const te& s = w.shots[(50 + k) % kShotSlots];
      EXPECT_EQ(s.x, 100 + ExpectedDx(ref, c.shots[k])) << "cat " << c.cat << " shot " << k;
      EXPECT_EQ(s.y, 200 + c.shots[k].dy) << "cat " << c.cat << " shot " << k;
      EXPECT_EQ(s.age, 1) << "cat " << c.cat;
      EXPECT_EQ(s.size, 1) << "cat " << c.cat;
    }
    int32_t live = 0;
    // Counting the whole ring catches a shot placed outside the slots checked above.
    for (const te& s : w.shots) live += s.age != 0;
    EXPECT_EQ(live, n) << "cat " << c.cat;
    EXPECT_EQ(w.shot_pos, (49 + n) % kShotSlots) << "cat " << c.cat;
    EXPECT_EQ(w.my.shots_fired, 7 + n) << "cat " << c.cat;
    EXPECT_EQ(w.rng.seed(), ref.seed()) << "cat " << c.cat << ": draws beyond the volley's own";
  }
}

TEST(WeaponVolley, SpreadsCoverTheirWholeRangeAndNoMore) {
  struct Case {
    int32_t cat;
    int32_t low, high;
  };
  // Both cats fire a single shot, so after each volley shot_pos is the slot just filled. One cat
  // covers the narrow spread, the other the wide one.
  const Case cases[] = {{0, -5, 4}, {3, -10, 9}};
  for (const Case& c : cases) {
    World w = WorldWithCat(c.cat);
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
      FireShot(w);
      seen.insert(w.shots[w.shot_pos].x - 100);
      // Frees the slot for the next round. Otherwise the 51 slots would be full after 51 volleys,
      // nothing more would be placed, and the loop would go on reading old shots.
      w.shots[w.shot_pos].age = 0;
    }
    EXPECT_EQ(*seen.begin(), c.low) << "cat " << c.cat;
    EXPECT_EQ(*seen.rbegin(), c.high) << "cat " << c.cat;
    // With both ends already matched, 10 or 20 distinct values mean that the range has no gaps.
    EXPECT_EQ(static_cast<int32_t>(seen.size()), c.high - c.low + 1) << "cat " << c.cat;
  }
}

TEST(WeaponVolley, ABusySlotSkipsOnlyItsOwnShotAndItsDraws) {
  // Every slot in flight: nothing is placed or counted or drawn, yet the ring position
  // moves on once per shot tried.
  for (const VolleyCase& c : Volleys()) {
    World w = WorldWithCat(c.cat);
    // A shot fired from x 100 lands between 90 and 109, so -77 marks a slot that must not be
    // overwritten.
    for (int i = 0; i < kShotSlots; ++i) w.shots[i].age = 3, w.shots[i].x = -77;
    w.shot_pos = 50;
    w.my.shots_fired = 12;
    FireShot(w);
    const int32_t n = static_cast<int32_t>(c.shots.size());
    // The first try wraps from 50 to 0, so n tries end on n - 1: for cat 6, slots 0, 1 and 2.
    EXPECT_EQ(w.shot_pos, n - 1) << "cat " << c.cat;
    EXPECT_EQ(w.my.shots_fired, 12) << "cat " << c.cat;
    EXPECT_EQ(w.rng.seed(), kSeed) << "cat " << c.cat;
    for (int i = 0; i < kShotSlots; ++i) EXPECT_EQ(w.shots[i].x, -77) << "cat " << c.cat;
  }
  // Cat 6 with only its first slot busy: the other two shots are placed with two draws.
  World w = WorldWithCat(6);
  // The position starts at 0, so slot 1 is the first one tried. It makes no draw, and the
  // generator's first value goes to slot 2.
  w.shots[1].age = 5, w.shots[1].x = -77;
  FireShot(w);
  Random ref(kSeed);
  EXPECT_EQ(w.shots[1].x, -77);
  EXPECT_EQ(w.shots[2].x, 100 - 5 + ref.R(10));
  EXPECT_EQ(w.shots[3].x, 100 - 5 + ref.R(10));
  EXPECT_EQ(w.rng.seed(), ref.seed());
  EXPECT_EQ(w.shot_pos, 3);
  EXPECT_EQ(w.my.shots_fired, 2);
}

TEST(WeaponVolley, ShotsAndShoutsCountUpToTheBossPhaseOnly) {
  struct Case {
    int32_t stage_frame;
    int32_t counted;
  };
  // A count of 2 is one shot and one shout, since both add to shots_fired. Frame 1000 still counts
  // and 1010 no longer does.
  const Case cases[] = {{1, 2}, {999, 2}, {1000, 2}, {1010, 0}, {1079, 0}};
  for (const Case& c : cases) {
    World w = WorldWithCat(0);
    w.my.stage_frame = c.stage_frame;
    FireShot(w);
    FireShout(w);
    EXPECT_EQ(w.my.shots_fired, c.counted) << "stage_frame " << c.stage_frame;
    EXPECT_EQ(w.shots[1].age, 1) << "stage_frame " << c.stage_frame;  // placed all the same
    EXPECT_EQ(w.shouts[1].age, 1) << "stage_frame " << c.stage_frame;
  }
}

TEST(WeaponShout, OneShoutOrThreeForTheAwakenedCat0) {
  struct Case {
    int32_t awake_cat0;
    const char* name;
    int32_t busy_slot;
    int32_t placed;
  };
  const Case cases[] = {
      {0, "テオン", -1, 1},
      {1, "テオン", -1, 1},  // unlocked, but the plain form was chosen
      {0, "覚醒せしテオン", -1, 1},
      {1, "覚醒せしテオン", -1, 3},
      {1, "覚醒せしテオン", 0, 2},  // the ring passes 99 -> 0, and slot 0 is busy
  };
  for (const Case& c : cases) {
    World w = WorldWithCat(0);
    w.my.awake_cat0 = c.awake_cat0;
    w.my.name = c.name;
    // A shout's size is shout_power + 1, hence the 5 expected below.
    w.my.shout_power = 4;
    w.shout_pos = 98;
    if (c.busy_slot >= 0) w.shouts[c.busy_slot].age = 1, w.shouts[c.busy_slot].y = -99;
    FireShout(w);
    Random ref(kSeed);
    // Three shouts need both the flag and the awakened name; either one alone gives a single
    // shout.
    const int32_t tried = c.awake_cat0 == 1 && std::string(c.name) == "覚醒せしテオン" ? 3 : 1;
    for (int32_t k = 0; k < tried; ++k) {
      const int32_t slot = (99 + k) % kShoutSlots;
      if (slot == c.busy_slot) {
        EXPECT_EQ(w.shouts[slot].y, -99);
        continue;
      }
      const te& s = w.shouts[slot];
      // A single draw of 20 gives dx -10 to +9, with no draw thrown away first as in a shot's wide
      // spread. The busy slot skipped above made no draw, so `ref` stays in step.
      EXPECT_EQ(s.x, 100 - 10 + ref.R(20)) << c.name << " shout " << k;
      EXPECT_EQ(s.y, 200) << c.name;
      EXPECT_EQ(s.size, 5) << c.name;
      EXPECT_EQ(s.age, 1) << c.name;
    }
    EXPECT_EQ(w.rng.seed(), ref.seed()) << c.name;
    EXPECT_EQ(w.shout_pos, (98 + tried) % kShoutSlots) << c.name;
    EXPECT_EQ(w.my.shots_fired, c.placed) << c.name;
    int32_t live = 0;
    for (const te& s : w.shouts) live += s.age != 0;
    // The slot that was busy beforehand is still live and adds one to the shouts placed.
    EXPECT_EQ(live, c.placed + (c.busy_slot >= 0)) << c.name;
  }
}

// Frame by frame: the frame_tick of each frame, the key states after its auto-fire and the
// shots and shouts it fired.
TEST(WeaponHeldKeys, AutoFireArmsOnTheNextFrameThenFiresOnEvenFrames) {
  // A key state of 0 is up, 1 is pressed and 2 is armed for auto-fire. Arming takes a frame of its
  // own, even when that frame's tick is even.
  struct Frame {
    int32_t frame_tick, shot_key, shout_key, shots, shouts;
  };
  struct Case {
    const char* what;
    int32_t shot_key, shout_key, energy, awake;
    std::vector<Frame> frames;
  };
  // clang-format off
  const Case cases[] = {
      {"X", 1, 0, 0, 0,
       {{1, 2, 0, 0, 0}, {2, 2, 0, 1, 0}, {3, 2, 0, 0, 0}, {4, 2, 0, 1, 0}, {0, 2, 0, 1, 0}}},
      {"X armed on an even frame", 1, 0, 0, 0,
       {{2, 2, 0, 0, 0}, {3, 2, 0, 0, 0}, {4, 2, 0, 1, 0}}},
      {"X with a negative energy", 1, 0, -3, 0,
       {{1, 2, 0, 0, 0}, {2, 2, 0, 1, 0}}},
      {"X with energy: barriers, never auto-fire", 1, 0, 2, 0,
       {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 1, 0, 0, 0}}},
      {"Z", 0, 1, 2, 0,
       {{5, 0, 2, 0, 0}, {6, 0, 2, 0, 1}, {7, 0, 2, 0, 0}, {8, 0, 2, 0, 1}}},
      {"Z armed on an even frame", 0, 1, 0, 0,
       {{6, 0, 2, 0, 0}, {7, 0, 2, 0, 0}, {8, 0, 2, 0, 1}}},
      {"Z held by the awakened cat 0", 0, 1, 0, 1,
       {{5, 0, 2, 0, 0}, {6, 0, 2, 0, 3}, {7, 0, 2, 0, 0}}},
      {"X and Z", 1, 1, 0, 0,
       {{1, 2, 2, 0, 0}, {2, 2, 2, 1, 1}}},
      {"keys up", 0, 0, 0, 0,
       {{2, 0, 0, 0, 0}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // One world serves all frames of a case, because the key state left by one frame decides what
    // the next one does.
    World w = WorldWithCat(0);
    w.shot_key = c.shot_key, w.shout_key = c.shout_key;
    w.my.energy = c.energy;
    w.my.awake_cat0 = c.awake;
    w.my.name = c.awake ? "覚醒せしテオン" : "テオン";
    for (const Frame& f : c.frames) {
      w.frame_tick = f.frame_tick;
      // Shots are counted by how far the ring moved. Both rings start at 0 and move only a few
      // slots in a case, so the plain difference needs no wrap.
      const int32_t shot_pos = w.shot_pos, shout_pos = w.shout_pos;
      HeldKeyFire(w);
      EXPECT_EQ(w.shot_key, f.shot_key) << c.what << " at " << f.frame_tick;
      EXPECT_EQ(w.shout_key, f.shout_key) << c.what << " at " << f.frame_tick;
      EXPECT_EQ(w.shot_pos - shot_pos, f.shots) << c.what << " at " << f.frame_tick;
      EXPECT_EQ(w.shout_pos - shout_pos, f.shouts) << c.what << " at " << f.frame_tick;
    }
    // A negative energy is raised to 0, while a positive one is neither spent nor changed by
    // holding a key.
    EXPECT_EQ(w.my.energy, c.energy > 0 ? c.energy : 0) << c.what;
  }
}

// The real keys in a run: a press fires at once, holding fires on every second frame.
TEST(WeaponHeldKeys, HoldingZOrXInARunFiresOnEverySecondFrame) {
  const char* keys[] = {"Z", "X"};
  for (const char* key : keys) {
    v6test::Session t(v6test::RootWithRecords("held"));
    // The two presses of Enter lead from the title through the cat panel into a run. Energy is set
    // to 0 because with energy left X would not auto-fire.
    t.Run("tick\ndown Enter\nup Enter\ndown Enter\nup Enter\nset my.energy 0");
    World& w = t.world();
    t.Run(std::string("down ") + key);
    EXPECT_EQ(w.my.shots_fired, 1) << key;
    int32_t frames = 0, armed_even = 0;
    bool armed = false;
    while (frames < 12) {
      const int32_t tick = w.frame_tick, fired = w.my.shots_fired;
      t.Run("tick");
      // Not every timer tick runs a frame. An unchanged frame_tick means none ran, so nothing may
      // fire and the tick does not count towards the twelve.
      if (w.frame_tick == tick) {
        EXPECT_EQ(w.my.shots_fired, fired) << key << ": fired between frames";
        continue;
      }
      ++frames;
      const bool fires = armed && w.frame_tick % 2 == 0;
      armed_even += fires;
      EXPECT_EQ(w.my.shots_fired - fired, fires ? 1 : 0) << key << " at frame " << frames;
      // Set only after the check, as the first frame after the press arms the key without firing.
      armed = true;
    }
    EXPECT_GE(armed_even, 5) << key;  // eleven armed frames hold five or six even ones
    t.Run(std::string("up ") + key);
    const int32_t fired = w.my.shots_fired;
    t.Run("tick 8");
    EXPECT_EQ(w.my.shots_fired, fired) << key << ": fired after release";
  }
}

// A world with its bak2 sized and black, for the flight and drawing of one projectile.
World FieldWorld(int32_t cat) {
  World w = WorldWithCat(cat);
  w.bak2.SetSize(300, 400);
  w.my.shout_speed = 15;
  return w;
}

// The returned reference points into the world's own slot, so the caller sees there what a later
// step did to the shot.
te& PutShot(World& w, int slot, int32_t x, int32_t y, int32_t age) {
  te& s = w.shots[slot];
  s.x = x, s.y = y, s.age = age, s.size = 1;
  return s;
}
// `power` is the stored size, which is one more than the shout_power that would produce it.
te& PutShout(World& w, int slot, int32_t x, int32_t y, int32_t power) {
  te& s = w.shouts[slot];
  s.x = x, s.y = y, s.age = 1, s.size = power;
  return s;
}

TEST(WeaponFlight, ShotsAndShoutsMoveByTheirRulesAndLeaveAboveTheField) {
  struct Case {
    const char* what;
    int32_t cat;
    bool shout;
    int32_t y, age;
    int32_t y_after, age_after;
  };
  // A shout rises by shout_speed (15), a streak by 40 and a ball by its age before the step.
  // Shouts and streaks are freed below -30, balls below -10: a streak at 10 stops at -30 and
  // stays, one at 9 reaches -31 and goes. Shots age by one each step; shouts keep age 1.
  const Case cases[] = {
      {"shout", 4, true, 100, 1, 85, 1},
      {"shout at the edge", 4, true, -15, 1, -30, 1},
      {"shout out", 4, true, -16, 1, 0, 0},
      {"streak", 0, false, 100, 1, 60, 2},
      {"streak at the edge", 3, false, 10, 6, -30, 7},
      {"streak out", 8, false, 9, 6, 0, 0},
      {"ball from rest", 1, false, 100, 1, 99, 2},
      {"ball at speed", 2, false, 100, 7, 93, 8},
      {"ball at the edge", 5, false, -5, 5, -10, 6},
      {"ball out", 5, false, -5, 6, 0, 0},
  };
  for (const Case& c : cases) {
    World w = FieldWorld(c.cat);
    te& s = c.shout ? PutShout(w, 7, 150, c.y, 1) : PutShot(w, 7, 150, c.y, c.age);
    PutShot(w, 8, 150, 300, 0);  // free: left alone
    StepShotsAndShouts(w);
    EXPECT_EQ(s.age, c.age_after) << c.what;
    if (c.age_after != 0) {
      EXPECT_EQ(s.y, c.y_after) << c.what;
    }
    EXPECT_EQ(s.x, 150) << c.what;
    EXPECT_EQ(w.shots[8].y, 300) << c.what;
  }
}

TEST(WeaponFlight, TheCatChosenAtDrawingTimeDecidesTheFlight) {
  World w = FieldWorld(5);
  FireShot(w);  // a ball shot at y 180
  // A shot does not remember which cat fired it. The same ball now flies as a streak, 180 - 40 =
  // 140, and turns back into a ball for the last step.
  w.chosen_cat = 7;
  StepShotsAndShouts(w);
  EXPECT_EQ(w.shots[1].y, 140);
  w.chosen_cat = 1;
  StepShotsAndShouts(w);
  EXPECT_EQ(w.shots[1].y, 138);  // up by its age of 2
}

struct Box {
  // The limits start inside out, so the first pixel found sets all four; if nothing was drawn,
  // right stays below left.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
};
Box Drawn(const Canvas& c, std::set<Colour>* colours) {
  Box b;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const Colour p = c.bitmap().Pixel(x, y);
      // Black is the untouched background, so anything drawn in black would not be counted.
      if (p == 0) continue;
      colours->insert(p);
      b.left = std::min(b.left, x), b.right = std::max(b.right, x);
      b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

TEST(WeaponDrawing, AShoutGrowsTwoWideAndSixLongPerPowerLevel) {
  const int32_t powers[] = {1, 2, 4};  // shout_power 0, 1 and 3
  for (int32_t p : powers) {
    World w = FieldWorld(0);
    // The step moves the shout before drawing it, so 215 - 15 puts its middle at 200. At power 2
    // it covers 4 by 12 pixels, from (148, 194).
    PutShout(w, 3, 150, 215, p);
    StepShotsAndShouts(w);
    std::set<Colour> colours;
    const Box b = Drawn(w.bak2, &colours);
    EXPECT_EQ(b.right - b.left + 1, 2 * p) << "power " << p;
    EXPECT_EQ(b.bottom - b.top + 1, 6 * p) << "power " << p;
    EXPECT_EQ(b.left, 150 - p) << "power " << p;
    EXPECT_EQ(b.top, 200 - 3 * p) << "power " << p;
    for (Colour c : colours) EXPECT_TRUE(c == 0xFFFFAC || c == 0xFFFFCE) << std::hex << c;
    EXPECT_EQ(w.bak2.BrushColour(), 0xFFFFCEu);
  }
}

TEST(WeaponDrawing, StreaksColourByHalfTheirAgeAndBallsByAgeModThree) {
  constexpr Colour kPenBefore = 0x123456, kBrushBefore = 0x654321;
  struct Case {
    int32_t cat;
    int32_t age_before;
    Colour pen, brush;
  };
  // The streak's table is read with the age after the step: 14 becomes 15, whose half is 7, the
  // last entry, while 15 becomes 16 and falls past it. For balls, ages 1 and 7 leave the same
  // remainder and so share their colours.
  const Case cases[] = {
      {0, 1, 0xFFB900, 0xFFFF00},
      {6, 5, 0xFF5900, 0xFF9300},
      {7, 9, 0x890401, 0xC91F01},
      {8, 11, 0x5F0301, 0x890401},
      {3, 14, 0x380201, 0x5F0301},
      {4, 15, kPenBefore, kBrushBefore},  // past the table: the colours stay as they were
      {0, 40, kPenBefore, kBrushBefore},
      {1, 2, 0x000080, 0x0000FF},
      {2, 3, 0x000093, 0x4242FF},
      {5, 1, 0x0000DB, 0x7979FF},
      {1, 7, 0x0000DB, 0x7979FF},
  };
  for (const Case& c : cases) {
    World w = FieldWorld(c.cat);
    w.bak2.SetPenColour(kPenBefore);
    w.bak2.SetBrushColour(kBrushBefore);
    // Low enough that a streak's 81 rows fit on the canvas after its rise of 40, and high enough
    // that a ball's lowest row, s.y + 9, does too.
    PutShot(w, 2, 150, 390, c.age_before);
    StepShotsAndShouts(w);
    EXPECT_EQ(w.bak2.PenColour(), c.pen) << "cat " << c.cat << " age " << c.age_before;
    EXPECT_EQ(w.bak2.BrushColour(), c.brush) << "cat " << c.cat << " age " << c.age_before;
    std::set<Colour> colours;
    const Box b = Drawn(w.bak2, &colours);
    const te& s = w.shots[2];
    const bool ball = c.cat == 1 || c.cat == 2 || c.cat == 5;
    // Measured from s.y after the step. A ball is 20 by 20 around its position; a streak is 3 wide
    // and trails upwards from it.
    const Box want = ball ? Box{140, s.y - 10, 159, s.y + 9} : Box{148, s.y - 80, 150, s.y};
    EXPECT_EQ(b.left, want.left) << "cat " << c.cat << " age " << c.age_before;
    EXPECT_EQ(b.right, want.right) << "cat " << c.cat << " age " << c.age_before;
    EXPECT_EQ(b.top, want.top) << "cat " << c.cat << " age " << c.age_before;
    EXPECT_EQ(b.bottom, want.bottom) << "cat " << c.cat << " age " << c.age_before;
    EXPECT_TRUE(colours.count(c.pen)) << "cat " << c.cat << " age " << c.age_before;
  }
}

TEST(WeaponDrawing, EachSlotDrawsItsShoutBeforeItsShot) {
  // A ball at slot 3 or 4 and a shout at slot 4 overlap at (150, 199): the later one shows.
  struct Case {
    int shot_slot;
    Colour on_top;
  };
  // Both end up centred on y 199: the ball rises by 1 from 200, the shout by 15 from 214. The ball
  // in slot 3 is drawn before slot 4's shout and is covered by it; in slot 4 it follows the shout
  // and covers it.
  const Case cases[] = {{3, 0xFFFFCE}, {4, 0x7979FF}};
  for (const Case& c : cases) {
    World w = FieldWorld(1);
    PutShot(w, c.shot_slot, 150, 200, 1);
    PutShout(w, 4, 150, 214, 3);
    StepShotsAndShouts(w);
    EXPECT_EQ(w.bak2.bitmap().Pixel(150, 199), c.on_top) << "shot in slot " << c.shot_slot;
  }
}

}  // namespace
}  // namespace v6
