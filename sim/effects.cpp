// The effect list: the per-frame step that ages and draws its entries, the kinds' lives
// and images, the pop-up texts and the zoom that opens a stage.
#include "sim/effects.h"

#include <algorithm>
#include <optional>

#include "platform/cp932.h"
#include "sim/effect_barrier.h"
#include "sim/effect_draw.h"
#include "sim/shell.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// The text shimmer by a mod 10.
constexpr Colour kShimmer[10] = {0xF0ECE6, 0xD0C5B3, 0xBBAB91, 0xA6926F, 0x8F7B58,
                                 0x716146, 0x8F7B58, 0xA6926F, 0xBBAB91, 0xD0C5B3};

// Item messages and the staff roll rise one pixel a frame.
void DrawFloatText(World& w, const EffectFrame& f, const std::string& text) {
  Canvas& c = w.bak;
  c.SetBrushClear();
  c.SetFontSize(10);
  c.font().bold = true;
  c.font().colour = kShimmer[f.a % 10];
  c.TextOut(f.x, f.y - f.a, w.wording ? w.wording->Say(text) : text);
}

// The length of a text in bytes of the Japanese code page, where ASCII (the points of a
// score) is one byte a character, as in UTF-8.
int64_t Cp932Bytes(const std::string& text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  return static_cast<int64_t>(ascii ? text.size() : Utf8ToCp932(text).size());
}

// Score pop-ups grow with the length of the text in bytes of the Japanese code page. One
// left out by the look sets the canvas up all the same, so what is drawn next is the same.
void DrawScoreText(World& w, const EffectFrame& f, const std::string& text, bool shown) {
  const int64_t bytes = Cp932Bytes(text);
  Canvas& c = w.bak;
  c.SetFontSize(static_cast<int>(std::min<int64_t>(2 * bytes + 4, 40)));
  c.SetBrushClear();
  c.font().bold = true;
  c.font().colour = kShimmer[f.a % 10];
  if (shown) c.TextOut(f.x, f.y - f.a - 10, text);
}

// Whether entry `i`, a score pop-up, is drawn this frame: with fewer pop-ups chosen, one in
// n of them, counted as each first shows (at age 2), and none with none.
bool PopupShown(World& w, int i, int32_t age) {
  FieldLook& look = w.look;
  if (look.popups_every == 1) return true;
  if (look.popups_every <= 0) return false;
  uint8_t& hidden = look.popup_hidden[static_cast<size_t>(i)];
  if (age == 2) {
    hidden = look.popups_counted % static_cast<uint32_t>(look.popups_every) != 0 ? 1 : 0;
    ++look.popups_counted;
  }
  return hidden == 0;
}

// The field zooms out of a narrow central strip, crossed by thin vertical bars. In the
// last frame the source reaches 10 pixels past the top and left edges; that band is black.
void DrawStageZoom(World& w, const EffectFrame& f) {
  Canvas& c = w.cg;
  const int32_t m = 150 - 10 * f.a;
  c.StretchCopy({0, 0, 300, 400}, c.bitmap(), {m, m, 300 - m, 400 - m});
  w.shell->Repaint();
  c.SetBrushColour(Flicker(w, 0x007500, 0x000000));
  c.SetPenColour(c.BrushColour());
  c.SetPenWidth(1 + w.R(2));
  for (int i = 0; i < 11; ++i) {
    const int32_t col = w.R(320);
    c.Rectangle(col - w.R(10), 0, col + 1, 400);
  }
}

// Lives: an entry ends after age `life` (it is drawn at ages 2 .. life + 1).
constexpr std::optional<int32_t> kNeverEnds;

// Draws one entry of a known kind and returns its life; an unknown kind draws nothing and
// never ends.
std::optional<int32_t> StepKind(World& w, int32_t kind, const EffectFrame& f,
                                const std::string& text, bool shown) {
  // clang-format off
  switch (kind) {
    case 2: DrawPinkBurst(w, f); return 30;
    case 3: DrawPinkDebris(w, f); return 40;
    case 4: DrawFloatText(w, f, text); return 450;
    case 5: DrawScoreText(w, f, text, shown); return 30;
    case 7: DrawLightning(w, f, 7); return kNeverEnds;
    case 8: return StepBarrier(w, f);
    case 9: DrawSparkle(w, f); return 14;
    case 10: DrawHitFlash(w, f); return 25;
    case 11: DrawDeathBurst(w, f); return 15;
    case 12: DrawStageZoom(w, f); return 15;
    case 13: DrawGreenBars(w, f); return 15;
    case 14: DrawShockwave(w, f, 14); return 40;
    case 15: DrawRoseBurst(w, f); return 30;
    case 16: DrawStarRing(w, f); return 30;
    case 17: DrawCrossStar(w, f); return 20;
    case 18: DrawNovaRing(w, f); return 20;
    case 19: DrawSquareBurst(w, f); return 15;
    case 20: DrawCrossMark(w, f); return 15;
    case 27: DrawLightning(w, f, 27); return kNeverEnds;
    case 28: DrawBlueBurst(w, f); return 30;
    case 29: DrawShockwave(w, f, 29); return 40;
    default: return kNeverEnds;
  }
  // clang-format on
}

}  // namespace

void StepEffects(World& w) {
  for (int i = 0; i < kEffectEntries; ++i) {
    Effect& e = w.fx[i];
    if (e.age < 1) continue;
    e.age = Add32(e.age, 1);
    // The entry draws with what it started its step with: the barrier's sparkles may wrap
    // the list onto its own slot while it strikes.
    const EffectFrame f{e.age, e.x, e.y};
    const int32_t kind = e.kind;
    const bool shown = kind != 5 || PopupShown(w, i, f.a);
    // The text kinds add no entry while they draw, so their text stays in place.
    const std::optional<int32_t> life = StepKind(w, kind, f, e.text, shown);
    if (life && f.a > *life) w.fx[i].age = 0;
    w.bak.SetBrushSolid();
  }
}

}  // namespace v6
