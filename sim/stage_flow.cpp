// The stage flow: the clear-bonus lines of a stage's end and what they pay, the next
// stage with its zoom and music, the last stage's GAME CLEAR and the ending, and game over.
#include "sim/stage_flow.h"

#include <string>

#include "audio/sound.h"
#include "sim/effect_list.h"
#include "sim/field.h"
#include "sim/shell.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

enum class Shown : int8_t { Always, Combo500, NoMiss };
enum class Pays : int8_t { Nothing, HpAndEnergy, Penalty, Bomb };
enum class Says : int8_t { Fixed, MaxCombo, ShotsFired, Penalty };

// One line of the clear bonus: drawn at (10, y) in every frame from `from` on while its
// condition holds, and paying once, in the frame `paid_at`.
struct BonusLine {
  int32_t from;
  Shown shown;
  Says says;
  const char* text;   // the whole text, or what comes before the number
  const char* after;  // what follows the number
  int32_t y;
  int32_t paid_at;
  Pays pays;
};

// clang-format off
constexpr BonusLine kBonusLines[] = {
    {1010, Shown::Always,   Says::Fixed,      "<<CLEAR BONUS>> HP+1 エナジー+1", "",   30, 1015, Pays::HpAndEnergy},
    {1020, Shown::Always,   Says::MaxCombo,   "最大コンボ数：",                 "Combo", 50, 0,  Pays::Nothing},
    {1030, Shown::Combo500, Says::Fixed,      "<<COMBO BONUS>> HP+1 エナジー+1", "",   70, 1030, Pays::HpAndEnergy},
    {1040, Shown::Always,   Says::ShotsFired, "出弾総数：",                     "発",  90, 0,    Pays::Nothing},
    {1050, Shown::Always,   Says::Penalty,    "　　減点：－",                   "点",  110, 1050, Pays::Penalty},
    {1060, Shown::NoMiss,   Says::Fixed,      "<<NoMiss BONUS>> ブルーボム+1",   "",   130, 1060, Pays::Bomb},
};
// clang-format on

// The music of a new stage, by R(5).
constexpr const char* kStageMusic[5] = {"1.mid", "newpower.mid", "trueearth.mid", "hito.mid",
                                        "hosi.mid"};

bool IsShown(const World& w, Shown s) {
  switch (s) {
    case Shown::Always:
      return true;
    case Shown::Combo500:
      return w.max_combo >= 500;
    case Shown::NoMiss:
      return w.my.miss_count == 0;
  }
  return false;
}

std::string TextOf(const World& w, const BonusLine& line) {
  std::string number;
  switch (line.says) {
    case Says::Fixed:
      return line.text;
    case Says::MaxCombo:
      number = std::to_string(w.max_combo);
      break;
    case Says::ShotsFired:
      number = std::to_string(w.my.shots_fired);
      break;
    case Says::Penalty:
      number = std::to_string(Mul32(w.my.shots_fired, 100));
      break;
  }
  std::string text = line.text;
  text += number;
  text += line.after;
  return text;
}

void Pay(World& w, Pays pays) {
  tmy& my = w.my;
  switch (pays) {
    case Pays::Nothing:
      break;
    case Pays::HpAndEnergy:
      my.hp = Add32(my.hp, 1);
      my.energy = Add32(my.energy, 1);
      break;
    case Pays::Penalty:  // may take the score below 0; the best score stays
      my.score = Sub32(my.score, Mul32(my.shots_fired, 100));
      break;
    case Pays::Bomb:
      my.bombs = Add32(my.bombs, 1);
      break;
  }
}

// The visible field zooms into its centre, eleven passes of 1.25 each, shown at once.
void ZoomField(World& w) {
  CatchUpField(w);
  for (int pass = 0; pass < 11; ++pass) {
    w.cg2.StretchCopy({0, 0, 450, 600}, w.cg2.bitmap(), {45, 60, 405, 540});
    w.shell->Repaint();
  }
}

}  // namespace

void DrawClearBonus(World& w) {
  const int32_t f = w.my.stage_frame;
  for (const BonusLine& line : kBonusLines) {
    if (f < line.from || !IsShown(w, line.shown)) continue;
    const std::string text = TextOf(w, line);
    w.bak.TextOut(10, line.y, w.wording ? w.wording->Say(text) : text);
    if (f == line.paid_at) Pay(w, line.pays);
  }
}

void StartStage(World& w) {
  tmy& my = w.my;
  ZoomField(w);
  if (my.stage >= 6) {
    // The box is modal: frames go on behind it, and the ending starts once it is closed.
    w.shell->ShowMessage("GAME CLEAR!!");
    my.stage = 7;
    my.stage_frame = 0;
    w.game_over = 1;
    w.ending = 1;
    my.hp = 0;
    my.guard = 0;
    w.sound->PlayMusic("end.mid");
    w.shell->RunEnded();
    return;
  }
  my.stage = Add32(my.stage, 1);
  my.stage_frame = my.miss_count = my.shots_fired = 0;
  w.combo = w.lv_bonus = w.max_combo = 0;
  AddEffect(w, my.x, my.y, 12, "");
  w.sound->PlaySound(2, "start.wav");
  w.sound->PlayMusic(kStageMusic[w.R(5)]);
}

void GameOver(World& w) {
  w.sound->PlaySound(3, "over.wav");
  w.game_over = 1;
  w.sound->PlayMusic("not");
  w.shell->RunEnded();
}

}  // namespace v6
