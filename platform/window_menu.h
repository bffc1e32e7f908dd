// The window's own menu, drawn over the game's picture with the game's canvas and font: pages
// of entries, each a line with a label and a value that the arrows, the mouse or a pad
// change. It knows nothing of the game or of SDL: whoever opens it fills its pages (the
// settings, the keys; later more) with what each entry shows and does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/wording.h"

namespace v6 {

struct MenuEntry {
  std::string label;                   // held in the game's language, shown in the wording's
  std::function<std::string()> value;  // what it is set to now ("" for none)
  // Left (-1) and Right (+1): the value one step down or up. Null: the arrows do nothing.
  std::function<void(int step)> change;
  // Enter, a click or the pad's A: null for an entry whose arrows are all it does.
  std::function<void()> activate;
};

struct MenuPage {
  std::string title;
  std::vector<MenuEntry> entries;
};

// What the menu takes from the keyboard, the mouse and a pad, in its own terms.
enum class MenuInput { Up, Down, Left, Right, Activate, Back, Close };

class WindowMenu {
 public:
  // The pages, the first of which opens; entries may open others with Open().
  std::vector<MenuPage> pages;
  const Wording* wording = nullptr;
  // A line under the entries ("press a key"...), "" for none; one wider than the panel is
  // broken over more lines.
  std::string prompt;

  bool open() const { return open_; }
  int page() const { return page_; }
  int selected() const { return selected_; }
  void Show() { open_ = true, page_ = 0, selected_ = 0, prompt.clear(); }
  void Hide() { open_ = false, prompt.clear(); }
  // Another page, its first entry selected and no prompt; Back returns to the first page.
  void Open(int page) { page_ = page, selected_ = 0, prompt.clear(); }

  // One input; the entry's change or activate is called. Back on the first page closes.
  void Take(MenuInput input);
  // A click at client (x, y): on an entry's value, its left half steps down and its right
  // half up; elsewhere on an entry it is selected and activated. False when it is on no
  // entry.
  bool Click(int x, int y);

  // Draws the open page over what is in `client` (620 x 650).
  void Paint(Canvas& client) const;
  // Where entry i of the open page lies in client coordinates, and its value part.
  Rect EntryPlace(int i) const;
  Rect ValuePlace(int i) const;

 private:
  bool open_ = false;
  int page_ = 0, selected_ = 0;
};

// The face of the menu's entries, and the room an entry's label has before the column of
// its value: what a page sizes labels of its own making by.
Font MenuEntryFont();
int MenuLabelWidth();

// A line the window lays over the game's picture: the text as the game holds it ("" for
// none), shown across the middle of `over` (the play field).
struct Banner {
  std::string text;
  Rect over;
};

// Draws the banner in the menu's colours and face, worded by `wording`: only the window's
// picture takes it, never the game's own images.
void PaintBanner(Canvas& client, const Banner& banner, const Wording* wording);

}  // namespace v6
