// 32-bit signed arithmetic that wraps as the game's integers do, without undefined
// behaviour (the score and its multipliers can reach the limit).
#pragma once

#include <cstdint>

namespace v6 {

constexpr int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Division truncating toward zero; the one overflowing case (INT32_MIN / -1) wraps.
constexpr int32_t Div32(int32_t a, int32_t b) {
  if (b == -1) return Sub32(0, a);
  return b == 0 ? 0 : a / b;
}

}  // namespace v6
