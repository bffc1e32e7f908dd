// One step of a pool's ring position, the same for every pool: past the last slot the pool
// uses it starts over at 0, as does a position that was never inside the ring.
#pragma once

#include <cstdint>

namespace v6 {

inline void AdvanceRing(int32_t& pos, int32_t slots) {
  pos = pos >= slots - 1 || pos < 0 ? 0 : pos + 1;
}

}  // namespace v6
