// Adding to the effect list: a ring of entries 0 to 499 that overwrites its oldest.
#include "sim/effect_list.h"

namespace v6 {

void AddEffect(World& w, int32_t x, int32_t y, int32_t kind, const std::string& text) {
  w.fx_pos = w.fx_pos >= 0 && w.fx_pos < kEffectEntries - 1 ? w.fx_pos + 1 : 0;
  Effect& e = w.fx[w.fx_pos];
  e.age = 1;
  e.x = x;
  e.y = y;
  e.kind = kind;
  e.text = text;
}

}  // namespace v6
