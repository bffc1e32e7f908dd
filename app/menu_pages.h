// The game's own pages of the window's menu (F1): practice from a stage already reached,
// the table of best runs, and how to play. The window owns the menu; these pages only read
// the form and start a practice run through the recorder, so that the replay keeps it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/window_menu.h"

namespace v6 {

class Form1;
class ReplayRecorder;

// Where the pages' entries lead: the form shown, and the recorder that stands before it.
struct GamePagesLinks {
  Form1* form = nullptr;
  ReplayRecorder* recorder = nullptr;
  int32_t stage = 0;  // the practice entry's choice: a stage 0..6
  uint32_t cat = 0;   // and a cat 0..8
  // Told when the menu has started a practice run of that stage.
  std::function<void(int32_t stage)> on_practice;
};

// Adds the three pages after those the menu has, and an entry for each on its first page
// (before its last entry, the one that closes it).
void AddGamePages(WindowMenu& menu, GamePagesLinks& links);

}  // namespace v6
