// The window's surface to the display through SDL.
#include "platform/surface_send.h"

namespace v6 {

bool SendWholeSurface(SDL_Window* window, SDL_Surface*) {
  return SDL_UpdateWindowSurface(window) == 0;
}

bool SendSurfaceRects(SDL_Window* window, SDL_Surface*, const SDL_Rect* rects, int n) {
  return SDL_UpdateWindowSurfaceRects(window, rects, n) == 0;
}

}  // namespace v6
