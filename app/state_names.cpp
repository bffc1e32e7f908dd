// The name tables of the dump, in the dump's order.
#include "app/state_names.h"

#include <type_traits>

#include "app/form.h"

namespace v6 {
namespace {

// A value outside the field's width keeps its low bits, as the game's integers wrap.
template <class T>
void Store(T& field, int64_t v) {
  // bool needs its own branch because std::make_unsigned has no form for it; any value but 0
  // becomes true.
  if constexpr (std::is_same_v<T, bool>) {
    field = v != 0;
  } else {
    // Going through the unsigned types drops the high bits first and brings the sign back last. In
    // a 32-bit field 4294967297 becomes 1, and 2147483648 becomes -2147483648.
    field = static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(v)));
  }
}

// The entry's name is the member's own spelling, so the two cannot drift apart, and a member that
// does not exist fails to compile. The lambdas capture nothing, which lets them turn into the
// plain function pointers StateName holds.
#define V6_WORLD(field)                                                                           \
  StateName {                                                                                     \
#field, [](const Form1& f)                                                                    \
                 -> int64_t { return f.world.field; }, [](Form1 & f,                              \
                                                          int64_t v) { Store(f.world.field, v); } \
  }
// The same entry for a member of the form itself, reached without going through world.
#define V6_FORM(field)                                                                           \
  StateName {                                                                                    \
#field, [](const Form1& f) -> int64_t { return f.field; },                                   \
                                                            [](Form1 & f,                        \
                                                               int64_t v) { Store(f.field, v); } \
  }
// The same for the fields of world.my; these go into a table of their own.
#define V6_MY(field)                                                                             \
  StateName {                                                                                    \
#field,                                                                                      \
        [](const Form1& f)                                                                       \
             -> int64_t { return f.world.my.field; },                                            \
                                                   [](Form1 & f,                                 \
                                                      int64_t v) { Store(f.world.my.field, v); } \
  }

// World and form members share this table, and both answer to the `globals.` prefix, which is not
// part of the stored names.
const StateName kGlobals[] = {
    V6_WORLD(frame_tick),  V6_WORLD(chosen_cat),    V6_WORLD(key_up),    V6_WORLD(key_down),
    V6_WORLD(key_left),    V6_WORLD(key_right),     V6_WORLD(shout_key), V6_WORLD(shot_key),
    V6_WORLD(paused),      V6_WORLD(game_over),     V6_WORLD(ending),    V6_WORLD(combo),
    V6_WORLD(combo_gauge), V6_WORLD(max_combo),     V6_WORLD(lv_bonus),  V6_WORLD(lv_bonus_gauge),
    V6_WORLD(enemy_pos),   V6_WORLD(shot_pos),      V6_WORLD(shout_pos), V6_WORLD(bullet_pos),
    V6_WORLD(fx_pos),      V6_FORM(cat_cursor),     V6_FORM(story_page), V6_FORM(title_frame),
    V6_FORM(frame_count),  V6_FORM(timer_interval),
};

// The order here is the dump's, not a sorted one: awake_cat2 stands before awake_cat1. A lookup by
// name does not depend on it.
const StateName kMy[] = {
    V6_MY(bombs),       V6_MY(score_rate),
    V6_MY(stability),   V6_MY(best_stage),
    V6_MY(play_count),  V6_MY(best_combo),
    V6_MY(miss_count),  V6_MY(shots_fired),
    V6_MY(exp),         V6_MY(hp_cap),
    V6_MY(energy_max),  V6_MY(hp),
    V6_MY(energy),      V6_MY(shout_power),
    V6_MY(stat1),       V6_MY(stat2),
    V6_MY(stat3),       V6_MY(stat4),
    V6_MY(stat5),       V6_MY(keep2),
    V6_MY(keep1),       V6_MY(best_lv_bonus),
    V6_MY(barrier),     V6_MY(combo_grace),
    V6_MY(speed),       V6_MY(shout_speed),
    V6_MY(exp_step),    V6_MY(level),
    V6_MY(stage_frame), V6_MY(guard),
    V6_MY(keep3),       V6_MY(keep4),
    V6_MY(keep5),       V6_MY(hi_score),
    V6_MY(score),       V6_MY(stage),
    V6_MY(x),           V6_MY(y),
    V6_MY(vx),          V6_MY(vy),
    V6_MY(awake_cat0),  V6_MY(awake_cat2),
    V6_MY(awake_cat1),
};

#undef V6_WORLD
#undef V6_FORM
#undef V6_MY

}  // namespace

// The span looks at a static array, so it and pointers to its entries stay valid while the program
// runs.
std::span<const StateName> GlobalNames() { return kGlobals; }
std::span<const StateName> MyNames() { return kMy; }

// The prefix picks the table and the rest is searched in that table alone: `my.hp` finds hp, while
// `globals.hp` gives null.
const StateName* FindStateName(const std::string& name) {
  const auto find = [](std::span<const StateName> names, const std::string& n) -> const StateName* {
    for (const StateName& s : names) {
      // One side is a std::string, so this compares the characters and not the pointers.
      if (n == s.name) return &s;
    }
    return nullptr;
  };
  // rfind from position 0 can match only at the very start, which makes it a prefix test. The 8 is
  // the length of `globals.`, as the 3 below is that of `my.`.
  if (name.rfind("globals.", 0) == 0) return find(GlobalNames(), name.substr(8));
  if (name.rfind("my.", 0) == 0) return find(MyNames(), name.substr(3));
  return nullptr;
}

std::string RefusedSet(const std::string& name, int64_t value) {
  // Both ends are allowed: 0 and 1000 pass, -1 and 1001 do not. The full 64-bit value is tested,
  // before Store could wrap a huge one into the range.
  if (name == "globals.timer_interval" && (value < 0 || value > kLongestSetInterval)) {
    return "the timer's interval " + std::to_string(value) + " is outside 0 to " +
           std::to_string(kLongestSetInterval) + " ms";
  }
  // A name in neither table also ends here with "", so only FindStateName tells whether a name
  // exists.
  return "";
}

}  // namespace v6
