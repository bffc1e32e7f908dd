// The window's own keys, which never reach the game: F10 steps the window's size, F11 and
// Alt+Enter toggle the whole screen; the player's choice is kept for the next run.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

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

// F11 and Alt+Enter: the whole screen at the desktop's resolution, or back to the window.
void SdlHost::Impl::ToggleFullscreen() {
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
void SdlHost::Impl::StepScale() {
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
