// The picture written straight into the window's own surface, in its byte order and
// enlarged on the way: one pass over each changed place, and only those places sent to the
// display. What the window shows up to twice the size.
#include <SDL.h>

#include "platform/sdl_host_impl.h"
#include "platform/surface_send.h"

namespace v6 {

std::optional<Overlay> SdlHost::Impl::ZoomOverlay() const {
  if (!direct_picture) return std::nullopt;
  const DirectPicture& d = *direct_picture;
  return Overlay{d.place, d.source, d.left, d.top, d.half_again};
}

// The whole picture into the window's surface, on black where it does not reach.
void SdlHost::Impl::PresentDirect() {
  PlaceImage();
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return;
  direct_surface = surface;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (zoomed) {
    const std::optional<Overlay> over = ZoomOverlay();
    CopyZoomed(canvas.bitmap(), zoom_across, zoom_down, Rect{0, 0, dest.w, dest.h}, direct_order,
               static_cast<uint8_t*>(surface->pixels), surface->pitch, dest.x, dest.y,
               over ? &*over : nullptr);
  } else {
    CopyPlace(Rect{0, 0, kClientWidth, kClientHeight}, direct_order, factor,
              static_cast<uint8_t*>(surface->pixels), surface->pitch, dest.x, dest.y);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SendWholeSurface(window, surface);
  Shown();
}

// Only the `changed` places into the window's surface, which keeps the rest of the last
// frame, and only they are sent to the display. A surface made anew (the window changed
// size) holds nothing yet and takes the whole picture.
void SdlHost::Impl::PresentChangesDirect(const std::vector<Rect>& changed) {
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return;
  if (surface != direct_surface) return PresentDirect();
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const int k = factor;
  const std::optional<Overlay> over = ZoomOverlay();
  shown.clear();
  for (const Rect& r : changed) {
    if (zoomed) {
      // The window pixels that cover any of the place, mixed with its unchanged neighbours
      // as the whole picture mixes them.
      auto down = [](int v, int size, int shown_size) {
        return static_cast<int>(static_cast<int64_t>(v) * shown_size / size);
      };
      auto up = [](int v, int size, int shown_size) {
        return static_cast<int>((static_cast<int64_t>(v) * shown_size + size - 1) / size);
      };
      const Rect place{down(r.left, kClientWidth, dest.w), down(r.top, kClientHeight, dest.h),
                       up(r.right, kClientWidth, dest.w), up(r.bottom, kClientHeight, dest.h)};
      CopyZoomed(canvas.bitmap(), zoom_across, zoom_down, place, direct_order,
                 static_cast<uint8_t*>(surface->pixels), surface->pitch, dest.x, dest.y,
                 over ? &*over : nullptr);
      shown.push_back(
          SDL_Rect{dest.x + place.left, dest.y + place.top, place.Width(), place.Height()});
      continue;
    }
    const int x = dest.x + r.left * k, y = dest.y + r.top * k;
    CopyPlace(r, direct_order, k, static_cast<uint8_t*>(surface->pixels), surface->pitch, x, y);
    shown.push_back(SDL_Rect{x, y, r.Width() * k, r.Height() * k});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!SendSurfaceRects(window, surface, shown.data(), static_cast<int>(shown.size()))) {
    SendWholeSurface(window, surface);
  }
  Shown();
}

}  // namespace v6
