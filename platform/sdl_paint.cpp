// Painting the window's picture: the form repaints what changed, the open boxes go over it,
// and the changed places, joined where they meet, go to whichever way the picture is shown.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/first_frame.h"
#include "platform/first_frame_hold.h"
#include "platform/modal_box.h"
#include "platform/sdl_host_impl.h"

namespace v6 {
namespace {

Rect Intersect(Rect a, Rect b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
bool IsEmpty(Rect r) { return r.right <= r.left || r.bottom <= r.top; }
bool SameRect(Rect a, Rect b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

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
  ReleaseFirstFrameHold();
  ReportFirstFrameSince("valkana6");
}

// Places the picture in the window as it is now, centred: the largest whole enlargement
// that fits, or with fit scaling (written straight into the window's surface, or drawn by a
// GPU) the largest by any fraction, its longer side filling the window.
void SdlHost::Impl::PlaceImage() {
  int w = window_w, h = window_h;
  if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return;
  if (direct) {
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return;
    w = surface->w, h = surface->h;
  }
  factor = std::max(1, std::min(w / kClientWidth, h / kClientHeight));
  int dw = kClientWidth * factor, dh = kClientHeight * factor;
  const bool by_fraction = direct || (renderer && !software);
  if (by_fraction && options.remembered.fit && w >= kClientWidth && h >= kClientHeight) {
    // The side that runs out first fills the window; the other keeps the picture's shape.
    if (static_cast<int64_t>(w) * kClientHeight <= static_cast<int64_t>(h) * kClientWidth) {
      dw = w, dh = static_cast<int>((static_cast<int64_t>(w) * kClientHeight + kClientWidth / 2) /
                                    kClientWidth);
    } else {
      dh = h, dw = static_cast<int>((static_cast<int64_t>(h) * kClientWidth + kClientHeight / 2) /
                                    kClientHeight);
    }
    dw = std::min(dw, w), dh = std::min(dh, h);
  }
  zoomed = dw != kClientWidth * factor || dh != kClientHeight * factor;
  if (zoomed && direct &&
      (zoom_across.first.size() != static_cast<size_t>(dw) ||
       zoom_down.first.size() != static_cast<size_t>(dh))) {
    zoom_across = MakeZoomAxis(kClientWidth, dw);
    zoom_down = MakeZoomAxis(kClientHeight, dh);
  }
  dest = {(w - dw) / 2, (h - dh) / 2, dw, dh};
}

// The form repaints what changed, the open boxes go over it, only the repainted places
// are copied into the texture, and the window is shown again only when one was.
void SdlHost::Impl::PaintNow() {
  dirty = false;
  if (!texture && !direct) return;
  changed.clear();
  const Rect whole{0, 0, kClientWidth, kClientHeight};
  DirectPicture handed{};
  bool has_handed = false;
  // The banner lies over the field, so the field is painted into the client area with it.
  Banner banner;
  if (options.remembered.look.banners && options.banner && client) {
    banner = options.banner([this](int vk) { return GameKeyName(options.remembered, vk); });
  }
  const bool banner_now = !banner.text.empty();
  if (client) {
    // Boxes are painted over the form: while one is open, and once after it closed, the
    // whole client area is painted anew; otherwise only what changed, and a picture the
    // form hands over whole is copied from where it is drawn (by a fraction, laid into the
    // client area's rows as they are zoomed, so that its edge mixes with what lies beside).
    const bool boxes_over =
        !boxes.empty() || boxes_shown || menu.open() || menu_shown || banner_now || banner_shown;
    if (boxes_over) {
      client->Invalidate();
      client->PaintChanges(canvas, changed);
      changed.assign(1, whole);
    } else {
      has_handed = client->PaintChangesBut(canvas, changed, &handed) && handed.source &&
                   !IsEmpty(Intersect(handed.place, whole));
    }
  } else {
    canvas.bitmap().Fill(0);
    changed.assign(1, whole);
  }
  if (banner_now) {
    PaintBanner(canvas, banner,
                options.wording_for ? options.wording_for(options.language) : nullptr);
  }
  banner_shown = banner_now;
  for (const OpenBox* b : boxes) PaintModalBox(canvas, *b->box, b->focused);
  boxes_shown = !boxes.empty();
  menu.Paint(canvas);
  menu_shown = menu.open();
  painted = true;
  MergeOverlaps(changed);
  if (has_handed) {
    handed.place = Intersect(handed.place, whole);
    const bool same = direct_picture && direct_picture->source == handed.source &&
                      SameRect(direct_picture->place, handed.place) &&
                      direct_picture->left == handed.left && direct_picture->top == handed.top &&
                      direct_picture->half_again == handed.half_again &&
                      direct_version_shown == handed.version;
    direct_picture = handed;
    direct_version_shown = handed.version;
    if (!same) changed.push_back(handed.place);  // after the others: not merged with them
  } else {
    direct_picture.reset();
  }
  if (changed.empty()) return;
  if (direct) {
    PresentChangesDirect(changed);
  } else if (Upload(changed)) {
    PresentChanges(changed);
  }
  // Looking for pads takes milliseconds that the first frame need not wait for.
  StartPads();
}

void SdlHost::Impl::CopyPlace(const Rect& r, PixelOrder order, int k, uint8_t* pixels, int pitch,
                              int x0, int y0) const {
  const Rect over = direct_picture ? Intersect(r, direct_picture->place) : Rect{};
  if (!SameRect(over, r)) CopyEnlarged(canvas.bitmap(), r, order, k, pixels, pitch, x0, y0);
  if (IsEmpty(over)) return;
  const DirectPicture& d = *direct_picture;
  const Rect from{over.left - d.left, over.top - d.top, over.right - d.left, over.bottom - d.top};
  const int x = x0 + (over.left - r.left) * k, y = y0 + (over.top - r.top) * k;
  if (d.half_again) {
    CopyHalfAgain(*d.source, from, order, k, pixels, pitch, x, y);
  } else {
    CopyEnlarged(*d.source, from, order, k, pixels, pitch, x, y);
  }
}

// What the window shows now, read back at the game's size: only at scale 1 when the picture
// is drawn on the CPU, whose window keeps the frame shown.
bool SdlHost::Impl::ReadShownFrame(Bitmap* out) {
  if (factor != 1 || zoomed || dest.x != 0 || dest.y != 0) return false;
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
