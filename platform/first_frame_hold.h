// Work the first frame need not wait for, held back while the window is opening so that it
// does not compete with the window's start-up on a small machine: the music thread loads the
// synthesizer's libraries and makes its first synthesizer only once the window's first frame
// is out. The window holds from its opening until that frame is shown (or the window is gone),
// and a hold never lasts longer than its bound, so nothing waits on a window that never shows.
// Without a window (the headless host, tools, tests) nothing is held.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace v6 {

// The longest a hold keeps work back.
constexpr int kFirstFrameHoldMs = 1000;

namespace first_frame_hold_detail {
// The steady clock's milliseconds until which work is held; 0 when nothing is held.
inline std::atomic<int64_t> held_until{0};
inline int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace first_frame_hold_detail

// The window, as it opens: work that can wait is held for at most `bound_ms`.
inline void HoldUntilFirstFrame(int bound_ms = kFirstFrameHoldMs) {
  first_frame_hold_detail::held_until.store(first_frame_hold_detail::NowMs() + bound_ms);
}

// The window, at its first frame or when it is gone: held work goes on.
inline void ReleaseFirstFrameHold() { first_frame_hold_detail::held_until.store(0); }

// Whether work that can wait should wait a little longer.
inline bool FirstFrameHeld() {
  const int64_t until = first_frame_hold_detail::held_until.load();
  return until != 0 && first_frame_hold_detail::NowMs() < until;
}

}  // namespace v6
