// The play field's composition: clearing, streaks, layer merges and the enlarged copy.
#include "sim/field.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/pixel_runs.h"
#include "sim/bullets.h"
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

// The frame begins: a copy still owed to cg2 from cg is one nobody looked at, and this
// frame's own takes its place; a field kept whole stays what cg2 stands for.
void DropOwedCopy(World& w) {
  if (!w.keep_shown_field) w.field_behind = false;
}

}  // namespace

void StartStreaks(World& w) {
  for (int i = 0; i < kStreaks; ++i) ReseedStreak(w, w.streaks[i]);
}

void ClearLayers(World& w) {
  DropOwedCopy(w);
  ClearField(w.cg);
  ClearField(w.bak);
  ClearField(w.bak2);
}

void ClearLayersAndDrawStreaks(World& w) {
  DropOwedCopy(w);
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
  // Rows between two box edges are alike: for each such band of rows, the row's final runs
  // are worked out once (the last streak over a column wins, black under none inside the
  // field, the rest untouched), and each of its rows is written once, run by run.
  if (cg.Blind()) return;  // a frame nobody sees: the moves and draws are all it needs
  Bitmap& bmp = cg.bitmap();
  const int64_t width = bmp.Width();
  const int64_t rows = std::min<int64_t>(bottom, bmp.Height());
  const int64_t field_width = std::min<int64_t>(kFieldWidth, width);
  std::array<int64_t, 2 * kStreaks + 3> edges;
  size_t n_edges = 0;
  edges[n_edges++] = 0;
  edges[n_edges++] = std::min<int64_t>(kFieldHeight, rows);
  edges[n_edges++] = rows;
  for (const Box& b : boxes) {
    edges[n_edges++] = std::clamp<int64_t>(b.y1, 0, rows);
    edges[n_edges++] = std::clamp<int64_t>(b.y2, 0, rows);
  }
  std::sort(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(n_edges));
  struct Run {
    int64_t first, last;  // columns first .. last-1
    Colour colour;
  };
  std::array<int64_t, 2 * kStreaks + 2> cuts;
  std::array<Run, 2 * kStreaks + 1> runs;
  std::array<const Box*, kStreaks> over;
  for (size_t e = 0; e + 1 < n_edges; ++e) {
    const int64_t top = edges[e], end = edges[e + 1];
    if (top >= end) continue;
    const bool in_field = top < kFieldHeight;
    // The streaks over these rows, in drawing order, and the columns where what covers the
    // row can change.
    size_t n_over = 0, n_cuts = 0;
    if (in_field) cuts[n_cuts++] = 0, cuts[n_cuts++] = field_width;
    for (const Box& b : boxes) {
      if (b.y1 > top || b.y2 < end) continue;
      const int64_t first = std::max<int64_t>(b.x1, 0), last = std::min(b.x2, width);
      if (first >= last) continue;
      over[n_over++] = &b;
      cuts[n_cuts++] = first, cuts[n_cuts++] = last;
    }
    std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(n_cuts));
    size_t n_runs = 0;
    for (size_t c = 0; c + 1 < n_cuts; ++c) {
      const int64_t first = cuts[c], last = cuts[c + 1];
      if (first >= last) continue;
      bool covered = in_field && first < field_width;
      Colour colour = 0x000000;
      for (size_t k = n_over; k-- > 0;) {  // the last streak drawn over the columns wins
        if (over[k]->x1 <= first && over[k]->x2 >= last) {
          covered = true;
          colour = over[k]->shade;
          break;
        }
      }
      if (!covered) continue;
      if (n_runs > 0 && runs[n_runs - 1].last == first && runs[n_runs - 1].colour == colour) {
        runs[n_runs - 1].last = last;
      } else {
        runs[n_runs++] = Run{first, last, colour};
      }
    }
    for (int64_t y = top; y < end; ++y) {
      Colour* row = bmp.Row(static_cast<int>(y));
      for (size_t r = 0; r < n_runs; ++r)
        FillRun(row + runs[r].first, runs[r].last - runs[r].first, runs[r].colour);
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

void StepBulletsOutlined(World& w) {
  // A frame nobody sees writes no pixel: the bullets' moves and draws are all it needs.
  if (w.cg.Blind()) {
    StepBullets(w);
    MergeLayer(w, w.bak2);
    return;
  }
  // The field as it is before the bullets, on cg and on bak2 (the shots, the shouts, the
  // barrier); then the bullets alone on both, their cores on cg and their glow on bak2.
  // Only the field is taken: what cg holds beside it nobody sees, and is drawn as always.
  FieldLook& look = w.look;
  Bitmap& cg = w.cg.bitmap();
  const int width = std::min(cg.Width(), kFieldWidth);
  const int height = std::min(cg.Height(), kFieldHeight);
  Bitmap& out = look.under_cg;
  if (out.Width() != width || out.Height() != height) out.Resize(width, height);
  for (int y = 0; y < height; ++y) std::copy(cg.Row(y), cg.Row(y) + width, out.Row(y));
  look.under_bak2 = std::as_const(w.bak2).bitmap();
  w.cg.FillRect(Rect{0, 0, width, height}, 0);
  w.bak2.ClearToBlack();
  StepBullets(w);
  MergeLayer(w, w.bak2);
  // The field without them, merged as always; every pixel beside a bullet's, across or
  // corner to corner, dark; the bullets' own pixels over it as they are, unmixed.
  constexpr Colour kOutline = Rgb(8, 0, 16);
  const Bitmap& bullets = std::as_const(w.cg).bitmap();
  const Bitmap& under = look.under_bak2;
  for (int y = 0; y < std::min(height, under.Height()); ++y) {
    const Colour* from = under.Row(y);
    Colour* row = out.Row(y);
    for (int x = 0; x < std::min(width, under.Width()); ++x) row[x] |= from[x];
  }
  for (int y = 0; y < height; ++y) {
    const Colour* row = bullets.Row(y);
    for (int x = 0; x < width; ++x) {
      if (row[x] == 0) continue;
      for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, height - 1); ++yy) {
        const Colour* near = bullets.Row(yy);
        Colour* dark = out.Row(yy);
        for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, width - 1); ++xx) {
          if (near[xx] == 0) dark[xx] = kOutline;
        }
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    const Colour* row = bullets.Row(y);
    Colour* to = out.Row(y);
    for (int x = 0; x < width; ++x) {
      if (row[x] != 0) to[x] = row[x];
    }
  }
  w.cg.Copy(0, 0, width, height, out, 0, 0);
}

void ShowField(World& w, Canvas& cg2) {
  if (w.keep_shown_field && &cg2 == &w.cg2) {
    if (w.cg.Blind()) return;  // nothing was drawn: the field shown stays
    Bitmap& drawn = w.cg.bitmap();
    if (w.shown_field.Width() == drawn.Width() && w.shown_field.Height() == drawn.Height()) {
      std::swap(drawn, w.shown_field);
    } else {
      w.shown_field = drawn;  // the first frame: nothing to swap with yet
    }
    ++w.shown_field_version;
    w.field_behind = true;
    return;
  }
  // cg stays as it is until the next frame clears it, so the copy can wait until then.
  if (w.enlarge_on_demand && &cg2 == &w.cg2) {
    w.field_behind = true;
    return;
  }
  cg2.StretchCopy({0, 0, 450, 600}, std::as_const(w.cg).bitmap(),
                  {0, 0, kFieldWidth, kFieldHeight});
}

void SetFieldUnseen(World& w, bool unseen) {
  for (Canvas* c : {&w.cg, &w.bak, &w.bak2, &w.cg2}) c->SetBlind(unseen);
}

void CatchUpField(World& w) {
  // While nothing is seen cg2 keeps the field it showed, and still owes the copy after.
  if (!w.field_behind || w.cg2.Blind()) return;
  w.field_behind = false;
  const Bitmap& field = w.keep_shown_field ? w.shown_field : std::as_const(w.cg).bitmap();
  w.cg2.StretchCopy({0, 0, 450, 600}, field, {0, 0, kFieldWidth, kFieldHeight});
}

}  // namespace v6
