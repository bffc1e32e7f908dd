// The real window on SDL2: the message loop with the one timer, keys and mouse handed to
// the form, modal boxes run in a nested loop, and SIGTERM/SIGINT taken as close requests.
#include "platform/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#include "platform/modal_box.h"

namespace v6 {
namespace {

// Set by the signal handlers; the loop turns it into a close request. The loop never waits
// longer than kMaxWaitMs, so a signal taken by another thread is still seen promptly.
volatile std::sig_atomic_t g_close_signal = 0;
constexpr int kMaxWaitMs = 100;

extern "C" void OnCloseSignal(int) { g_close_signal = 1; }

// SDL key codes to the virtual-key codes the game reads; 0 for keys it ignores.
int VirtualKey(SDL_Keycode sym) {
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

// One open modal box and how far its answer has got.
struct OpenBox {
  const ModalBox* box = nullptr;
  int focused = 1;  // the button Enter presses
  int pressed = 0;  // the button the mouse went down on, answered when it comes up there
  bool answered = false;
  ModalReply reply = ModalReply::Ok;
};

ModalReply ReplyOfButton(const ModalBox& box, int button) {
  if (box.kind == ModalBox::Kind::Ok) return ModalReply::Ok;
  return button == 2 ? ModalReply::No : ModalReply::Yes;
}

// What a box answers when it is dismissed: Escape or a close request.
ModalReply DismissReply(const ModalBox& box) {
  return box.kind == ModalBox::Kind::Ok ? ModalReply::Ok : ModalReply::No;
}

}  // namespace

struct SdlHost::Impl {
  SdlHostOptions options;
  WindowClient* client = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool video_started = false;
  bool signals_installed = false;
  struct sigaction old_term {};
  struct sigaction old_int {};

  Canvas canvas{kClientWidth, kClientHeight};
  int interval_ms = 50;
  int64_t next_tick_ms = 0;
  bool close_requested = false;
  bool dirty = false;           // input reached the form since the last paint
  std::vector<OpenBox*> boxes;  // open modal boxes, innermost last

  explicit Impl(SdlHostOptions o) : options(std::move(o)) {
    options.scale = std::clamp(options.scale, 1, 8);
    interval_ms = std::max(1, options.timer_interval);
  }

  ~Impl() {
    CloseWindow();
    if (video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (signals_installed) {
      sigaction(SIGTERM, &old_term, nullptr);
      sigaction(SIGINT, &old_int, nullptr);
    }
  }

  void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a signal cuts the wait short
    sigaction(SIGTERM, &sa, &old_term);
    sigaction(SIGINT, &sa, &old_int);
    signals_installed = true;
  }

  bool Open(std::string* error) {
    auto fail = [&](const char* what) {
      if (error) *error = std::string(what) + ": " + SDL_GetError();
      return false;
    };
    // The host takes SIGTERM and SIGINT itself, as close requests.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    video_started = true;
    InstallSignals();
    const int w = kClientWidth * options.scale, h = kClientHeight * options.scale;
    window = SDL_CreateWindow(options.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (!window) return fail("window");
    // Enlarged pixels stay sharp squares.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return fail("renderer");
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kClientWidth, kClientHeight);
    if (!texture) return fail("texture");
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // The game reads keys, not text: no text input events.
    SDL_StopTextInput();
    next_tick_ms = NowMs() + interval_ms;
    return true;
  }

  void CloseWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr, renderer = nullptr, window = nullptr;
  }

  static int64_t NowMs() { return static_cast<int64_t>(SDL_GetTicks64()); }

  void SetTimerInterval(int ms) {
    interval_ms = std::max(1, ms);
    next_tick_ms = NowMs() + interval_ms;
  }

  // Shows what is in the texture again (after the window was uncovered).
  void Present() {
    if (!renderer) return;
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  // The form paints the client area, the open boxes go over it, and the result is shown.
  void PaintNow() {
    dirty = false;
    if (!texture) return;
    if (client) {
      client->Paint(canvas);
    } else {
      canvas.bitmap().Fill(0);
    }
    for (const OpenBox* b : boxes) PaintModalBox(canvas, *b->box, b->focused);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    const Bitmap& bmp = canvas.bitmap();
    for (int y = 0; y < kClientHeight; ++y) {
      const Colour* src = bmp.Row(y);
      auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
      for (int x = 0; x < kClientWidth; ++x) {
        const Colour c = src[x];  // 0x00BBGGRR to 0xAARRGGBB
        dst[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
      }
    }
    SDL_UnlockTexture(texture);
    Present();
  }

  void PollSignals() {
    if (g_close_signal) {
      g_close_signal = 0;
      close_requested = true;
    }
  }

  void HandleBoxKey(OpenBox& b, const SDL_KeyboardEvent& key) {
    if (key.repeat) return;  // a held key does not answer a box that opened under it
    const ModalBox& box = *b.box;
    const bool yes_no = box.kind == ModalBox::Kind::YesNo;
    auto answer = [&](ModalReply r) { b.answered = true, b.reply = r; };
    switch (key.keysym.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE:
        answer(ReplyOfButton(box, b.focused));
        break;
      case SDLK_ESCAPE:
        answer(DismissReply(box));
        break;
      case SDLK_y:
        if (yes_no) answer(ModalReply::Yes);
        break;
      case SDLK_n:
        if (yes_no) answer(ModalReply::No);
        break;
      case SDLK_LEFT:
      case SDLK_RIGHT:
      case SDLK_TAB:
        if (yes_no) b.focused = 3 - b.focused;
        break;
      default:
        break;
    }
    dirty = true;
  }

  void HandleBoxMouse(OpenBox& b, const SDL_MouseButtonEvent& m, bool down) {
    if (m.button != SDL_BUTTON_LEFT) return;
    const int button = ModalButtonAt(*b.box, m.x / options.scale, m.y / options.scale);
    if (down) {
      b.pressed = button;
      if (button != 0) b.focused = button;
    } else {
      if (button != 0 && button == b.pressed) {
        b.answered = true;
        b.reply = ReplyOfButton(*b.box, button);
      }
      b.pressed = 0;
    }
    dirty = true;
  }

  void Handle(const SDL_Event& ev) {
    OpenBox* box = boxes.empty() ? nullptr : boxes.back();
    const int scale = options.scale;
    switch (ev.type) {
      case SDL_QUIT:
        close_requested = true;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
          close_requested = true;
        } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Present();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (box) {
          if (ev.type == SDL_KEYDOWN) HandleBoxKey(*box, ev.key);
          break;
        }
        const int code = VirtualKey(ev.key.keysym.sym);
        if (code == 0 || !client) break;
        if (ev.type == SDL_KEYDOWN) {
          client->OnKeyDown(code);
        } else {
          client->OnKeyUp(code);
        }
        dirty = true;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        if (box) {
          HandleBoxMouse(*box, ev.button, down);
          break;
        }
        MouseButton button;
        if (!client || !MouseButtonOf(ev.button.button, &button)) break;
        const int x = ev.button.x / scale, y = ev.button.y / scale;
        if (down) {
          client->OnMouseDown(x, y, button);
        } else {
          client->OnMouseUp(x, y, button);
        }
        dirty = true;
        break;
      }
      case SDL_MOUSEMOTION:
        if (box || !client) break;
        client->OnMouseMove(ev.motion.x / scale, ev.motion.y / scale);
        dirty = true;
        break;
      default:
        break;
    }
  }

  // Runs the message loop until `done` holds. Queued events come first, then the paint
  // they call for, then the timer when it is due; otherwise the loop sleeps until the next
  // tick or event. A late tick is not made up for: the next one is an interval after it.
  void Loop(const std::function<bool()>& done) {
    SDL_Event ev;
    for (;;) {
      PollSignals();
      if (done()) return;
      if (SDL_PollEvent(&ev)) {
        Handle(ev);
        continue;
      }
      if (dirty) {
        PaintNow();
        continue;
      }
      const int64_t now = NowMs();
      if (now >= next_tick_ms) {
        next_tick_ms = now + interval_ms;
        if (client) client->OnTimer();
        PaintNow();
        continue;
      }
      const int wait = static_cast<int>(std::min<int64_t>(next_tick_ms - now, kMaxWaitMs));
      if (SDL_WaitEventTimeout(&ev, wait)) Handle(ev);
    }
  }

  ModalReply ShowModal(const ModalBox& box) {
    OpenBox open;
    open.box = &box;
    if (!window) return DismissReply(box);
    boxes.push_back(&open);
    dirty = true;
    Loop([&] { return open.answered || close_requested; });
    if (!open.answered) open.reply = DismissReply(box);
    boxes.pop_back();
    dirty = true;
    return open.reply;
  }

  int Run() {
    if (!window) return 1;
    dirty = true;
    Loop([&] { return close_requested; });
    // Boxes opened while closing (a records error) work again; a further close request
    // answers them.
    close_requested = false;
    if (client) {
      client->OnClose();
      client->OnDestroy();
    }
    CloseWindow();
    return 0;
  }
};

SdlHost::SdlHost(SdlHostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
SdlHost::~SdlHost() = default;

bool SdlHost::Open(std::string* error) { return impl_->Open(error); }
void SdlHost::SetClient(WindowClient* client) { impl_->client = client; }
int SdlHost::Run() { return impl_->Run(); }

int64_t SdlHost::NowMs() { return Impl::NowMs(); }

void SdlHost::SetCaption(const std::string& utf8) {
  impl_->options.caption = utf8;
  if (impl_->window) SDL_SetWindowTitle(impl_->window, utf8.c_str());
}

void SdlHost::SetTimerInterval(int ms) { impl_->SetTimerInterval(ms); }
void SdlHost::Repaint() { impl_->PaintNow(); }
ModalReply SdlHost::ShowModal(const ModalBox& box) { return impl_->ShowModal(box); }

}  // namespace v6
