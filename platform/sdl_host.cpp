// The real window on SDL2: the message loop with the one timer, keys, gamepads and mouse
// handed to the form, the picture's size and fullscreen, modal boxes run in a nested loop,
// and the system's close requests (SIGTERM/SIGINT, on Windows Ctrl+C and the console's close).
#include "platform/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/close_requests.h"
#include "platform/fonts.h"
#include "platform/frame_copy.h"
#include "platform/gamepad.h"
#include "platform/modal_box.h"
#include "platform/tick_schedule.h"

namespace v6 {
namespace {

// With V6_FIRST_FRAME_SINCE set to an instant in nanoseconds since the epoch (taken by a
// measuring tool just before it starts the game), the first frame shown is reported on
// standard error as the milliseconds since that instant: start-up as the player sees it.
void ReportFirstFrame() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* since = SDL_getenv("V6_FIRST_FRAME_SINCE");
  if (!since || !*since) return;
  char* end = nullptr;
  const long long start_ns = std::strtoll(since, &end, 10);
  if (*end != '\0') return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long now_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  std::fprintf(stderr, "valkana6: first frame after %.1f ms\n", (now_ns - start_ns) / 1e6);
}

// The loop never waits longer than kMaxWaitMs, so a close request from outside the window
// (platform/close_requests.h), taken by another thread, is still seen promptly.
constexpr int kMaxWaitMs = 100;

// Lets pass the one X error that SDL's own event wait can leave behind when the window
// closes (see the end of this file). Once per program, before SDL's video starts.
void ForgiveMessagesToClosedWindows();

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

// Joins places that overlap or touch into their bounding box until none do, so that a
// control's old and new places, or a picture and its frame, are copied once.
void MergeOverlaps(std::vector<Rect>& rects) {
  auto meet = [](const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (!meet(rects[i], rects[j])) continue;
        Rect& a = rects[i];
        const Rect& b = rects[j];
        a = Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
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

  Canvas canvas{kClientWidth, kClientHeight};
  std::vector<Rect> changed;    // the places the last paint changed
  std::vector<SDL_Rect> shown;  // where they lie in the window
  bool software = false;        // the renderer draws on the CPU
  // Without a renderer, the picture is written straight into the window's surface in its
  // byte order: one pass over each changed place, enlarged on the way.
  bool direct = false;
  PixelOrder direct_order = PixelOrder::Xrgb;
  SDL_Surface* direct_surface = nullptr;  // the surface the last frame went to
  int interval_ms = 50;                   // the interval the timer starts with
  TickSchedule ticks;
  bool close_requested = false;
  bool close_by_signal = false;  // the close request came from SIGTERM or SIGINT
  bool dirty = false;            // input reached the form since the last paint
  std::vector<OpenBox*> boxes;   // open modal boxes, innermost last
  bool boxes_shown = false;      // the last paint had boxes over the form

  // Where the picture lies in the window: enlarged `factor` times, its top-left corner at
  // (dest.x, dest.y); in fullscreen centred on black.
  SDL_Rect dest{0, 0, kClientWidth, kClientHeight};
  int factor = 1;
  bool fullscreen = false;
  // Keys the host took for itself (Alt+Enter, F10, F11): their releases are its own too.
  std::vector<SDL_Scancode> host_keys;
  // The gamepads plugged in, by instance id, and what their buttons hold down.
  bool pads_started = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  GamepadKeys pad_keys;

  explicit Impl(SdlHostOptions o) : options(std::move(o)) {
    options.scale = std::clamp(options.scale, 1, 8);
    interval_ms = std::max(1, options.timer_interval);
    fullscreen = options.fullscreen;
  }

  ~Impl() {
    ClosePads();
    CloseWindow();
    if (video_started) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      // The last one out lets SDL release what it keeps for the process (its bus link).
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    if (signals_installed) EndCloseRequests();
  }

  void InstallSignals() {
    BeginCloseRequests();
    signals_installed = true;
  }

  bool Open(std::string* error) {
    // The first frame needs the fonts as much as the window: fontconfig reads its settings
    // and the faces are opened on a second thread while SDL connects to the display and
    // makes the window, and Open returns once both are done. Nothing else uses the fonts
    // before then.
    struct JoinOnReturn {
      std::thread thread;
      ~JoinOnReturn() {
        if (thread.joinable()) thread.join();
      }
    } fonts{std::thread([] { FontsAvailable(); })};
    auto fail = [&](const char* what) {
      if (error) *error = std::string(what) + ": " + SDL_GetError();
      return false;
    };
    // The host takes SIGTERM and SIGINT itself, as close requests.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Taken before anything slow, so that a close request right at launch is not lost: it
    // waits for the loop, which then closes in order (records written).
    InstallSignals();
    ForgiveMessagesToClosedWindows();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    video_started = true;
    // Without a display SDL falls back to drawing nowhere: a window no one can see that
    // never ends. Refuse unless such a driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
      if (error)
        *error = "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return false;
    }
    // A window surface made directly through the X server, not through a GL texture: the
    // picture is then written straight into what the display is sent.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Enlarged pixels stay sharp squares.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (!CreateWindow()) return fail("window");
    // Up to twice the size, one pass over each changed place, converting and enlarging
    // into the window's surface, is all the window needs, without loading a GL stack (tens
    // of milliseconds and megabytes at start-up). Larger windows try the GPU for the
    // enlargement.
    if (options.scale > 2) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer && IsSoftwareGl(renderer)) {
      // A GL rasterised on the CPU (what a virtual display offers) costs several times
      // the plain software renderer for the same picture: start again without it.
      SDL_DestroyRenderer(renderer);
      SDL_DestroyWindow(window);
      renderer = nullptr, window = nullptr;
      if (!CreateWindow()) return fail("window");
    }
    if (!renderer) direct = UseWindowSurface();
    if (!renderer && !direct) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer && !direct) return fail("renderer");
    if (direct) return FinishOpen();
    SDL_RendererInfo info{};
    software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kClientWidth, kClientHeight);
    if (!texture) return fail("texture");
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return FinishOpen();
  }

  bool FinishOpen() {
    // Gamepads are a bonus: without the subsystem the keyboard still plays. Pads already
    // plugged in arrive as device-added events, like those plugged in later.
    pads_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    PlaceImage();
    // The game reads keys, not text: no text input events.
    SDL_StopTextInput();
    SDL_ShowWindow(window);
    ticks.SetInterval(NowMs(), interval_ms);
    return true;
  }

  // Whether the window's own surface takes the picture: 32 bits a pixel in an order the
  // copy knows. Anything else goes through SDL's software renderer.
  bool UseWindowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    switch (surface->format->format) {
      case SDL_PIXELFORMAT_RGB888:
      case SDL_PIXELFORMAT_ARGB8888:
        direct_order = PixelOrder::Xrgb;
        return true;
      case SDL_PIXELFORMAT_BGR888:
      case SDL_PIXELFORMAT_ABGR8888:
        direct_order = PixelOrder::Xbgr;
        return true;
      default:
        return false;
    }
  }

  bool CreateWindow() {
    const int w = kClientWidth * options.scale, h = kClientHeight * options.scale;
    const Uint32 flags = SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window = SDL_CreateWindow(options.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, w, h, flags);
    return window != nullptr;
  }

  // Whether the renderer is GL drawn by the CPU (llvmpipe, softpipe, swrast).
  static bool IsSoftwareGl(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return false;
    if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
    if (!SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = get_string(kGlRenderer);
    if (!name) return false;
    const std::string_view n(reinterpret_cast<const char*>(name));
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
      if (n.find(soft) != std::string_view::npos) return true;
    }
    return false;
  }

  void CloseWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr, renderer = nullptr, window = nullptr, direct_surface = nullptr;
  }

  static int64_t NowMs() { return static_cast<int64_t>(SDL_GetTicks64()); }

  void SetTimerInterval(int ms) { ticks.SetInterval(NowMs(), ms); }

  // Places the picture in the window as it is now: the largest whole enlargement that
  // fits (the window's own scale in a window of that size), centred.
  void PlaceImage() {
    int w = kClientWidth * options.scale, h = kClientHeight * options.scale;
    if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return;
    if (direct) {
      SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
      if (!surface) return;
      w = surface->w, h = surface->h;
    }
    factor = std::max(1, std::min(w / kClientWidth, h / kClientHeight));
    dest = {(w - kClientWidth * factor) / 2, (h - kClientHeight * factor) / 2,
            kClientWidth * factor, kClientHeight * factor};
  }

  // Window coordinates to the client area's; false outside the picture.
  bool ToClient(int wx, int wy, int* x, int* y) const {
    auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    *x = floor_div(wx - dest.x, factor);
    *y = floor_div(wy - dest.y, factor);
    return *x >= 0 && *y >= 0 && *x < kClientWidth && *y < kClientHeight;
  }

  // Shows what is in the texture again (after the window was uncovered or resized), on
  // black where the picture does not reach.
  void Present() {
    if (direct) return PresentDirect();
    if (!renderer) return;
    PlaceImage();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);
    ReportFirstFrame();
  }

  // The player's choice of size or fullscreen, kept for the next run.
  void Remember() {
    if (options.settings_path.empty()) return;
    std::string error;
    if (!WriteDisplaySettings(options.settings_path, options.remembered, &error)) {
      std::fprintf(stderr, "valkana6: %s\n", error.c_str());
    }
  }

  // F11 and Alt+Enter: the whole screen at the desktop's resolution, or back to the window.
  void ToggleFullscreen() {
    if (!window) return;
    const bool on = !fullscreen;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      std::fprintf(stderr, "valkana6: fullscreen: %s\n", SDL_GetError());
      return;
    }
    fullscreen = on;
    if (!on) {
      SDL_SetWindowSize(window, kClientWidth * options.scale, kClientHeight * options.scale);
    }
    Present();
    options.remembered.fullscreen = on;
    Remember();
  }

  // F10: the window one size larger, 1x, 2x, 3x and round again, skipping the sizes the
  // screen has no room for. Fullscreen keeps its own size.
  void StepScale() {
    if (!window || fullscreen) return;
    int next = options.scale >= 3 ? 1 : options.scale + 1;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect room{};
    if (next > 1 && display >= 0 && SDL_GetDisplayUsableBounds(display, &room) == 0 &&
        (kClientWidth * next > room.w || kClientHeight * next > room.h)) {
      next = 1;
    }
    if (next == options.scale) return;
    options.scale = next;
    SDL_SetWindowSize(window, kClientWidth * next, kClientHeight * next);
    if (display >= 0) {
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    Present();
    options.remembered.scale = next;
    Remember();
  }

  // The host's own keys, which never reach the game: true when `key` was one.
  bool HandleDisplayKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    auto taken = std::find(host_keys.begin(), host_keys.end(), code);
    if (key.type == SDL_KEYUP) {
      if (taken == host_keys.end()) return false;
      host_keys.erase(taken);
      return true;
    }
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt_enter =
        (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
    if (!alt_enter && sym != SDLK_F11 && sym != SDLK_F10) {
      // An auto-repeat of a key taken while Alt was down stays the host's.
      return key.repeat && taken != host_keys.end();
    }
    if (taken == host_keys.end()) host_keys.push_back(code);
    if (key.repeat) return true;  // holding the key changes nothing more
    if (sym == SDLK_F10) {
      StepScale();
    } else {
      ToggleFullscreen();
    }
    return true;
  }

  // The whole picture into the window's surface, on black where it does not reach.
  void PresentDirect() {
    PlaceImage();
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return;
    direct_surface = surface;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    CopyEnlarged(canvas.bitmap(), Rect{0, 0, kClientWidth, kClientHeight}, direct_order, factor,
                 static_cast<uint8_t*>(surface->pixels), surface->pitch, dest.x, dest.y);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
    ReportFirstFrame();
  }

  // Only the `changed` places into the window's surface, which keeps the rest of the last
  // frame, and only they are sent to the display. A surface made anew (the window changed
  // size) holds nothing yet and takes the whole picture.
  void PresentChangesDirect(const std::vector<Rect>& changed) {
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return;
    if (surface != direct_surface) return PresentDirect();
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const int k = factor;
    shown.clear();
    for (const Rect& r : changed) {
      const int x = dest.x + r.left * k, y = dest.y + r.top * k;
      CopyEnlarged(canvas.bitmap(), r, direct_order, k, static_cast<uint8_t*>(surface->pixels),
                   surface->pitch, x, y);
      shown.push_back(SDL_Rect{x, y, r.Width() * k, r.Height() * k});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) != 0) {
      SDL_UpdateWindowSurface(window);
    }
    ReportFirstFrame();
  }

  // Shows a frame of which only the `changed` places differ from the last one. The software
  // renderer draws straight into the window's surface, which keeps the rest of the last
  // frame, so only those places are copied, and only they are sent to the display (a
  // present would send the whole surface, 1.6 MB at 1x, however little changed); a GL back
  // buffer holds nothing after a present and takes the whole picture.
  void PresentChanges(const std::vector<Rect>& changed) {
    if (!renderer) return;
    if (!software) return Present();
    const int k = factor;
    shown.clear();
    for (const Rect& r : changed) {
      const SDL_Rect src{r.left, r.top, r.Width(), r.Height()};
      const SDL_Rect dst{dest.x + r.left * k, dest.y + r.top * k, r.Width() * k, r.Height() * k};
      SDL_RenderCopy(renderer, texture, &src, &dst);
      shown.push_back(dst);
    }
    // The copies are queued until a flush; a surface that is gone (the window just changed
    // size) is sent whole by the present, which makes it anew.
    if (SDL_RenderFlush(renderer) != 0 ||
        SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) != 0) {
      SDL_RenderPresent(renderer);
    }
    ReportFirstFrame();
  }

  // The form repaints what changed, the open boxes go over it, only the repainted places
  // are copied into the texture, and the window is shown again only when one was.
  void PaintNow() {
    dirty = false;
    if (!texture && !direct) return;
    changed.clear();
    const Rect whole{0, 0, kClientWidth, kClientHeight};
    if (client) {
      // Boxes are painted over the form: while one is open, and once after it closed, the
      // whole client area is painted anew; otherwise only what changed.
      const bool boxes_over = !boxes.empty() || boxes_shown;
      if (boxes_over) client->Invalidate();
      client->PaintChanges(canvas, changed);
      if (boxes_over) changed.assign(1, whole);
    } else {
      canvas.bitmap().Fill(0);
      changed.assign(1, whole);
    }
    for (const OpenBox* b : boxes) PaintModalBox(canvas, *b->box, b->focused);
    boxes_shown = !boxes.empty();
    if (changed.empty()) return;
    MergeOverlaps(changed);
    if (direct) {
      PresentChangesDirect(changed);
    } else if (Upload(changed)) {
      PresentChanges(changed);
    }
  }

  // Copies the given places of the client area into the texture (0xAARRGGBB); false when
  // the texture cannot be written.
  bool Upload(const std::vector<Rect>& rects) {
    const Bitmap& bmp = canvas.bitmap();
    for (const Rect& r : rects) {
      const SDL_Rect box{r.left, r.top, r.Width(), r.Height()};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, &box, &pixels, &pitch) != 0) return false;
      CopyEnlarged(bmp, r, PixelOrder::Xrgb, 1, static_cast<uint8_t*>(pixels), pitch, 0, 0);
      SDL_UnlockTexture(texture);
    }
    return true;
  }

  void PollSignals() {
    if (TakeCloseRequest()) close_requested = close_by_signal = true;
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
    int x = 0, y = 0;
    ToClient(m.x, m.y, &x, &y);
    const int button = ModalButtonAt(*b.box, x, y);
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

  // A gamepad's buttons on an open box: Start or A's Enter or Space answers with the
  // focused button, left and right move the focus, as the keys do.
  void HandleBoxPadKey(OpenBox& b, const PadKey& k) {
    if (!k.down || k.repeat) return;
    if (k.vk == vk::Enter || k.vk == vk::Space) {
      b.answered = true;
      b.reply = ReplyOfButton(*b.box, b.focused);
    } else if ((k.vk == vk::Left || k.vk == vk::Right) && b.box->kind == ModalBox::Kind::YesNo) {
      b.focused = 3 - b.focused;
    }
    dirty = true;
  }

  // Key events from the gamepads, to the open box or to the form.
  void DeliverPadKeys(const std::vector<PadKey>& keys) {
    for (const PadKey& k : keys) {
      if (!boxes.empty() && options.boxes_take_input) {
        HandleBoxPadKey(*boxes.back(), k);
        continue;
      }
      if (!client) continue;
      if (k.down) {
        client->OnKeyDown(k.vk);
      } else {
        client->OnKeyUp(k.vk);
      }
      dirty = true;
    }
  }

  void HandlePad(const SDL_Event& ev) {
    if (ev.type == SDL_CONTROLLERDEVICEADDED) {
      if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads.count(id)) {
          SDL_GameControllerClose(pad);  // already open: the one at start-up seen twice
        } else {
          pads[id] = pad;
        }
      }
      return;
    }
    if (ev.type == SDL_CONTROLLERDEVICEREMOVED) {
      auto it = pads.find(ev.cdevice.which);
      if (it != pads.end()) {
        SDL_GameControllerClose(it->second);
        pads.erase(it);
      }
    }
    const int start = client ? client->PadStartKey() : vk::Space;
    DeliverPadKeys(pad_keys.Handle(ev, NowMs(), start));
  }

  void ClosePads() {
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    pads.clear();
    if (pads_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    pads_started = false;
  }

  void Handle(const SDL_Event& ev) {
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
          // Uncovered or given a new surface: show the whole picture again.
          Present();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (HandleDisplayKey(ev.key)) break;
        if (box && options.boxes_take_input) {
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
        if ((box && options.boxes_take_input) || !client) break;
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
      // Held gamepad buttons repeat as held keys do.
      const int64_t repeat_at = pad_keys.NextRepeatMs();
      if (repeat_at >= 0 && now >= repeat_at) {
        DeliverPadKeys(pad_keys.Repeats(now));
        continue;
      }
      if (ticks.Due(now)) {
        ticks.Ticked(now);
        if (client) client->OnTimer();
        PaintNow();
        continue;
      }
      int64_t until = std::min<int64_t>(ticks.Wait(now), kMaxWaitMs);
      if (repeat_at >= 0) until = std::min(until, repeat_at - now);
      const int wait = static_cast<int>(until);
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
    if (!open.answered) {
      // Answered by the close request: say on the terminal what the box wanted to tell.
      open.reply = DismissReply(box);
      // Its line breaks become the terminal's; the caption is named unless it is the game's.
      std::string text = box.text;
      for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) {
        const bool pair = at + 1 < text.size() && text[at + 1] == '\n';
        text.replace(at, pair ? 2 : 1, "\n  ");
      }
      const std::string caption = box.caption == "valkana6" ? "" : box.caption + ": ";
      std::fprintf(stderr, "valkana6: %s%s\n", caption.c_str(), text.c_str());
    }
    boxes.pop_back();
    dirty = true;
    return open.reply;
  }

  int Run() {
    if (!window) return 1;
    dirty = true;
    Loop([&] { return close_requested; });
    // Boxes opened while closing (a records error) wait for the player after the close
    // box, and for a further close request; after a signal nobody may be there to answer,
    // so they are answered at once.
    close_requested = close_by_signal;
    if (client) {
      client->OnClose();
      client->OnDestroy();
    }
    ClosePads();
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

void SdlHost::AnswerModal(ModalReply reply) {
  if (impl_->boxes.empty()) return;
  OpenBox& b = *impl_->boxes.back();
  b.answered = true;
  b.reply = reply;
  impl_->dirty = true;
}

void SdlHost::RequestClose() { impl_->close_requested = true; }

bool SdlHost::ReadShownFrame(Bitmap* out) {
  Impl& m = *impl_;
  if (m.factor != 1 || m.dest.x != 0 || m.dest.y != 0) return false;
  std::vector<Uint32> pixels(size_t{kClientWidth} * kClientHeight);
  const SDL_Rect all{0, 0, kClientWidth, kClientHeight};
  if (m.direct) {
    SDL_Surface* surface = m.direct_surface;
    if (!surface || surface->w < kClientWidth || surface->h < kClientHeight) return false;
    if (SDL_ConvertPixels(kClientWidth, kClientHeight, surface->format->format, surface->pixels,
                          surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                          kClientWidth * 4) != 0) {
      return false;
    }
  } else if (!m.renderer || !m.software ||
             SDL_RenderReadPixels(m.renderer, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                  kClientWidth * 4) != 0) {
    return false;
  }
  out->Resize(kClientWidth, kClientHeight);
  for (int y = 0; y < kClientHeight; ++y) {
    Colour* row = out->Row(y);
    for (int x = 0; x < kClientWidth; ++x) {
      const Uint32 p = pixels[static_cast<size_t>(y) * kClientWidth + x];
      row[x] = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
    }
  }
  return true;
}

}  // namespace v6

// X11, last in the file so that Xlib's macros (None, Bool, Status, ...) reach nothing above.
//
// SDL ends its wait for events by sending the window a message over a second link to the X
// server, also when the event came in on the waiting thread itself. The host closes the window
// straight after such an event (a box's last key or click, the close button), and the server
// may take the window's destruction first and answer the message with BadWindow. SDL reads
// that answer as it shuts down, and Xlib's default handler would print it and end the program
// with status 1, before the host is done. A message to a window that is gone has nobody to
// reach, so that error is let pass; every other one goes on to the handler that was there
// before (in the end Xlib's default, which ends the program). Put in before SDL's video
// starts, the handler is the one SDL passes errors on to, and the one SDL puts back before
// it closes its links.
#if defined(__unix__) && __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace v6 {
namespace {

XErrorHandler g_earlier_x_errors = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_earlier_x_errors ? g_earlier_x_errors(display, error) : 0;
}

bool InstallXErrorHandler() {
  // The Xlib that SDL uses (already loaded when SDL links it); kept open for good, since
  // the handler stays in it. Without one there is no X server to answer anything.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
  if (!xlib) return false;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  const auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (!set) return false;
  g_earlier_x_errors = set(OnXError);
  return true;
}

void ForgiveMessagesToClosedWindows() {
  static const bool installed = InstallXErrorHandler();
  (void)installed;
}

}  // namespace
}  // namespace v6
#else
namespace v6 {
namespace {
void ForgiveMessagesToClosedWindows() {}
}  // namespace
}  // namespace v6
#endif
