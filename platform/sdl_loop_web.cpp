// The window's message loop in a web page, where the browser owns the thread: each wait
// between ticks and events hands the thread back to the browser (the program's stack is kept
// aside meanwhile), so the page paints, plays and takes input while the game waits, and a
// modal box runs its nested loop as on a desktop. A page being left (closed, reloaded or
// navigated away) closes the game in order at once, records and replays written.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/sdl_host_impl.h"

namespace v6 {

namespace {
// The running host's close, for the page to call as it is left.
std::function<void()> g_close_now;
bool g_closed_by_page = false;
}  // namespace

void SdlHost::Impl::Loop(const std::function<bool()>& done) {
  SDL_Event ev;
  for (;;) {
    if (g_closed_by_page) close_requested = true;
    if (done()) return;
    int wait = 0;
    if (Step(&wait) != StepDid::Nothing) continue;
    // Back to the browser until the next tick; an event arriving meanwhile waits for the
    // next turn, at most kMaxWaitMs away.
    emscripten_sleep(static_cast<unsigned>(std::min(wait, kMaxWaitMs)));
    while (SDL_PollEvent(&ev)) Handle(ev);
  }
}

ModalReply SdlHost::Impl::ShowModal(const ModalBox& box) {
  if (!window || g_closed_by_page) return DismissReply(box);
  OpenBox open;
  open.box = &box;
  if (WaitForAnswer(open)) return open.reply;
  std::fprintf(stderr, "valkana6: %s\n", box.text.c_str());
  return DismissReply(box);
}

int SdlHost::Impl::Run() {
  if (!window) return 1;
  dirty = true;
  g_close_now = [this] {
    close_requested = true;
    CloseClient();
  };
  Loop([&] { return close_requested; });
  g_close_now = nullptr;
  if (!g_closed_by_page) {
    close_requested = false;
    CloseClient();
  }
  ClosePads();
  CloseWindow();
  return 0;
}

}  // namespace v6

// Called by the page as it is left: the game closes now, as the close box closes it (the
// records and the session's replay are written), since the page will not run again.
extern "C" EMSCRIPTEN_KEEPALIVE void v6_page_closing() {
  if (!v6::g_close_now || v6::g_closed_by_page) return;
  v6::g_closed_by_page = true;
  v6::g_close_now();
}
