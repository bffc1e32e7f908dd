// The play field's composition: clearing, streaks, layer merges and the enlarged copy.
#include "render/field.h"

#include "sim/draw_kit.h"

namespace v6 {
namespace {

void ClearField(Canvas& c) {
  c.SetBrushColour(0x000000);
  c.SetPenColour(c.BrushColour());
  c.Rectangle(0, 0, kFieldWidth, kFieldHeight);
}

void ReseedStreak(World& w, Streak& s) {
  s.y = -100;
  s.v = w.R(100) + 50;
  s.x = w.R(300);
}

}  // namespace

void StartStreaks(World& w) {
  for (int i = 0; i < kStreaks; ++i) ReseedStreak(w, w.streaks[i]);
}

void ClearLayers(World& w) {
  ClearField(w.cg);
  ClearField(w.bak);
  ClearField(w.bak2);
}

void DrawStreaks(World& w) {
  for (int i = 0; i < kStreaks; ++i) {
    Streak& s = w.streaks[i];
    s.y += 2 * s.v;
    if (s.y > 500) ReseedStreak(w, s);
    // The two dark greens flicker from frame to frame.
    const Colour shade = Flicker(w, 0x001300, 0x002400);
    w.cg.SetBrushColour(shade);
    w.cg.SetPenColour(w.cg.BrushColour());
    const int32_t h = s.v / 2;
    w.cg.Rectangle(s.x - h, s.y - s.v, s.x + h, s.y + s.v);
  }
}

void MergeLayer(World& w, const Canvas& layer) {
  w.cg.OrCopy(0, 0, kFieldWidth, kFieldHeight, layer.bitmap(), 0, 0);
}

void ShowField(const World& w, Canvas& cg2) {
  cg2.StretchCopy({0, 0, 450, 600}, w.cg.bitmap(), {0, 0, kFieldWidth, kFieldHeight});
}

}  // namespace v6
