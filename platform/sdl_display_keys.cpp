// The window's sizes and its own keys, which never reach the game: F10 steps the window's
// size, F11 and Alt+Enter toggle the whole screen; the player's choice is kept for the next
// run.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/display_settings.h"
#include "platform/sdl_host_impl.h"

namespace v6 {

// The player's choice of size or fullscreen, kept for the next run.
void SdlHost::Impl::Remember() {
  if (options.settings_path.empty()) return;
  std::string error;
  if (!WriteDisplaySettings(options.settings_path, options.remembered, &error)) {
    std::fprintf(stderr, "valkana6: %s\n", error.c_str());
  }
}

// Room the window's frame may take around the picture (a title bar, borders), which the
// window manager adds outside the size asked for.
constexpr int kFrameWidth = 16, kFrameHeight = 64;

// The window sizes the display's usable area holds, smallest first: 1x always, each whole
// factor up to 8x that fits, and with fit scaling the largest size by a fraction when that
// is larger than the largest whole one.
std::vector<SDL_Point> SdlHost::Impl::WindowSizes(int display) const {
  SDL_Rect room{0, 0, 1 << 16, 1 << 16};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &room) != 0) {
    room = {0, 0, 1 << 16, 1 << 16};
  }
  const int64_t w = std::max(room.w - kFrameWidth, kClientWidth);
  const int64_t h = std::max(room.h - kFrameHeight, kClientHeight);
  std::vector<SDL_Point> sizes = {{kClientWidth, kClientHeight}};
  for (int k = 2; k <= 8 && kClientWidth * k <= w && kClientHeight * k <= h; ++k) {
    sizes.push_back({kClientWidth * k, kClientHeight * k});
  }
  if (options.remembered.fit) {
    SDL_Point largest;
    if (w * kClientHeight <= h * kClientWidth) {
      largest = {static_cast<int>(w), static_cast<int>(w * kClientHeight / kClientWidth)};
    } else {
      largest = {static_cast<int>(h * kClientWidth / kClientHeight), static_cast<int>(h)};
    }
    largest.x = std::min(largest.x, kClientWidth * 8);
    largest.y = std::min(largest.y, kClientHeight * 8);
    if (largest.y > sizes.back().y + 1) sizes.push_back(largest);
  }
  return sizes;
}

// The window's size at start: the largest the screen holds when asked for, else the
// scale asked for, taken down to the largest that fits (and said so) when the screen has
// no room for it.
void SdlHost::Impl::ChooseWindowSize() {
  const std::vector<SDL_Point> sizes = WindowSizes(0);
  SDL_Point size{kClientWidth * options.scale, kClientHeight * options.scale};
  if (options.largest) {
    size = sizes.back();
  } else if (options.scale > 1 && size.y > sizes.back().y) {
    size = sizes.back();
    std::fprintf(stderr,
                 "valkana6: the screen has no room for the window %d times larger: it is shown "
                 "%.2f times larger, %d x %d\n",
                 options.scale, static_cast<double>(size.y) / kClientHeight, size.x, size.y);
  }
  window_w = size.x, window_h = size.y;
}

// F11 and Alt+Enter: the whole screen at the desktop's resolution, or back to the window.
void SdlHost::Impl::ToggleFullscreen() {
  if (!window) return;
  const bool on = !fullscreen;
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "valkana6: fullscreen: %s\n", SDL_GetError());
    return;
  }
  fullscreen = on;
  if (!on) SDL_SetWindowSize(window, window_w, window_h);
  Present();
  options.remembered.fullscreen = on;
  Remember();
}

// F10: the window one size larger through the sizes the screen holds (1x, 2x, ... and the
// largest by a fraction with fit scaling), and round again. Fullscreen keeps its own size.
void SdlHost::Impl::StepScale() {
  if (!window || fullscreen) return;
  const int display = SDL_GetWindowDisplayIndex(window);
  const std::vector<SDL_Point> sizes = WindowSizes(display);
  size_t now = 0;
  while (now < sizes.size() && sizes[now].y <= window_h) ++now;  // the first one larger
  const SDL_Point next = now < sizes.size() ? sizes[now] : sizes.front();
  if (next.x == window_w && next.y == window_h) return;
  window_w = next.x, window_h = next.y;
  SDL_SetWindowSize(window, window_w, window_h);
  if (display >= 0) {
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  Present();
  const bool whole =
      window_h % kClientHeight == 0 && window_w == window_h / kClientHeight * kClientWidth;
  options.remembered.largest = !whole;
  options.remembered.scale = whole ? window_h / kClientHeight : 1;
  options.scale = options.remembered.scale;
  Remember();
}

// The host's own keys, which never reach the game: true when `key` was one.
bool SdlHost::Impl::HandleDisplayKey(const SDL_KeyboardEvent& key) {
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

}  // namespace v6
