// Whether the system lets the game run work on threads of its own. A web page's build has
// none (it needs no shared memory, so any static host serves it): there the work that would
// run beside the game's thread runs on it, in turn.
#pragma once

namespace v6 {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace v6
