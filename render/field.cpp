// The play field's composition: clearing, streaks, layer merges and the enlarged copy.
#include "render/field.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/pixel_runs.h"
#include "sim/draw_kit.h"

namespace v6 {
namespace {

void ClearField(Canvas& c) {
  c.SetBrushColour(0x000000);
  c.SetPenColour(c.BrushColour());
  // A layer of the field's own size that keeps its ink is black all over afterwards either
  // way (the outline falls outside it); clearing only its inked bands is the same picture.
  if (c.TracksInk() && c.Width() == kFieldWidth && c.Height() == kFieldHeight) {
    c.ClearToBlack();
    return;
  }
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
  w.field_behind = false;
  ClearField(w.cg);
  ClearField(w.bak);
  ClearField(w.bak2);
}

void ClearLayersAndDrawStreaks(World& w) {
  // The frame begins: a copy still owed to cg2 is one nobody looked at, and this frame's
  // own takes its place.
  w.field_behind = false;
  // With an outline wider than a pixel the boxes reach past their bounds: the plain way.
  if (w.cg.PenWidth() > 1) {
    ClearLayers(w);
    DrawStreaks(w);
    return;
  }
  ClearField(w.bak);
  ClearField(w.bak2);
  // The streaks move and take their shades first, with the same draws in the same order;
  // then each row of cg is written once: black over the field, the streaks over it in turn.
  struct Box {
    int64_t x1, y1, x2, y2;
    Colour shade;
  };
  std::array<Box, kStreaks> boxes;
  Canvas& cg = w.cg;
  cg.SetBrushColour(0x000000);
  cg.SetPenColour(cg.BrushColour());
  int64_t bottom = kFieldHeight;
  for (int i = 0; i < kStreaks; ++i) {
    Streak& s = w.streaks[i];
    s.y += 2 * s.v;
    if (s.y > 500) ReseedStreak(w, s);
    const Colour shade = Flicker(w, 0x001300, 0x002400);
    cg.SetBrushColour(shade);
    cg.SetPenColour(cg.BrushColour());
    const int32_t h = s.v / 2;
    Box b{int64_t{s.x} - h, int64_t{s.y} - s.v, int64_t{s.x} + h, int64_t{s.y} + s.v, shade};
    if (b.x2 < b.x1) std::swap(b.x1, b.x2);
    if (b.y2 < b.y1) std::swap(b.y1, b.y2);
    boxes[i] = b;
    bottom = std::max(bottom, b.y2);
  }
  Bitmap& bmp = cg.bitmap();
  const int64_t width = bmp.Width();
  const int64_t rows = std::min<int64_t>(bottom, bmp.Height());
  const int64_t field_width = std::min<int64_t>(kFieldWidth, width);
  for (int64_t y = 0; y < rows; ++y) {
    Colour* row = bmp.Row(static_cast<int>(y));
    if (y < kFieldHeight) FillRun(row, field_width, 0x000000);
    for (const Box& b : boxes) {
      if (y < b.y1 || y >= b.y2) continue;
      const int64_t first = std::max<int64_t>(b.x1, 0), last = std::min(b.x2, width);
      if (first < last) FillRun(row + first, last - first, b.shade);
    }
  }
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
  if (layer.TracksInk() && layer.Width() <= kFieldWidth && layer.Height() <= kFieldHeight) {
    w.cg.OrCopy(0, 0, layer);  // only where the layer holds something
    return;
  }
  w.cg.OrCopy(0, 0, kFieldWidth, kFieldHeight, layer.bitmap(), 0, 0);
}

void ShowField(World& w, Canvas& cg2) {
  // cg stays as it is until the next frame clears it, so the copy can wait until then.
  if (w.enlarge_on_demand && &cg2 == &w.cg2) {
    w.field_behind = true;
    return;
  }
  cg2.StretchCopy({0, 0, 450, 600}, std::as_const(w.cg).bitmap(), {0, 0, kFieldWidth, kFieldHeight});
}

void CatchUpField(World& w) {
  if (!w.field_behind) return;
  w.field_behind = false;
  w.cg2.StretchCopy({0, 0, 450, 600}, std::as_const(w.cg).bitmap(), {0, 0, kFieldWidth, kFieldHeight});
}

}  // namespace v6
