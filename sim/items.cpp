// The six power-up items, one slot per kind: how each enters the field, its fall and
// drawing, and what the cat gets on touching it.
#include "sim/items.h"

#include "audio/sound.h"
#include "sim/effect_list.h"
#include "sim/score.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

enum class Entry : int8_t {
  Every300,  // whenever the stage frame is a multiple of 300, placed anew even if falling
  Chance,    // one chance in `chance` each frame, between frames 101 and 799, when idle
  At500,     // at stage frame 500, when idle
};

enum class Gift : int8_t { Energy1, Energy3, ShoutPower, HitPoint, LvBonus, WhiteCat };

struct ItemKind {
  Entry entry;
  int32_t chance;
  int32_t sprite;
  Gift gift;
  const char* sound;  // on sound slot 2
  const char* text;   // the rising text, or nullptr
};

// In the order they are handled each frame.
constexpr ItemKind kItems[6] = {
    {Entry::Every300, 0, 9, Gift::Energy1, "energy.wav", "エナジー+1"},
    {Entry::Chance, 700, 10, Gift::Energy3, "energy.wav", "エナジー+3"},
    {Entry::Chance, 800, 23, Gift::ShoutPower, "str.wav", "ショットUP"},
    {Entry::Chance, 1000, 24, Gift::HitPoint, "hp.wav", "HP +1"},
    {Entry::Chance, 1000, 35, Gift::LvBonus, "up.wav", "LV BONUS + 4"},
    {Entry::At500, 0, 36, Gift::WhiteCat, "ycat.wav", nullptr},
};

void Enter(World& w, Item& item) {
  item.active = 1;
  item.x = 30 + w.R(270);
  item.y = -30;
}

void MaybeEnter(World& w, const ItemKind& k, Item& item) {
  const int32_t f = w.my.stage_frame;
  switch (k.entry) {
    case Entry::Every300:
      if (f % 300 == 0) Enter(w, item);
      break;
    case Entry::Chance:
      // The chance is drawn every frame, whatever the frame and the slot.
      if (w.R(k.chance) == 0 && f > 100 && f < 800 && item.active == 0) Enter(w, item);
      break;
    case Entry::At500:
      if (f == 500 && item.active == 0) Enter(w, item);
      break;
  }
}

void RaiseLvBonusBy4(World& w) {
  w.lv_bonus = Add32(w.lv_bonus, 4);
  w.lv_bonus_gauge = 150;
}

void Give(World& w, Gift gift) {
  tmy& my = w.my;
  switch (gift) {
    case Gift::Energy1:
      my.energy = Add32(my.energy, 1);
      break;
    case Gift::Energy3:
      my.energy = Add32(my.energy, 3);
      break;
    case Gift::ShoutPower:
      my.shout_power = Add32(my.shout_power, 1);
      break;
    case Gift::HitPoint:
      my.hp = Add32(my.hp, 1);
      break;
    case Gift::LvBonus:
      RaiseLvBonusBy4(w);
      break;
    case Gift::WhiteCat:
      // The bonus counts already in the cat's own score.
      RaiseLvBonusBy4(w);
      AddScore(w, my.x, my.y, Add32(Mul32(my.stage, 500), 500));
      break;
  }
}

bool Touches(const tmy& my, const Item& item) {
  return item.x - 10 < my.x + 13 && item.x + 10 > my.x - 13 && item.y - 10 < my.y + 13 &&
         item.y + 10 > my.y - 13 && my.guard != 0 && item.active != 0;
}

}  // namespace

void StepItems(World& w) {
  for (int n = 0; n < 6; ++n) {
    const ItemKind& k = kItems[n];
    Item& item = w.items[n];
    MaybeEnter(w, k, item);
    if (item.active == 0) continue;
    item.y += 5;
    if (item.y > 430) item.active = 0;  // still drawn this frame
    w.cg.Draw(item.x - 10, item.y - 10, w.sprites[k.sprite]);
    if (!Touches(w.my, item)) continue;
    item.active = 0;
    Give(w, k.gift);
    w.my.guard = 15;
    w.sound->PlaySound(2, k.sound);
    if (k.text) AddEffect(w, item.x, item.y, 4, k.text);
    AddEffect(w, w.my.x, w.my.y, 13, "");
  }
}

}  // namespace v6
