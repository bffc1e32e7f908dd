// The game's own pages of the window's menu (F1): practice from a stage already reached,
// the table of best runs, how to play, and the replays to watch. The window owns the menu;
// these pages only read the form and start a practice run through the recorder, so that
// the replay keeps it, or ask for a replay to be watched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
  // Watching a replay: the file to play (checked whole already), whether one plays now,
  // and the end of it. Without `watch` there is no page of replays.
  std::function<void(const std::string& path)> watch;
  std::function<bool()> watching;
  std::function<void()> stop_watching;
};

// How many replays a page of the list shows.
inline constexpr int kReplaysAPage = 9;

// Adds the game's pages after those the menu has, and an entry for each on its first page
// (before its last entry, the one that closes it). While a replay plays, only an entry
// that stops it.
void AddGamePages(WindowMenu& menu, GamePagesLinks& links);

}  // namespace v6
