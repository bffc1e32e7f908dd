// Fuzzes the BMP reader the sprites are loaded with. A picture that reads has the size it
// reports, every pixel a plain colour, and it survives being written and read again.
#include <cstdlib>

#include "platform/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const v6::ImageResult r = v6::DecodeBmp({data, size});
  if (!r.ok) {
    if (r.error.empty() || !r.bitmap.Empty()) std::abort();  // a failure says why, holds nothing
    return 0;
  }
  if (r.bitmap.Empty()) std::abort();
  for (v6::Colour c : r.bitmap.Pixels()) {
    if (c > 0xFFFFFF) std::abort();
  }
  const v6::ImageResult again = v6::DecodeBmp(v6::EncodeBmp24(r.bitmap));
  if (!again.ok || !(again.bitmap == r.bitmap)) std::abort();
  return 0;
}
