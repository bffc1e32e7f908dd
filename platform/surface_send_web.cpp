// The window's surface to the page's canvas: only the changed places, by the page's script.
#include <emscripten.h>

#include "platform/surface_send.h"

// The page's script puts the places into the canvas straight from the surface (page.js,
// v6PutRects).
EM_JS(int, v6_put_rects_js, (const void* pixels, int pitch, int w, int h, const int* rects, int n),
      { return Module.v6PutRects ? Module.v6PutRects(pixels, pitch, w, h, rects, n) : 0; });

namespace v6 {

bool SendSurfaceRects(SDL_Window*, SDL_Surface* surface, const SDL_Rect* rects, int n) {
  static_assert(sizeof(SDL_Rect) == 4 * sizeof(int), "SDL_Rect is four ints");
  return v6_put_rects_js(surface->pixels, surface->pitch, surface->w, surface->h,
                         reinterpret_cast<const int*>(rects), n) != 0;
}

bool SendWholeSurface(SDL_Window* window, SDL_Surface* surface) {
  const SDL_Rect all{0, 0, surface->w, surface->h};
  return SendSurfaceRects(window, surface, &all, 1);
}

}  // namespace v6
