// The whole state of the game's world: the record `my`, the four entity pools with their
// ring positions, the play counters and flags, the item slots, the sprites, the effect
// list, the background streaks, the random generator and the three field images.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/wording.h"
#include "sim/random.h"

namespace v6 {

class Sound;
class Shell;

// The game-state record: the chosen cat's values, the run's counters, the records and
// the unlock flags. The fields the game never uses are left out.
struct tmy {
  std::string name;  // UTF-8 in memory
  int32_t bombs = 0;
  int32_t score_rate = 0;
  int32_t stability = 0;
  int32_t best_stage = 0;
  int32_t play_count = 0;
  int32_t best_combo = 0;
  int32_t miss_count = 0;
  int32_t shots_fired = 0;
  int32_t exp = 0;
  int32_t hp_cap = 0;
  int32_t energy_max = 0;
  int32_t hp = 0;
  int32_t energy = 0;
  int32_t shout_power = 0;
  int32_t stat1 = 0, stat2 = 0, stat3 = 0, stat4 = 0, stat5 = 0;
  int32_t keep2 = 0, keep1 = 0;
  int32_t best_lv_bonus = 0;
  int32_t barrier = 0;
  int32_t combo_grace = 0;
  int32_t speed = 0;
  int32_t shout_speed = 0;
  int32_t exp_step = 0;
  int32_t level = 0;
  int32_t stage_frame = 0;
  int32_t guard = 0;
  int32_t keep3 = 0, keep4 = 0, keep5 = 0;
  int32_t hi_score = 0;
  int32_t score = 0;
  int32_t stage = 0;
  int32_t x = 0, y = 0;
  int32_t vx = 0, vy = 0;
  int32_t awake_cat0 = 0;
  int32_t awake_cat2 = 0;
  int32_t awake_cat1 = 0;
};

// One entity of a pool (enemy, shot, shout or bullet); free when `age` is 0. What the
// fields hold depends on the pool:
//   enemies  x, y the centre; vx the sideways speed a script moves it by; size the half-width
//            of its box; hp, sturdy (loses hit points to the blast instead of bursting) and
//            boss (1 for the seven bosses); age the frame of its script; e the angle in
//            degrees its last aimed volley took. kind picks the script; a, b, c and d are
//            unused.
//   shots,   x, y the centre; size the power (a shout's half-width); age the frames flown.
//   shouts   The other fields are unused.
//   bullets  kind the motion; x, y the leading point; size the half-width of its box; d the
//            direction in degrees and e the speed along it (pixels a frame); age the frames
//            flown, so that age * e is the distance from the path's origin (vx, a). The
//            seeking kinds stay at age 1 and start their path afresh from the leading point
//            each frame; a brake lance keeps its distance travelled in age; a bullet that
//            follows no path drifts by vx a frame instead. b, c the spawn point, or for the
//            seeking kinds the point they steer toward (where the cat was then).
// The effect list and the items have records of their own (Effect and Item).
struct te {
  int32_t sturdy = 0;
  int32_t boss = 0;
  int32_t kind = 0;
  int32_t x = 0, y = 0;
  int32_t vx = 0;
  int32_t a = 0, b = 0, c = 0;
  int32_t size = 0;
  int32_t hp = 0;
  int32_t age = 0;
  int32_t d = 0;
  int32_t e = 0;
};

constexpr int kPoolSize = 701;
using Pool = std::array<te, kPoolSize>;

// Slots in use and the wrap point of each pool's ring position.
constexpr int kEnemySlots = 50;
constexpr int kShotSlots = 51;
constexpr int kShoutSlots = 100;
constexpr int kBulletSlots = 700;

// A power-up item slot.
struct Item {
  int32_t active = 0;
  int32_t x = 0, y = 0;
};

// One entry of the effect list.
struct Effect {
  int32_t age = 0;
  int32_t x = 0, y = 0;
  int32_t kind = 0;
  std::string text;
};
constexpr int kEffectEntries = 500;

// A falling background streak: centre x, centre y, speed and size v.
struct Streak {
  int32_t x = 0, y = 0, v = 0;
};
constexpr int kStreaks = 20;

// Sprite slots: 0..36 enemies and items, 51 the cat.
constexpr int kSpriteSlots = 52;
constexpr int kCatSprite = 51;

// How the field is drawn for easier reading, beyond the game's own pictures. Only pixels
// change with it: the frame makes the same moves, random draws and effects either way, so
// nothing a dump or a replay holds depends on it. Off, the field is drawn as always.
struct FieldLook {
  // The enemy bullets drawn last with a dark outline, over everything else in the field.
  bool outlined_bullets = false;
  // One score pop-up in `popups_every` drawn (1: every one; 0: none), chosen as each shows.
  int32_t popups_every = 1;

  // What the choices keep, for drawing only: which entries of the effect list are pop-ups
  // left out and how many pop-ups have shown; the field's cg and bak2 as they were before
  // the bullets were drawn on them.
  std::array<uint8_t, kEffectEntries> popup_hidden{};
  uint32_t popups_counted = 0;
  Bitmap under_cg, under_bak2;
};

struct World {
  World();

  tmy my;
  Pool enemies{}, shots{}, shouts{}, bullets{};
  int32_t enemy_pos = 0, shot_pos = 0, shout_pos = 0, bullet_pos = 0;
  // How many bullet slots are busy, so that a spawn into a full pool gives up at once
  // instead of searching all 700. SpawnBullet and FreeBullet keep it; every bullet step
  // counts it afresh, and a search that finds no room sets it to full.
  int32_t live_bullets = 0;

  int32_t frame_tick = 0;
  int32_t chosen_cat = 0;
  uint8_t key_up = 0, key_down = 0, key_left = 0, key_right = 0;
  int32_t shout_key = 0;
  int32_t shot_key = 0;
  uint8_t paused = 0;
  uint8_t game_over = 0;
  uint8_t ending = 0;
  int32_t combo = 0;
  int32_t combo_gauge = 0;
  int32_t max_combo = 0;
  int32_t lv_bonus = 0;
  int32_t lv_bonus_gauge = 0;

  std::array<Item, 6> items{};
  std::array<Picture, kSpriteSlots> sprites{};

  std::array<Effect, kEffectEntries> fx{};  // a ring; the first entry after start is 1
  int32_t fx_pos = 0;

  std::array<Streak, 100> streaks{};  // room for 100; 20 are used

  Random rng;

  // The field images: the frame image, its two layers and the visible, enlarged field.
  Canvas cg, bak, bak2, cg2;
  // A host that shows nothing (the headless one) enlarges the field onto cg2 only when
  // something looks at it; `field_behind` then says cg2 has yet to catch up with cg.
  bool enlarge_on_demand = false;
  bool field_behind = false;
  // A window that copies the field into itself, enlarged, keeps each frame's finished field
  // whole instead: ShowField swaps cg's pixels with `shown_field` (cg gets back the ones
  // from the frame before, whose field the next frame draws over before reading any of it),
  // and cg2 catches up from `shown_field` only when something looks at cg2, such as a box
  // opened over it in the middle of the next frame. `shown_field_version` moves on with
  // each frame kept.
  bool keep_shown_field = false;
  Bitmap shown_field;
  uint64_t shown_field_version = 0;

  // Where the world's sounds and window requests go; never null.
  Sound* sound;
  Shell* shell;
  // How the texts drawn into the field are worded (null: as the game holds them).
  const Wording* wording = nullptr;
  // How the field is drawn for easier reading (by default, as always).
  FieldLook look;

  int32_t R(int32_t n) { return rng.R(n); }
};

}  // namespace v6
