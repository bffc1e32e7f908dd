// A bare SDL window for comparison with the game's: opened as the game's host opens its
// own (the same hints, the plain software renderer, a 620 x 650 streaming texture), it
// uploads and shows a whole frame once every 61 ms until it is closed or sent SIGTERM or
// SIGINT. Its caption counts the frames of each second as the game's does
// ("Flm:N/sec Interval:61"), and with V6_FIRST_FRAME_SINCE set it reports its first frame
// on standard error in the same words, so tools/measure_window.sh measures both alike.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/first_frame.h"

namespace {

constexpr int kWidth = 620, kHeight = 650, kIntervalMs = 61;

volatile std::sig_atomic_t g_close = 0;
extern "C" void OnSignal(int) { g_close = 1; }

}  // namespace

int main(int, char**) {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                  : nullptr;
  if (!texture) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_StopTextInput();
  SDL_ShowWindow(window);
  bool first = true;
  int frames = 0;
  uint32_t shade = 0;
  uint64_t next = SDL_GetTicks64(), second = next + 1000;
  for (;;) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT ||
          (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE)) {
        g_close = 1;
      }
    }
    if (g_close) break;
    const uint64_t now = SDL_GetTicks64();
    if (now >= next) {
      next = now + kIntervalMs;
      // A whole frame of one shade, a new one each time, copied up and shown.
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        shade = (shade + 0x010203u) & 0x00FFFFFFu;
        for (int y = 0; y < kHeight; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
          for (int x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | shade;
        }
        SDL_UnlockTexture(texture);
      }
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      if (first) v6::ReportFirstFrameSince("bare_window"), first = false;
      ++frames;
    }
    if (now >= second) {
      second = now + 1000;
      const std::string caption =
          "Flm:" + std::to_string(frames) + "/sec Interval:" + std::to_string(kIntervalMs);
      SDL_SetWindowTitle(window, caption.c_str());
      frames = 0;
    }
    const uint64_t until = std::min(next, second);
    const uint64_t later = SDL_GetTicks64();
    SDL_WaitEventTimeout(nullptr, until > later ? static_cast<int>(until - later) : 0);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
