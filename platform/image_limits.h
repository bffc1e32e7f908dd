// The largest pictures the decoders accept, so that a broken or hostile file can never ask
// for a huge allocation.
#pragma once

#include <cstdint>

namespace v6 {

constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 24;  // 16 Mi pixels, 64 MiB as COLORREF

}  // namespace v6
