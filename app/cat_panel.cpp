// The cat roster and the cat panel: the nine cats and three awakened forms, their
// descriptions, the choice of a cat, the run start and the loading of the run's sprites.
#include <string>

#include "app/form.h"
#include "content/prose.h"
#include "platform/image_io.h"
#include "sim/effect_list.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

struct CatRow {
  const char* name;
  const char* music;
  const char* sprite;
  int32_t hp, energy, energy_max, exp_step, bombs, stability, speed, shout_speed, combo_grace,
      barrier, score_rate;
};

// The roster, one row per cat.
constexpr CatRow kRoster[9] = {
    // name             music            sprite     hp en max step bomb stab spd shout grace bar
    // rate
    {"テオン", "1.mid", "my.bmp", 3, 2, 5, 10, 3, 2, 6, 15, 90, 1, 1},
    {"アルマ", "end.mid", "my2.bmp", 3, 3, 6, 6, 2, 0, 5, 19, 120, 4, 1},
    {"ロビン", "2.mid", "my3.bmp", 2, 0, 4, 25, 1, 4, 10, 12, 80, 2, 2},
    {"ヘルプ！！！", "help.mid", "my4.bmp", 3, 3, 4, 6, 9, 0, 5, 16, 100, 8, 3},
    {"ＶＩＣＴＯＲＹ", "victory.mid", "my5.bmp", 5, 1, 8, 10, 5, 2, 7, 23, 80, 0, 8},
    {"あんこくねこ", "eyeslazer.mid", "my6.bmp", 3, 1, 5, 5, 6, 0, 6, 19, 130, 4, 4},
    {"交響曲12番", "1.mid", "my7.bmp", 5, 0, 6, 4, 4, 0, 9, 9, 180, 11, 5},
    {"Ｃ・ステフ", "2.mid", "my8.bmp", 5, 0, 1, 4, 0, 4, 10, 20, 190, 13, 5},
    {"もふちゃん", "1.mid", "my9.bmp", 3, 1, 3, 5, 5, 0, 6, 18, 150, 13, 2},
};

// The awakened forms of cats 0, 1 and 2, applied over their rows when unlocked.
void Awaken(uint32_t cat, tmy& my) {
  switch (cat) {
    case 0:
      my.name = "覚醒せしテオン";
      my.shout_speed = 17, my.score_rate = 5, my.bombs = 7;
      break;
    case 1:
      my.name = "覚醒せしアルマ";
      my.combo_grace = 250, my.score_rate = 2, my.bombs = 5, my.exp_step = 5;
      break;
    case 2:
      my.name = "覚醒せしロビン";
      my.exp_step = 2, my.score_rate = 1, my.energy_max = 3, my.bombs = 2;
      break;
    default:
      break;
  }
}

int32_t AwakeFlag(const tmy& my, uint32_t cat) {
  switch (cat) {
    case 0:
      return my.awake_cat0;
    case 1:
      return my.awake_cat1;
    case 2:
      return my.awake_cat2;
    default:
      return 0;
  }
}

// The figures shown in a description (which differ from the roster in places).
struct CatInfo {
  const char* name;
  int hp, energy, energy_max, rate;
  const char* grade;
  int bombs;
  bool shout_plus;
  int stars[5];  // stability, speed, shot speed, barrier, combo grace
};

// Texts 0..8 describe the cats, 9..11 the awakened cats 0, 1 and 2.
constexpr CatInfo kInfo[12] = {
    {"テオン", 3, 3, 5, 1, "C", 3, false, {5, 2, 2, 1, 2}},
    {"アルマ", 3, 2, 6, 1, "A", 2, false, {1, 1, 3, 3, 4}},
    {"ロビン", 2, 2, 4, 2, "F", 1, false, {5, 6, 1, 2, 1}},
    {"ヘルプ！！！", 3, 3, 4, 3, "A", 9, false, {1, 3, 2, 5, 3}},
    {"ＶＩＣＴＯＲＹ", 6, 4, 8, 8, "C", 5, false, {6, 3, 5, 0, 0}},
    {"あんこくねこ", 3, 0, 5, 4, "S", 6, false, {1, 3, 4, 3, 4}},
    {"交響曲12番", 5, 0, 6, 5, "SS", 4, false, {0, 5, 0, 6, 7}},
    {"Ｃ・ステフ", 5, 0, 1, 5, "SS", 0, false, {6, 6, 5, 7, 8}},
    {"もふちゃん", 3, 1, 3, 2, "S", 5, false, {1, 3, 5, 7, 5}},
    {"覚醒せしテオン", 3, 3, 5, 5, "C", 7, true, {5, 2, 3, 1, 2}},
    {"覚醒せしアルマ", 3, 2, 6, 2, "S", 5, false, {1, 1, 3, 3, 10}},
    {"覚醒せしロビン", 2, 2, 3, 1, "SSS", 2, false, {5, 6, 1, 2, 1}},
};

// The rating labels, padded on the left with full-width spaces so that the marks line up
// in the panel's fixed-width face.
constexpr const char* kRatingLabels[5] = {"　　　　安定性", "　　　スピード", "　　　弾の速さ",
                                          "　　　　バリア", "Combo解消猶予"};

std::string Stars(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "★";
  return s;
}

std::string Description(int text) {
  const CatInfo& c = kInfo[text];
  const std::string br = "\r";
  std::string s = "★" + std::string(c.name) + br + br + std::string(content::CatTagline(text)) + br;
  s += "初期HP > " + std::to_string(c.hp) + " / 初期MP > " + std::to_string(c.energy) +
       " / 最大MP > " + std::to_string(c.energy_max) + br;
  s += "得点倍率 x" + std::to_string(c.rate) + " / レベルアップ速度 " + c.grade +
       (c.shout_plus ? " / SHOUT+2" : "") + " / ボム " + std::to_string(c.bombs) + br + br;
  for (int i = 0; i < 5; ++i) {
    s += std::string(kRatingLabels[i]) + " > " + Stars(c.stars[i]);
    if (i < 4) s += br;
  }
  return s;
}

// Loads a sprite file into a slot; a file that cannot be read leaves the slot as it was.
bool LoadSprite(Picture& slot, const std::string& path) {
  ImageResult r = LoadImageFile(path);
  if (!r.ok) return false;
  slot.bitmap = std::move(r.bitmap);
  return true;
}

}  // namespace

void Form1::ConnectCatPanel() {
  for (uint32_t i = 0; i < 9; ++i) {
    c.cat[i]->on_mouse_down = [this, i](int, int, MouseButton) { SelectCat(i); };
    c.cat[i]->on_mouse_move = [this, i](int, int) { ShowCatInfo(i); };
  }
}

void Form1::SelectCat(uint32_t i) {
  if (i > 8) return;
  const CatRow& row = kRoster[i];
  tmy& my = world.my;
  world.chosen_cat = static_cast<int32_t>(i);
  my.name = row.name;
  PlayMusic(row.music);
  my.hp = row.hp, my.energy = row.energy, my.energy_max = row.energy_max;
  my.exp_step = row.exp_step, my.bombs = row.bombs, my.stability = row.stability;
  my.speed = row.speed, my.shout_speed = row.shout_speed, my.combo_grace = row.combo_grace;
  my.barrier = row.barrier, my.score_rate = row.score_rate;
  // The awakened form needs its flag at exactly 1.
  if (AwakeFlag(my, i) == 1) Awaken(i, my);
  StartRun();
}

void Form1::ShowCatInfo(uint32_t i) {
  if (i > 8) return;
  // The description tests the flag for not 0.
  const int text =
      (i <= 2 && AwakeFlag(world.my, i) != 0) ? static_cast<int>(9 + i) : static_cast<int>(i);
  c.cat_l->text = Description(text);
}

void Form1::StartRun() {
  World& w = world;
  tmy& my = w.my;
  c.start_box->visible = false;
  c.start_box2->visible = false;
  ShowCatBackground(false);
  c.combo_l->SetMax(my.combo_grace);
  my.guard = 1, my.x = 150, my.y = 300;
  my.shout_power = my.stage_frame = my.stage = my.exp = my.level = my.score = 0;
  my.shots_fired = my.miss_count = 0;
  w.max_combo = w.combo = w.lv_bonus = 0;
  for (int i = 0; i < kBulletSlots; ++i) w.enemies[i].age = w.bullets[i].age = 0;
  w.live_bullets = 0;
  AddEffect(w, my.x, my.y, 12, "");
  w.game_over = 0;
  for (int i = 0; i < 4; ++i) w.items[i].active = 0;
  LoadCatSprites();
  LoadEnemySprites();
  w.key_left = w.key_right = w.key_up = w.key_down = 0;
  w.ending = 0;
  my.play_count = Add32(my.play_count, 1);  // wraps in 32 bits, as the game's counters do
  run_open_ = true;
  run_combo_ = 0;
  PlaySound2("start.wav");
}

void Form1::LoadCatSprites() {
  static constexpr const char* kFiles[9] = {"my.bmp",  "my2.bmp", "my3.bmp", "my4.bmp", "my5.bmp",
                                            "my6.bmp", "my7.bmp", "my8.bmp", "my9.bmp"};
  const int32_t cat = world.chosen_cat;
  if (cat < 0 || cat > 8) return;
  Picture& slot = world.sprites[kCatSprite];
  LoadSprite(slot, root() + "/cg/" + kFiles[cat]);
  slot.SetTransparentAuto();
}

void Form1::LoadEnemySprites() {
  for (int i = 0; i <= 36; ++i) {
    Picture& slot = world.sprites[i];
    LoadSprite(slot, root() + "/cg/e" + std::to_string(i) + ".bmp");
    slot.SetTransparentFixed(0x000000);
  }
  if (world.chosen_cat == 2) {
    LoadSprite(world.sprites[0], root() + "/cg/ea.bmp");
    world.sprites[0].SetTransparentFixed(0x000000);
  }
}

}  // namespace v6
