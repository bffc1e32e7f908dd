// The largest pictures the decoders accept, so that a broken or hostile file can never ask
// for a huge allocation. The game's largest picture is its 531 x 161 logo; a picture of
// the limit takes 16 MiB once decoded.
#pragma once

#include <cstdint>

namespace v6 {

constexpr int64_t kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = int64_t{1} << 22;  // 4 Mi pixels, 16 MiB as COLORREF

}  // namespace v6
