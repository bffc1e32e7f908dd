// The window's menu: a dark green panel in the middle of the picture with the page's title,
// one line an entry (the selected one lit), and the prompt, in the game's own face.
#include "platform/window_menu.h"

#include <algorithm>

#include "platform/fonts.h"
#include "platform/line_break.h"

namespace v6 {
namespace {

constexpr Colour kPanel = 0x00142910, kFrame = 0x0000A800, kLit = 0x00004600;
constexpr Colour kText = 0x0000FF00, kValue = 0x00FFFFFF;
// In client pixels: 80 on the left, 460 of panel and 80 on the right make up the 620 of the client
// area. kValueLeft counts from kLeft, so values start at x = 380.
constexpr int kLeft = 80, kWidth = 460, kTop = 120, kRow = 30, kTitle = 44, kValueLeft = 300;
// A prompt wider than the panel goes on over more lines, this far apart.
constexpr int kPromptLine = 20;

Font MenuFont(int height, Colour colour, bool bold) {
  Font f;
  f.height = height;
  f.colour = colour;
  f.bold = bold;
  f.face = FontFace::Proportional;
  return f;
}

// The right and bottom edges lie outside, as the place is left + width.
bool Inside(Rect r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

Font MenuEntryFont() { return MenuFont(15, kText, true); }

// An entry's label starts 8 pixels into its place, and keeps 8 clear of the value.
int MenuLabelWidth() { return kValueLeft - 16 - 8; }

// Entry 0 spans y = 164 to 190 and entry 1 starts at 194; a click in the 4 pixels between them
// hits neither. Paint and Click both take their rows from here, so what is drawn and what is hit
// stay together.
Rect WindowMenu::EntryPlace(int i) const {
  const int top = kTop + kTitle + i * kRow;
  return Rect{kLeft + 8, top, kLeft + kWidth - 8, top + kRow - 4};
}

Rect WindowMenu::ValuePlace(int i) const {
  Rect r = EntryPlace(i);
  r.left = kLeft + kValueLeft;
  return r;
}

// Acts on the selected entry of the open page. Open() stores its page number unchecked, so it must
// be one that `pages` holds.
void WindowMenu::Take(MenuInput input) {
  if (!open_ || pages.empty()) return;
  MenuPage& p = pages[static_cast<size_t>(page_)];
  const int n = static_cast<int>(p.entries.size());
  switch (input) {
    case MenuInput::Up:
      // Adding n first keeps the sum from going negative: with 5 entries, Up from 0 gives (0 + 4)
      // % 5 = 4. An empty page is skipped, since % 0 is undefined.
      if (n > 0) selected_ = (selected_ + n - 1) % n;
      break;
    case MenuInput::Down:
      if (n > 0) selected_ = (selected_ + 1) % n;
      break;
    case MenuInput::Left:
    case MenuInput::Right:
      // On a page without entries selected_ is 0 and so is n, so this test also guards the
      // indexing.
      if (selected_ < n && p.entries[static_cast<size_t>(selected_)].change) {
        p.entries[static_cast<size_t>(selected_)].change(input == MenuInput::Left ? -1 : 1);
      }
      break;
    case MenuInput::Activate:
      if (selected_ < n) {
        MenuEntry& e = p.entries[static_cast<size_t>(selected_)];
        if (e.activate) {
          e.activate();
        } else if (e.change) {
          // An entry that has only steps goes one up, so Enter works on it too.
          e.change(1);
        }
      }
      break;
    case MenuInput::Back:
      // No trail of pages is kept: from whichever later page, Back leads to page 0.
      if (page_ != 0) {
        Open(0);
      } else {
        Hide();
      }
      break;
    case MenuInput::Close:
      Hide();
      break;
  }
}

bool WindowMenu::Click(int x, int y) {
  if (!open_ || pages.empty()) return false;
  const MenuPage& p = pages[static_cast<size_t>(page_)];
  for (int i = 0; i < static_cast<int>(p.entries.size()); ++i) {
    if (!Inside(EntryPlace(i), x, y)) continue;
    // Set before Take, which acts on the selected entry and not on a place.
    selected_ = i;
    const Rect v = ValuePlace(i);
    const MenuEntry& e = p.entries[static_cast<size_t>(i)];
    // The same condition under which Paint draws the value between "<" and ">".
    if (Inside(v, x, y) && e.change && !e.activate) {
      // The value runs from x = 380 to 532, so its middle is 456: a click at 455 steps down, one
      // at 456 up.
      Take(x < (v.left + v.right) / 2 ? MenuInput::Left : MenuInput::Right);
    } else {
      Take(MenuInput::Activate);
    }
    return true;
  }
  return false;
}

void WindowMenu::Paint(Canvas& client) const {
  if (!open_ || pages.empty()) return;
  const MenuPage& p = pages[static_cast<size_t>(page_)];
  const int n = static_cast<int>(p.entries.size());
  const Font title = MenuFont(18, kText, true), text = MenuEntryFont();
  const Font value = MenuFont(15, kValue, true);
  // Broken after wording and in the font it is drawn with, as both decide the width. The 32 leaves
  // 16 pixels clear on either side.
  const std::vector<std::string> prompt_lines =
      prompt.empty() ? std::vector<std::string>{}
                     : BreakLines(Shown(wording, prompt), value, kWidth - 32);
  // The first line takes a whole row and each further one 20 pixels: three lines need 30 + 2 * 20
  // = 70.
  const int prompt_height =
      prompt_lines.empty() ? 0 : kRow + static_cast<int>(prompt_lines.size() - 1) * kPromptLine;
  const int bottom = kTop + kTitle + n * kRow + prompt_height + 8;
  const Rect panel{kLeft, kTop, kLeft + kWidth, bottom};
  // The frame is a larger filled box; the panel painted over it leaves a border of 3 pixels.
  client.FillRect(Rect{panel.left - 3, panel.top - 3, panel.right + 3, panel.bottom + 3}, kFrame);
  client.FillRect(panel, kPanel);
  Bitmap& b = client.bitmap();
  DrawText(b, kLeft + 16, kTop + 12, title, Shown(wording, p.title), panel, TextEdges::Smooth);
  for (int i = 0; i < n; ++i) {
    const MenuEntry& e = p.entries[static_cast<size_t>(i)];
    const Rect r = EntryPlace(i);
    if (i == selected_) client.FillRect(r, kLit);
    DrawText(b, r.left + 8, r.top + 5, text, Shown(wording, e.label), r, TextEdges::Smooth);
    // Asked anew at each painting, so the menu holds no copy of a setting that could go stale.
    if (e.value) {
      const std::string v = Shown(wording, e.value());
      const std::string shown = e.change && !e.activate ? "< " + v + " >" : v;
      DrawText(b, kLeft + kValueLeft, r.top + 5, value, shown, r, TextEdges::Smooth);
    }
  }
  for (size_t i = 0; i < prompt_lines.size(); ++i) {
    DrawText(b, kLeft + 16, kTop + kTitle + n * kRow + 6 + static_cast<int>(i) * kPromptLine, value,
             prompt_lines[i], panel, TextEdges::Smooth);
  }
}

void PaintBanner(Canvas& client, const Banner& banner, const Wording* wording) {
  const Rect over = banner.over;
  if (banner.text.empty() || over.Width() <= 0 || over.Height() <= 0) return;
  const std::string text = Shown(wording, banner.text);
  const Font font = MenuFont(18, kValue, true);
  const Size size = MeasureText(font, text);
  const int height = size.height + 20, middle = (over.top + over.bottom) / 2;
  const Rect band{over.left, middle - height / 2, over.right, middle - height / 2 + height};
  // Framed above and below only, as the band already fills `over` from side to side.
  client.FillRect(Rect{band.left, band.top - 3, band.right, band.bottom + 3}, kFrame);
  client.FillRect(band, kPanel);
  // Centred, but a text too wide for that starts 8 pixels in instead of left of the field.
  const int left = over.left + std::max(8, (over.Width() - size.width) / 2);
  DrawText(client.bitmap(), left, band.top + 10, font, text, band, TextEdges::Smooth);
}

}  // namespace v6
