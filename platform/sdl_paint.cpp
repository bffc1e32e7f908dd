// Painting the window's picture: the form repaints what changed, the open boxes go over it,
// and the changed places, joined where they meet, go to whichever way the picture is shown.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/modal_box.h"
#include "platform/sdl_host_impl.h"

namespace v6 {
namespace {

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

}  // namespace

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

// Places the picture in the window as it is now: the largest whole enlargement that
// fits (the window's own scale in a window of that size), centred.
void SdlHost::Impl::PlaceImage() {
  int w = kClientWidth * options.scale, h = kClientHeight * options.scale;
  if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return;
  if (direct) {
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return;
    w = surface->w, h = surface->h;
  }
  factor = std::max(1, std::min(w / kClientWidth, h / kClientHeight));
  dest = {(w - kClientWidth * factor) / 2, (h - kClientHeight * factor) / 2, kClientWidth * factor,
          kClientHeight * factor};
}

// The form repaints what changed, the open boxes go over it, only the repainted places
// are copied into the texture, and the window is shown again only when one was.
void SdlHost::Impl::PaintNow() {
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

// What the window shows now, read back at the game's size: only at scale 1 when the picture
// is drawn on the CPU, whose window keeps the frame shown.
bool SdlHost::Impl::ReadShownFrame(Bitmap* out) {
  if (factor != 1 || dest.x != 0 || dest.y != 0) return false;
  std::vector<Uint32> pixels(size_t{kClientWidth} * kClientHeight);
  const SDL_Rect all{0, 0, kClientWidth, kClientHeight};
  if (direct) {
    SDL_Surface* surface = direct_surface;
    if (!surface || surface->w < kClientWidth || surface->h < kClientHeight) return false;
    if (SDL_ConvertPixels(kClientWidth, kClientHeight, surface->format->format, surface->pixels,
                          surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                          kClientWidth * 4) != 0) {
      return false;
    }
  } else if (!renderer || !software ||
             SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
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
