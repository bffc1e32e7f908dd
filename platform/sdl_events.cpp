// One step of the window's loop: a queued event handed to the form (or to the open box, or
// taken by the host), else the paint the input called for, else the held pad buttons'
// repeats, else the timer when it is due.
#include <SDL.h>

#include <algorithm>

#include "platform/close_signals.h"
#include "platform/sdl_host_impl.h"

namespace v6 {
namespace {

// SDL key codes to the virtual-key codes the game reads; 0 for keys it ignores.
int SymbolKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return vk::Enter;
    case SDLK_ESCAPE:
      return vk::Escape;
    case SDLK_SPACE:
      return vk::Space;
    case SDLK_LEFT:
      return vk::Left;
    case SDLK_UP:
      return vk::Up;
    case SDLK_RIGHT:
      return vk::Right;
    case SDLK_DOWN:
      return vk::Down;
    default:
      break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  return 0;
}

bool MouseButtonOf(Uint8 sdl_button, MouseButton* out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      *out = MouseButton::Left;
      return true;
    case SDL_BUTTON_RIGHT:
      *out = MouseButton::Right;
      return true;
    case SDL_BUTTON_MIDDLE:
      *out = MouseButton::Middle;
      return true;
    default:
      return false;
  }
}

}  // namespace

// The game reads its own keys by their place on the keyboard, where the settings put them
// (Z, X and C where they lie on a US keyboard, whatever the layout prints on them); the
// keypad's Enter starts too. Other keys go by what they print, but never as one of the
// game's keys: only the places chosen for those play.
int SdlHost::Impl::GameKey(const SDL_Keysym& key) const {
  for (int i = 0; i < kBindableKeys; ++i) {
    if (options.remembered.keys[i] == key.scancode) return kBindableKeyTable[i].vk;
  }
  if (key.scancode == SDL_SCANCODE_KP_ENTER) return vk::Enter;
  const int code = SymbolKey(key.sym);
  for (const BindableKey& b : kBindableKeyTable) {
    if (code == b.vk) return 0;
  }
  return code;
}

// Queued events come first (unless the caller has just found the queue empty), then the
// paint they call for, then the timer when it is due; Nothing when none had work, with how
// long until the next tick or pad repeat in `wait_ms` (at most kMaxWaitMs). A late tick is
// not made up for: the next one is an interval after it.
SdlHost::Impl::StepDid SdlHost::Impl::Step(int* wait_ms, bool events) {
  SDL_Event ev;
  if (events && SDL_PollEvent(&ev)) {
    Handle(ev);
    return StepDid::Event;
  }
  if (dirty) {
    PaintNow();
    return StepDid::Work;
  }
  const int64_t now = NowMs();
  // Held gamepad buttons repeat as held keys do.
  const int64_t repeat_at = pad_keys.NextRepeatMs();
  if (repeat_at >= 0 && now >= repeat_at) {
    DeliverPadKeys(pad_keys.Repeats(now));
    return StepDid::Work;
  }
  if (ticks.Due(now)) {
    ticks.Ticked(now);
    if (client && !menu.open()) client->OnTimer();
    PaintNow();
    return StepDid::Work;
  }
  int64_t until = std::min<int64_t>(ticks.Wait(now), kMaxWaitMs);
  if (repeat_at >= 0) until = std::min(until, repeat_at - now);
  *wait_ms = static_cast<int>(until);
  return StepDid::Nothing;
}

void SdlHost::Impl::PollSignals() {
  if (TakeCloseSignal()) close_requested = close_by_signal = true;
}

// Window coordinates to the client area's; false outside the picture.
bool SdlHost::Impl::ToClient(int wx, int wy, int* x, int* y) const {
  auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  if (zoomed) {
    *x = floor_div((wx - dest.x) * kClientWidth, dest.w);
    *y = floor_div((wy - dest.y) * kClientHeight, dest.h);
  } else {
    *x = floor_div(wx - dest.x, factor);
    *y = floor_div(wy - dest.y, factor);
  }
  return *x >= 0 && *y >= 0 && *x < kClientWidth && *y < kClientHeight;
}

void SdlHost::Impl::Handle(const SDL_Event& ev) {
  OpenBox* box = boxes.empty() ? nullptr : boxes.back();
  switch (ev.type) {
    case SDL_QUIT:
      close_requested = true;
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
        close_requested = true;
      } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 ev.window.event == SDL_WINDOWEVENT_RESTORED) {
        // Uncovered or given a new surface: show the whole picture again. Before the form
        // first painted there is none yet, and the first paint shows all of it.
        if (painted) Present();
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (HandleMenuKey(ev.key)) break;
      if (HandleDisplayKey(ev.key)) break;
      if (box && options.boxes_take_input) {
        if (ev.type == SDL_KEYDOWN) HandleBoxKey(*box, ev.key);
        break;
      }
      const int code = GameKey(ev.key.keysym);
      if (code == 0 || !client) break;
      KeyToClient(code, ev.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      if (menu.open()) {
        if (down) HandleMenuMouse(ev.button);
        break;
      }
      if (box && options.boxes_take_input) {
        HandleBoxMouse(*box, ev.button, down);
        break;
      }
      MouseButton button;
      if (!client || !MouseButtonOf(ev.button.button, &button)) break;
      // A press on the black around the picture is on no control; a release goes to the
      // form wherever it is, so that a press on a control is always let go.
      int x = 0, y = 0;
      if (!ToClient(ev.button.x, ev.button.y, &x, &y) && down) break;
      if (down) {
        client->OnMouseDown(x, y, button);
      } else {
        client->OnMouseUp(x, y, button);
      }
      dirty = true;
      break;
    }
    case SDL_MOUSEMOTION: {
      if ((box && options.boxes_take_input) || !client || menu.open()) break;
      int x = 0, y = 0;
      if (!ToClient(ev.motion.x, ev.motion.y, &x, &y)) break;
      client->OnMouseMove(x, y);
      dirty = true;
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      HandlePad(ev);
      break;
    default:
      break;
  }
}

}  // namespace v6
