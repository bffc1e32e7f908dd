// The first frame's report that tools/measure_window.sh reads: with V6_FIRST_FRAME_SINCE
// set to the moment the program was started (nanoseconds of the realtime clock), the time
// from then to the first frame shown goes to standard error. The game's window and the bare
// window it is measured against report it in the same words.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace v6 {

// "PROGRAM: first frame after N ms", or nothing when the variable is unset or not a number.
inline void ReportFirstFrameSince(const char* program) {
  const char* since = SDL_getenv("V6_FIRST_FRAME_SINCE");
  if (!since || !*since) return;
  char* end = nullptr;
  const long long start_ns = std::strtoll(since, &end, 10);
  if (*end != '\0') return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long now_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  std::fprintf(stderr, "%s: first frame after %.1f ms\n", program, (now_ns - start_ns) / 1e6);
}

}  // namespace v6
