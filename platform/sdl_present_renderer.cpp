// The picture through an SDL renderer: the changed places copied into a streaming texture,
// which the renderer draws enlarged (on the GPU for larger windows, by a fraction too with
// fit scaling, or SDL's software renderer where the window's surface takes no 32-bit
// picture).
#include <SDL.h>

#include <algorithm>

#include "platform/sdl_host_impl.h"

namespace v6 {

namespace {

// The smallest whole factor at least as large as the picture is shown.
int FactorAbove(const SDL_Rect& dest) {
  const int across = (dest.w + kClientWidth - 1) / kClientWidth;
  const int down = (dest.h + kClientHeight - 1) / kClientHeight;
  return std::max({across, down, 1});
}

}  // namespace

// By a fraction on a GPU, the texture enlarged by the next whole factor (sharp squares)
// into a texture of its own, which is then drawn a little smaller with smooth filtering:
// sharp, only the squares' edges mixing. Null where the renderer has no such textures.
SDL_Texture* SdlHost::Impl::ZoomedTexture() {
  const int k = FactorAbove(dest);
  if (!zoom_target || zoom_target_factor != k) {
    if (zoom_target) SDL_DestroyTexture(zoom_target);
    zoom_target =
        SDL_RenderTargetSupported(renderer)
            ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kClientWidth * k, kClientHeight * k)
            : nullptr;
    zoom_target_factor = zoom_target ? k : 0;
    if (!zoom_target) return nullptr;
    SDL_SetTextureBlendMode(zoom_target, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(zoom_target, SDL_ScaleModeLinear);
  }
  if (SDL_SetRenderTarget(renderer, zoom_target) != 0) return nullptr;
  const bool drawn = SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0;
  if (SDL_SetRenderTarget(renderer, nullptr) != 0 || !drawn) return nullptr;
  return zoom_target;
}

// Shows what is in the texture again (after the window was uncovered or resized), on
// black where the picture does not reach.
void SdlHost::Impl::Present() {
  if (direct) return PresentDirect();
  if (!renderer) return;
  PlaceImage();
  SDL_Texture* shown_texture = texture;
  if (zoomed) {
    if (SDL_Texture* z = ZoomedTexture()) shown_texture = z;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, shown_texture, nullptr, &dest);
  SDL_RenderPresent(renderer);
  Shown();
}

// Copies the given places of the client area into the texture (0xAARRGGBB); false when
// the texture cannot be written.
bool SdlHost::Impl::Upload(const std::vector<Rect>& rects) {
  for (const Rect& r : rects) {
    const SDL_Rect box{r.left, r.top, r.Width(), r.Height()};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &box, &pixels, &pitch) != 0) return false;
    CopyPlace(r, PixelOrder::Xrgb, 1, static_cast<uint8_t*>(pixels), pitch, 0, 0);
    SDL_UnlockTexture(texture);
  }
  return true;
}

// Shows a frame of which only the `changed` places differ from the last one. The software
// renderer draws straight into the window's surface, which keeps the rest of the last
// frame, so only those places are copied, and only they are sent to the display (a
// present would send the whole surface, 1.6 MB at 1x, however little changed); a GL back
// buffer holds nothing after a present and takes the whole picture.
void SdlHost::Impl::PresentChanges(const std::vector<Rect>& changed) {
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
  Shown();
}

}  // namespace v6
