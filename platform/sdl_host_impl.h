// The window host's inside, shared by its files (never included outside the window host):
// the window and how its picture is shown, the timer, the open boxes and the pads. Each
// subject is one file:
//   sdl_host.cpp             the public face, start-up (which way the picture is shown)
//   sdl_loop_desktop.cpp     the blocking message loop, its nested run for a box, the end
//   sdl_events.cpp           one step of the loop: events, paint, pad repeats, the timer
//   sdl_paint.cpp            painting the form and boxes, the changed places to the window
//   sdl_present_surface.cpp  the picture written straight into the window's surface
//   sdl_present_renderer.cpp the picture through an SDL renderer's texture
//   sdl_display_keys.cpp     F10 (size) and F11/Alt+Enter (fullscreen), kept for next time
//   sdl_boxes.cpp            keys, clicks and pad buttons on an open box
//   sdl_pads.cpp             plugging pads in and out, their keys to the form
//   close_signals_*.cpp      the system's close requests (SIGTERM/SIGINT)
//   x11_error_guard.cpp      the one X error a closing window may leave behind
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/frame_copy.h"
#include "platform/gamepad.h"
#include "platform/sdl_host.h"
#include "platform/tick_schedule.h"
#include "platform/window_menu.h"

namespace v6 {

// One open modal box and how far its answer has got.
struct OpenBox {
  const ModalBox* box = nullptr;
  int focused = 1;  // the button Enter presses
  int pressed = 0;  // the button the mouse went down on, answered when it comes up there
  bool answered = false;
  ModalReply reply = ModalReply::Ok;
};

// What a box answers to its button 1 or 2, and when it is dismissed (Escape or a close
// request).
ModalReply ReplyOfButton(const ModalBox& box, int button);
ModalReply DismissReply(const ModalBox& box);

// With V6_FIRST_FRAME_SINCE set to an instant in nanoseconds since the epoch (taken by a
// measuring tool just before it starts the game), the first frame shown is reported on
// standard error as the milliseconds since that instant: start-up as the player sees it.
void ReportFirstFrame();

// The loop never waits longer than this, so that a close signal taken by another thread is
// still seen promptly.
constexpr int kMaxWaitMs = 100;

struct SdlHost::Impl {
  SdlHostOptions options;
  WindowClient* client = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // By a fraction on a GPU: the texture enlarged by the next whole factor into this one,
  // which the GPU then spreads over the window smoothly, so only its blocks' edges mix.
  SDL_Texture* zoom_target = nullptr;
  int zoom_target_factor = 0;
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
  bool banner_shown = false;     // the last paint had a banner over the field
  bool painted = false;          // the form has painted the picture at least once
  // The picture the form left out of the client area in the last paint, which the window
  // takes straight from its source, and the drawing of it the window shows.
  std::optional<DirectPicture> direct_picture;
  uint64_t direct_version_shown = 0;

  // Where the picture lies in the window: enlarged `factor` times, its top-left corner at
  // (dest.x, dest.y); in fullscreen centred on black.
  SDL_Rect dest{0, 0, kClientWidth, kClientHeight};
  int factor = 1;
  // By a fraction (fit scaling, a size no whole factor gives): each side spread over the
  // window's pixels, sharp, instead of the whole factor.
  bool zoomed = false;
  ZoomAxis zoom_across, zoom_down;
  // The window's size when it is not on the whole screen.
  int window_w = kClientWidth, window_h = kClientHeight;
  bool fullscreen = false;
  // Keys the host took for itself (Alt+Enter, F10, F11): their releases are its own too.
  std::vector<SDL_Scancode> host_keys;
  // The gamepads plugged in, by instance id, and what their buttons hold down.
  bool pads_tried = false;  // pads are looked for once the first frame is shown
  bool pads_started = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  GamepadKeys pad_keys;

  // The window's own menu (F1): while it is open the game's clock stands still and nothing
  // reaches the game. `binding` is the key waiting for a place ("press a key"), or -1.
  WindowMenu menu;
  bool menu_shown = false;  // the last paint had the menu over the form
  int binding = -1;
  bool pausing = false;
  int64_t paused_since = 0, paused_total = 0;
  std::vector<int> held;  // the game's keys the form has been given down and not yet up

  explicit Impl(SdlHostOptions o);
  ~Impl();

  static int64_t NowMs() { return static_cast<int64_t>(SDL_GetTicks64()); }
  // The game's clock: the window's, less the time the menu stood open.
  int64_t GameNowMs() const {
    return NowMs() - paused_total - (pausing ? NowMs() - paused_since : 0);
  }
  void SetTimerInterval(int ms) { ticks.SetInterval(NowMs(), ms); }

  // sdl_host.cpp: start-up.
  bool Open(std::string* error);
  bool FinishOpen();
  bool CreateWindow();
  bool UseWindowSurface();
  static bool IsSoftwareGl(SDL_Renderer* r);
  void CloseWindow();

  // sdl_loop_desktop.cpp (in a web page, sdl_loop_web.cpp): the loop.
  void Loop(const std::function<bool()>& done);
  ModalReply ShowModal(const ModalBox& box);
  int Run();
  // The form closes as the close box closes it (its close writes the records and the
  // session's replay), then ends.
  void CloseClient() {
    if (!client) return;
    client->OnClose();
    client->OnDestroy();
  }

  // sdl_events.cpp: one step of the loop: an event handled, other work done (a paint, pad
  // repeats, a tick) or nothing to do. With `events` false the queue is not looked at.
  enum class StepDid { Nothing, Event, Work };
  StepDid Step(int* wait_ms, bool events = true);
  void PollSignals();
  void Handle(const SDL_Event& ev);
  bool ToClient(int wx, int wy, int* x, int* y) const;
  int GameKey(const SDL_Keysym& key) const;

  // sdl_paint.cpp, sdl_present_*.cpp: the picture.
  void PaintNow();
  // Copies the client area's place `r` into window pixels (each pixel a k x k block, r's
  // top-left at (x0, y0)): from the painted client area, and where the picture left out of
  // it lies, from that picture's source.
  void CopyPlace(const Rect& r, PixelOrder order, int k, uint8_t* pixels, int pitch, int x0,
                 int y0) const;
  void PlaceImage();
  // The picture the form left out of the client area, as the zoom lays it over it.
  std::optional<Overlay> ZoomOverlay() const;
  void Present();
  SDL_Texture* ZoomedTexture();
  void PresentDirect();
  void PresentChangesDirect(const std::vector<Rect>& changed);
  bool Upload(const std::vector<Rect>& rects);
  void PresentChanges(const std::vector<Rect>& changed);
  bool ReadShownFrame(Bitmap* out);
  // A frame has been sent to the display: the first one the form painted is reported.
  void Shown() {
    if (painted) ReportFirstFrame();
  }

  // sdl_display_keys.cpp: the window's size and fullscreen.
  std::vector<SDL_Point> WindowSizes(int display) const;
  void ChooseWindowSize();
  bool HandleDisplayKey(const SDL_KeyboardEvent& key);
  void ToggleFullscreen();
  void StepScale();
  void Remember();

  // sdl_boxes.cpp: the open boxes and input on them. A box is shown over the form while the
  // loop runs until it is answered or the window is asked to close; true when answered.
  bool WaitForAnswer(OpenBox& open);
  void HandleBoxKey(OpenBox& b, const SDL_KeyboardEvent& key);
  void HandleBoxMouse(OpenBox& b, const SDL_MouseButtonEvent& m, bool down);
  void HandleBoxPadKey(OpenBox& b, const PadKey& k);

  // sdl_menu.cpp: the window's menu.
  void BuildMenu();
  void OpenMenu();
  void CloseMenu();
  bool HandleMenuKey(const SDL_KeyboardEvent& key);
  void HandleMenuMouse(const SDL_MouseButtonEvent& m);
  void HandleMenuPadKey(const PadKey& k);
  void SaveMenuChoice();
  // The form's key handlers, with the keys held noted so that the menu can let them go.
  void KeyToClient(int vk, bool down);

  // sdl_pads.cpp: the gamepads.
  void DeliverPadKeys(const std::vector<PadKey>& keys);
  void HandlePad(const SDL_Event& ev);
  void StartPads();
  void ClosePads();
};

}  // namespace v6
