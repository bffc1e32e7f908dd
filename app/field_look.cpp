// The looks to the world, and the banner over the field.
#include "app/field_look.h"

#include "app/form.h"

namespace v6 {

void ApplyLook(World& world, const LookChoices& look) {
  world.look.outlined_bullets = look.outline;
  world.look.popups_every = look.popups;
}

Banner FieldBanner(const Form1& form, const std::function<std::string(int vk)>& key_name) {
  Banner banner;
  const Form1::Controls& c = form.c;
  if (c.start_box->visible || !c.cg2->visible) return banner;
  const World& w = form.world;
  banner.over =
      Rect{c.cg2->left, c.cg2->top, c.cg2->left + c.cg2->width, c.cg2->top + c.cg2->height};
  // Paused, X does nothing even after a game over: going on comes first.
  if (w.paused) {
    banner.text = "一時停止中 — " + key_name(vk::Space) + "で再開";
  } else if (w.game_over && !w.ending) {
    banner.text =
        "GAME OVER — " + key_name(vk::X) + (form.practising() ? "でもう一度練習" : "でタイトルへ");
  }
  return banner;
}

}  // namespace v6
