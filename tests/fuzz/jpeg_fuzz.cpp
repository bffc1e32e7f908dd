// Fuzzes the JPEG reader the title pictures are loaded with: broken data must come back as
// an error with its text, never end the program or touch memory it does not own.
#include <cstdlib>

#include "platform/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const v6::ImageResult r = v6::DecodeJpeg({data, size});
  if (!r.ok) {
    if (r.error.empty()) std::abort();
    return 0;
  }
  if (r.bitmap.Empty() ||
      r.bitmap.Pixels().size() != size_t(r.bitmap.Width()) * size_t(r.bitmap.Height())) {
    std::abort();
  }
  for (v6::Colour c : r.bitmap.Pixels()) {
    if (c > 0xFFFFFF) std::abort();
  }
  return 0;
}
