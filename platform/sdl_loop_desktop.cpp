// The window's message loop on a desktop, where the game owns the thread: it runs until the
// window closes, sleeping between ticks and events, and runs again, nested, while a modal box
// waits for its answer. A port whose frames are driven from outside (a web page's animation
// frames) replaces this file and keeps the step (sdl_events.cpp) it is made of.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/sdl_host_impl.h"

namespace v6 {

// Runs the message loop until `done` holds; a step at a time, and while no step has work,
// asleep until the next tick or event. Each look at the queue has SDL gather the window's
// and the pads' events (a handful of system calls), so a step just after a look that found
// nothing goes on without one: after a wait that ended with no event, the tick and the step
// after it; after a step that found the queue empty, the next. The wait that follows looks
// at the queue before it sleeps, and no more than two steps go by without a look.
void SdlHost::Impl::Loop(const std::function<bool()>& done) {
  SDL_Event ev;
  int unlooked = 0;  // how many steps from now may go on without looking at the queue
  for (;;) {
    PollSignals();
    if (done()) return;
    int wait = 0;
    const bool look = unlooked == 0;
    const StepDid did = Step(&wait, look);
    if (did == StepDid::Event) {
      unlooked = 0;  // more may be queued
      continue;
    }
    unlooked = look ? 1 : unlooked - 1;
    if (did == StepDid::Work) continue;
    if (SDL_WaitEventTimeout(&ev, wait)) {
      Handle(ev);
      unlooked = 0;
    } else {
      unlooked = 2;
    }
  }
}

ModalReply SdlHost::Impl::ShowModal(const ModalBox& box) {
  if (!window) return DismissReply(box);
  OpenBox open;
  open.box = &box;
  if (WaitForAnswer(open)) return open.reply;
  // Answered by the close request: say on the terminal what the box wanted to tell. Its
  // line breaks become the terminal's; the caption is named unless it is the game's.
  std::string text = v6::Shown(box.wording, box.text);
  for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) {
    const bool pair = at + 1 < text.size() && text[at + 1] == '\n';
    text.replace(at, pair ? 2 : 1, "\n  ");
  }
  const std::string caption =
      box.caption == "valkana6" ? "" : v6::Shown(box.wording, box.caption) + ": ";
  std::fprintf(stderr, "valkana6: %s%s\n", caption.c_str(), text.c_str());
  return DismissReply(box);
}

int SdlHost::Impl::Run() {
  if (!window) return 1;
  dirty = true;
  Loop([&] { return close_requested; });
  // Boxes opened while closing (a records error) wait for the player after the close
  // box, and for a further close request; after a signal nobody may be there to answer,
  // so they are answered at once.
  close_requested = close_by_signal;
  CloseClient();
  ClosePads();
  CloseWindow();
  return 0;
}

}  // namespace v6
