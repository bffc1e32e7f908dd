// The modal message box as a plain desktop dialog: grey face, caption bar, the message in
// lines broken by the Japanese rules, and one or two push buttons, all text drawn with smooth
// edges; the painter and the hit test share one layout.
#include "platform/modal_box.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/fonts.h"

namespace v6 {
namespace {

constexpr Colour kFace = Rgb(0xF0, 0xF0, 0xF0);
constexpr Colour kLight = Rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kShadow = Rgb(0xA0, 0xA0, 0xA0);
constexpr Colour kDark = Rgb(0x40, 0x40, 0x40);
constexpr Colour kCaptionBar = Rgb(0x1C, 0x3C, 0x8C);
constexpr Colour kCaptionText = Rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kText = Rgb(0, 0, 0);

constexpr int kBorder = 2;
constexpr int kCaptionHeight = 20;
constexpr int kPad = 14;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 10;
constexpr int kMinWidth = 180;
constexpr int kMaxWidth = kClientWidth - 20;
constexpr int kMaxTextWidth = kMaxWidth - 2 * kBorder - 2 * kPad;
static_assert(kMaxTextWidth == kModalMaxTextWidth);

Font TextFont() { return ModalTextFont(); }

Font CaptionFont() {
  Font f = TextFont();
  f.bold = true;
  f.colour = kCaptionText;
  return f;
}

// The box sets its lines a little apart, more than the labels and memos do.
int BoxLineHeight(const Font& f) { return std::max(MeasureText(f, "Ag").height, f.height) + 4; }

// Length of the UTF-8 sequence that starts with byte c.
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

// A button label as shown: "&" marks the next character as the access key and is not
// drawn; "&&" is a literal ampersand. `key_at` receives the byte offset of the marked
// character in the shown text (or npos).
std::string ShownLabel(std::string_view label, size_t* key_at) {
  std::string out;
  *key_at = std::string::npos;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&' && i + 1 < label.size()) {
      ++i;
      if (label[i] != '&' && *key_at == std::string::npos) *key_at = out.size();
    }
    out += label[i];
  }
  return out;
}

void HLine(Canvas& c, int x1, int x2, int y, Colour col) { c.FillRect({x1, y, x2, y + 1}, col); }
void VLine(Canvas& c, int x, int y1, int y2, Colour col) { c.FillRect({x, y1, x + 1, y2}, col); }

// A raised edge: light on the top and left, dark on the bottom and right.
void RaisedEdge(Canvas& c, Rect r) {
  HLine(c, r.left, r.right, r.top, kLight);
  VLine(c, r.left, r.top, r.bottom, kLight);
  HLine(c, r.left, r.right, r.bottom - 1, kDark);
  VLine(c, r.right - 1, r.top, r.bottom, kDark);
  HLine(c, r.left + 1, r.right - 1, r.bottom - 2, kShadow);
  VLine(c, r.right - 2, r.top + 1, r.bottom - 1, kShadow);
}

// The focus mark of the default button: a dotted rectangle inside it.
void FocusMark(Canvas& c, Rect r) {
  for (int x = r.left; x < r.right; x += 2) {
    c.FillRect({x, r.top, x + 1, r.top + 1}, kDark);
    c.FillRect({x, r.bottom - 1, x + 1, r.bottom}, kDark);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    c.FillRect({r.left, y, r.left + 1, y + 1}, kDark);
    c.FillRect({r.right - 1, y, r.right, y + 1}, kDark);
  }
}

void PaintButton(Canvas& c, Rect r, const std::string& label, bool focused) {
  c.FillRect(r, kFace);
  if (focused) {
    // The default button wears a dark frame around its edge.
    HLine(c, r.left, r.right, r.top, kDark);
    HLine(c, r.left, r.right, r.bottom - 1, kDark);
    VLine(c, r.left, r.top, r.bottom, kDark);
    VLine(c, r.right - 1, r.top, r.bottom, kDark);
    RaisedEdge(c, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    FocusMark(c, {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
  } else {
    RaisedEdge(c, r);
  }
  const Font f = TextFont();
  size_t key_at;
  const std::string shown = ShownLabel(label, &key_at);
  const Size size = MeasureText(f, shown);
  const int x = r.left + (r.Width() - size.width) / 2;
  const int y = r.top + (r.Height() - size.height) / 2;
  DrawText(c.bitmap(), x, y, f, shown, r, TextEdges::Smooth);
  if (key_at != std::string::npos) {
    // The access key is underlined.
    const int kx = x + MeasureText(f, shown.substr(0, key_at)).width;
    const size_t n = Utf8Length(static_cast<unsigned char>(shown[key_at]));
    const int kw = MeasureText(f, shown.substr(key_at, n)).width;
    if (kw > 0) HLine(c, kx, kx + kw, y + size.height - 1, kText);
  }
}

bool Inside(const Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

Font ModalTextFont() {
  Font f;
  f.height = 12;
  f.colour = kText;
  f.face = FontFace::Proportional;
  return f;
}

ModalLayout LayOutModalBox(const ModalBox& box) {
  ModalLayout l;
  const Font text_font = TextFont();
  // Broken where the widest box would run out, so the width still follows the longest line.
  l.caption_text = Shown(box.wording, box.caption);
  l.lines = TextLines(text_font, Shown(box.wording, box.text), kMaxTextWidth, true);
  l.line_height = BoxLineHeight(text_font);
  int text_w = 0;
  for (const std::string& line : l.lines)
    text_w = std::max(text_w, MeasureText(text_font, line).width);
  const int caption_w = MeasureText(CaptionFont(), l.caption_text).width;

  l.buttons = box.kind == ModalBox::Kind::YesNo ? 2 : 1;
  if (l.buttons == 2) {
    l.label[0] = Shown(box.wording, box.yes_label);
    l.label[1] = Shown(box.wording, box.no_label);
  } else {
    l.label[0] = "OK";
  }
  int button_w = kButtonWidth;
  for (int i = 0; i < l.buttons; ++i) {
    size_t key_at;
    button_w =
        std::max(button_w, MeasureText(text_font, ShownLabel(l.label[i], &key_at)).width + 16);
  }
  const int row_w = l.buttons * button_w + (l.buttons - 1) * kButtonGap;

  const int inner_w = std::max({text_w, row_w, caption_w + 8});
  const int width = std::clamp(inner_w + 2 * kPad + 2 * kBorder, kMinWidth, kMaxWidth);
  const int text_h = static_cast<int>(l.lines.size()) * l.line_height;
  const int height = std::min(
      kClientHeight, 2 * kBorder + kCaptionHeight + kPad + text_h + kPad + kButtonHeight + kPad);
  const int left = (kClientWidth - width) / 2, top = (kClientHeight - height) / 2;
  l.frame = {left, top, left + width, top + height};
  l.caption = {left + kBorder, top + kBorder, left + width - kBorder,
               top + kBorder + kCaptionHeight};
  l.text_left = left + (width - text_w) / 2;
  l.text_top = l.caption.bottom + kPad;

  const int row_left = left + (width - row_w) / 2;
  const int row_top = top + height - kBorder - kPad - kButtonHeight;
  for (int i = 0; i < l.buttons; ++i) {
    const int x = row_left + i * (button_w + kButtonGap);
    l.button[i] = {x, row_top, x + button_w, row_top + kButtonHeight};
  }
  l.text_area = {left + kBorder, l.caption.bottom, left + width - kBorder, row_top - 2};
  return l;
}

int ModalButtonAt(const ModalBox& box, int x, int y) {
  const ModalLayout l = LayOutModalBox(box);
  for (int i = 0; i < l.buttons; ++i) {
    if (Inside(l.button[i], x, y)) return i + 1;
  }
  return 0;
}

void PaintModalBox(Canvas& client, const ModalBox& box, int focused) {
  const ModalLayout l = LayOutModalBox(box);
  const Rect& f = l.frame;
  client.FillRect(f, kFace);
  // Outer frame: a dark line, then a raised edge inside it.
  HLine(client, f.left, f.right, f.top, kShadow);
  VLine(client, f.left, f.top, f.bottom, kShadow);
  HLine(client, f.left, f.right, f.bottom - 1, kDark);
  VLine(client, f.right - 1, f.top, f.bottom, kDark);
  HLine(client, f.left + 1, f.right - 1, f.top + 1, kLight);
  VLine(client, f.left + 1, f.top + 1, f.bottom - 1, kLight);

  client.FillRect(l.caption, kCaptionBar);
  const Font cap = CaptionFont();
  const int cap_y = l.caption.top + (kCaptionHeight - MeasureText(cap, l.caption_text).height) / 2;
  DrawText(client.bitmap(), l.caption.left + 6, cap_y, cap, l.caption_text, l.caption,
           TextEdges::Smooth);

  const Font text = TextFont();
  int y = l.text_top;
  for (const std::string& line : l.lines) {
    if (!line.empty())
      DrawText(client.bitmap(), l.text_left, y, text, line, l.text_area, TextEdges::Smooth);
    y += l.line_height;
  }
  for (int i = 0; i < l.buttons; ++i) {
    PaintButton(client, l.button[i], l.label[i], focused == i + 1);
  }
}

}  // namespace v6
