// Sending the window's surface, or changed places of it, to the display: through SDL on a
// desktop; in the web page straight into the canvas, only the changed places (SDL's own way
// there copies the whole picture every time). One file a system (surface_send_*.cpp).
#pragma once

#include <SDL.h>

namespace v6 {

// The whole surface; false when it could not be sent.
bool SendWholeSurface(SDL_Window* window, SDL_Surface* surface);
// Only these places of it; false when they could not be sent (the caller then sends all).
bool SendSurfaceRects(SDL_Window* window, SDL_Surface* surface, const SDL_Rect* rects, int n);

}  // namespace v6
