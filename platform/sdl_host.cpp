// The real window on SDL2, its public face and its start-up: SDL's video, the window, and the
// way its picture is shown (straight into the window's surface, or through a renderer). The
// rest of the host is one file a subject (see platform/sdl_host_impl.h).
#include "platform/sdl_host.h"

#include <SDL.h>
#include <stdlib.h>
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>

#include "platform/close_signals.h"
#include "platform/first_frame_hold.h"
#include "platform/fonts.h"
#include "platform/sdl_host_impl.h"
#include "platform/threads.h"
#include "platform/x11_error_guard.h"

namespace v6 {
namespace {

// SDL keeps the screensaver off through the desktop's session bus. Where the environment
// names none (a bare X server, a session without a bus), the bus library would start one of
// its own for the display: it forks the game to run dbus-launch, right as SDL's video
// starts, while the start-up's threads (the fonts' lookup, the decoding) are busy. The
// child has only the forking thread, and where it needs a lock that another thread held at
// that moment (the sanitizers' allocator is such a lock) it never reaches the launcher,
// while the game waits for its answer for ever, with no window. A bus started for the game
// alone has nobody on it to keep the screensaver off anyway: without a bus named in the
// environment or at its usual place, none is asked for.
void AskForNoBusOfOurOwn() {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  const char* named = SDL_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named && *named) return;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) return;
  // An address of no kind the library knows: asking for the bus fails at once.
  SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#endif
}

}  // namespace

SdlHost::Impl::Impl(SdlHostOptions o) : options(std::move(o)) {
  options.scale = std::clamp(options.scale, 1, 8);
  interval_ms = std::max(1, options.timer_interval);
  fullscreen = options.fullscreen;
  // The window's class reaches SDL through the environment. It is written here, before the
  // game starts its threads (the start files' decoding, the fonts' lookup): their libraries
  // read the environment, and a read while it is being written can land in freed memory.
  if (!options.window_class.empty()) {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.window_class.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.window_class.c_str(), 0);
  }
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  // The game reads keys, never text, so it has no use for compose sequences. Without this,
  // SDL's video start opens the X input method, which reads the locale's whole compose table
  // (half a megabyte, a character at a time, each behind a lock once the game has threads):
  // the longest single step before the first frame. An empty table instead, unless the
  // player has named one.
  SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
  AskForNoBusOfOurOwn();
}

SdlHost::Impl::~Impl() {
  ReleaseFirstFrameHold();
  ClosePads();
  CloseWindow();
  if (video_started) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last one out lets SDL release what it keeps for the process (its bus link).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  if (signals_installed) RestoreCloseSignals();
}

namespace {

// Why no display took the window: none is named, or the one named does not answer.
std::string NoDisplayReason() {
  const char* x = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  std::string named;
  if (x && *x) named += std::string("DISPLAY=") + x;
  if (wayland && *wayland)
    named += std::string(named.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
  if (named.empty()) {
    return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  return "no display to open the window on: none answers at " + named;
}

}  // namespace

bool SdlHost::Impl::Open(std::string* error) {
  // The first frame needs the fonts as much as the window: fontconfig reads its settings
  // and the faces are opened on a second thread while SDL connects to the display and
  // makes the window, and Open returns once both are done. Nothing else uses the fonts
  // before then.
  struct JoinOnReturn {
    std::thread thread;
    ~JoinOnReturn() {
      if (thread.joinable()) thread.join();
    }
  } fonts;
  // The music's loading waits for the first frame instead of competing with it.
  HoldUntilFirstFrame();
  if constexpr (kHasThreads) {
    fonts.thread = std::thread([] { FontsAvailable(); });
  } else {
    FontsAvailable();
  }
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return false;
  };
  // The host takes SIGTERM and SIGINT itself, as close requests.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Taken before anything slow, so that a close request right at launch is not lost: it
  // waits for the loop, which then closes in order (records written).
  InstallCloseSignals();
  signals_installed = true;
  ForgiveMessagesToClosedWindows();
#ifndef _WIN32
  // X11 or Wayland: a display is named in the environment, or there is none. (Windows
  // always has its desktop.)
  if (const char* driver = SDL_getenv("SDL_VIDEODRIVER"); !driver || !*driver) {
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool on_x = x && *x, on_wayland = wayland && *wayland;
    if (!on_x && !on_wayland) {
      if (error) *error = NoDisplayReason();
      return false;
    }
    // Outside a Wayland session SDL would still try Wayland when X fails, and its library
    // prints its own complaint (about XDG_RUNTIME_DIR) before the game can say what is
    // wrong: only X is tried there.
    if (!on_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // Only X was tried, and its display does not answer.
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
      if (error) *error = NoDisplayReason();
      return false;
    }
    return fail("SDL video");
  }
  video_started = true;
  // Without a display SDL falls back to drawing nowhere: a window no one can see that
  // never ends. Refuse unless such a driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver ? driver : "";
  // (An SDL_VIDEODRIVER set but empty asks for none.)
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((name == "offscreen" || name == "dummy") && !(asked && *asked)) {
    if (error) *error = NoDisplayReason();
    return false;
  }
  // A window surface made directly through the X server, not through a GL texture: the
  // picture is then written straight into what the display is sent.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Enlarged pixels stay sharp squares.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  ChooseWindowSize();
  if (!CreateWindow()) return fail("window");
  // Up to twice the size, one pass over each changed place, converting and enlarging
  // into the window's surface, is all the window needs, without loading a GL stack (tens
  // of milliseconds and megabytes at start-up). Larger windows try the GPU for the
  // enlargement.
  if (window_h > 2 * kClientHeight) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  }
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
  software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kClientWidth, kClientHeight);
  if (!texture) return fail("texture");
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  return FinishOpen();
}

bool SdlHost::Impl::FinishOpen() {
  PlaceImage();
  // The game reads keys, not text: no text input events.
  SDL_StopTextInput();
  SDL_ShowWindow(window);
  ticks.SetInterval(NowMs(), interval_ms);
  return true;
}

// Whether the window's own surface takes the picture: 32 bits a pixel in an order the
// copy knows. Anything else goes through SDL's software renderer.
bool SdlHost::Impl::UseWindowSurface() {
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

bool SdlHost::Impl::CreateWindow() {
  const int w = window_w, h = window_h;
  const Uint32 flags = SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window = SDL_CreateWindow(options.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            w, h, flags);
  if (window && options.icon_rgba && options.icon_size > 0) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(options.icon_rgba), options.icon_size, options.icon_size, 32,
        4 * options.icon_size, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  return window != nullptr;
}

// Whether the renderer is GL drawn by the CPU (llvmpipe, softpipe, swrast).
bool SdlHost::Impl::IsSoftwareGl(SDL_Renderer* r) {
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

void SdlHost::Impl::CloseWindow() {
  if (zoom_target) SDL_DestroyTexture(zoom_target);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  zoom_target = nullptr, zoom_target_factor = 0;
  if (window) SDL_DestroyWindow(window);
  texture = nullptr, renderer = nullptr, window = nullptr, direct_surface = nullptr;
}

SdlHost::SdlHost(SdlHostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
SdlHost::~SdlHost() = default;

bool SdlHost::Open(std::string* error) { return impl_->Open(error); }
void SdlHost::SetClient(WindowClient* client) { impl_->client = client; }
int SdlHost::Run() { return impl_->Run(); }

int64_t SdlHost::NowMs() { return impl_->GameNowMs(); }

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

void SdlHost::SetBoxesTakeInput(bool take) { impl_->options.boxes_take_input = take; }

bool SdlHost::ReadShownFrame(Bitmap* out) { return impl_->ReadShownFrame(out); }

}  // namespace v6
