// Key presses and releases on the main window: the cat panel's cursor and choice, the
// return to the title after a run, the held-key flags, shouts, shots, the energy barrier,
// the blue bomb and pause.
#include "app/form.h"
#include "sim/effect_list.h"
#include "sim/score.h"
#include "sim/weapons.h"
#include "sim/wrap.h"

namespace v6 {

void Form1::OpenCatPanel() {
  PlaySound1("1.wav");
  ShowCatBackground(true);
  c.start_box2->visible = true;
  PlayMusic("cats.mid");
}

void Form1::FormKeyDown(int key) {
  World& w = world;
  tmy& my = w.my;

  if (key == vk::Enter && c.start_box2->visible) {
    SelectCat(static_cast<uint32_t>(cat_cursor));
    return;
  }
  if (key == vk::Enter && c.start_box->visible) OpenCatPanel();
  if ((key == vk::Left || key == vk::Right) && c.start_box2->visible) {
    PlaySound2("sel.wav");
    cat_cursor = Add32(cat_cursor, key == vk::Left ? -1 : 1);
    if (cat_cursor < 0) cat_cursor = 0;
    if (cat_cursor > 8) cat_cursor = 8;
    if (cat_cursor >= 1 && !c.cat[cat_cursor]->visible) cat_cursor = 0;
    ShowCatInfo(static_cast<uint32_t>(cat_cursor));
    return;
  }
  if (key == vk::X && w.game_over && !w.paused && (!w.ending || my.stage_frame >= 100)) {
    w.shot_key = 0;
    // Practice goes again from the same stage instead of back to the title.
    if (practising()) {
      StartPractice(practice_stage_, practice_cat_);
      return;
    }
    PlayMusic("not");
    c.start_box->visible = true;
    return;
  }
  if (w.game_over) return;

  if (!w.paused) {
    if (key == vk::Left) w.key_left = 1;
    if (key == vk::Up) w.key_up = 1;
    if (key == vk::Right) w.key_right = 1;
    if (key == vk::Down) w.key_down = 1;
  }
  if (key == vk::Z && w.shout_key == 0 && !w.paused) {
    w.shout_key = 1;
    FireShout(w);
  }
  if (key == vk::X && w.shot_key == 0 && my.energy == 0 && !w.paused) {
    w.shot_key = 1;
    FireShot(w);
  }
  // No held-key guard: every auto-repeat of X spends one more energy point.
  if (key == vk::X && my.energy > 0 && !w.paused) {
    PlaySound3("up.wav");
    my.energy -= 1;
    AddEffect(w, my.x, my.y, 8, "");
  }
  if (key == vk::C && my.bombs > 0 && !w.paused) {
    PlaySound2("bluebom.wav");
    my.bombs -= 1;
    UseBomb(w);
  }
  if (key == vk::Space) {
    PlaySound3("no.wav");
    w.paused = !w.paused;
  }
}

void Form1::FormKeyUp(int key) {
  World& w = world;
  if (w.game_over) return;
  if (key == vk::Left) w.key_left = 0;
  if (key == vk::Up) w.key_up = 0;
  if (key == vk::Right) w.key_right = 0;
  if (key == vk::Down) w.key_down = 0;
  if (key == vk::Z) w.shout_key = 0;
  if (key == vk::X) w.shot_key = 0;
}

}  // namespace v6
