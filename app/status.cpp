// The status column's refresh: the frame counters, the clamps and gauge countdowns that
// run just before each frame, the status texts, and then the frame itself.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "app/form.h"
#include "sim/frame.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// `n` marks in a row, but never more than `most`: a label cannot show more marks than it
// is pixels wide, however small they are drawn (a test's `set` can ask for billions).
struct Marks {
  std::string_view mark;
  int32_t n, most;
};

// A label's text is written anew every frame into the string it already has.
void Put(std::string& out, std::string_view piece) { out += piece; }
void Put(std::string& out, int32_t number) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}
void Put(std::string& out, const Marks& m) {
  for (int32_t i = 0; i < std::min(m.n, m.most); ++i) out += m.mark;
}
template <class... Pieces>
void SetText(std::string& out, const Pieces&... pieces) {
  out.clear();
  (Put(out, pieces), ...);
}

}  // namespace

void Form1::SetLvBonusGaugeMax(int32_t max) { c.lv_bonus_l2->SetMax(max); }

void Form1::UpdateStatus() {
  if (c.start_box->visible) return;
  World& w = world;
  tmy& my = w.my;

  w.frame_tick = Add32(w.frame_tick, 1);
  if (w.frame_tick > 999) w.frame_tick = 0;
  my.stage_frame = Add32(my.stage_frame, 1);
  if (my.stage_frame >= 1000 && my.stage_frame <= 1009) my.stage_frame = 1000;
  if (my.stage > my.best_stage) my.best_stage = my.stage;
  if (my.energy_max < my.energy) my.energy = my.energy_max;
  if (my.hp > 9) my.hp = 9;

  const std::string_view s = "\r";
  const int32_t most = c.state_l->width;
  SetText(c.state_l->text, "名前", my.name, s, s, "HP:", my.hp, s, s,
          "エナジー:", Marks{"★", my.energy, most}, s, s, "ブルーボム:", Marks{"Φ", my.bombs, most},
          s, s, "弾:", my.shots_fired, s, s, "STAGE:", Add32(my.stage, 1), s,
          "距離:", my.stage_frame, "Km", s, s, "スコア:", my.score, "pt.", s,
          "(Hi-score:", my.hi_score, "pt.)");

  w.combo_gauge = Sub32(w.combo_gauge, 2);
  if (w.combo_gauge <= 0) w.combo_gauge = 0, w.combo = 1;
  SetText(c.combo_l2->text, "コンボ:", w.combo, s, "(最大コンボ:", w.max_combo, ")");
  c.combo_l->SetProgress(w.combo_gauge);

  w.lv_bonus_gauge = Sub32(w.lv_bonus_gauge, 1);
  if (w.lv_bonus_gauge <= 0) w.lv_bonus_gauge = 0, w.lv_bonus = 1;
  SetText(c.lv_bonus_l->text, "LV BONUS: x", w.lv_bonus);
  c.lv_bonus_l2->SetProgress(w.lv_bonus_gauge);

  const int32_t need = Add32(Mul32(my.level, my.exp_step), 10);
  SetText(c.lv_l2->text, "LV:", my.level, s, "Exp.:", my.exp, "/", need);
  c.lv_l->SetProgress(my.exp);
  c.lv_l->SetMax(need);

  NoteRunCombo();
  StepFrame(w);
}

}  // namespace v6
