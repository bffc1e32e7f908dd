// Fuzzes the WAV reader of the sound slots, at the mixer's usual rate and at a rate of its
// own so that the rate conversion is walked too.
#include <cstdlib>

#include "platform/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const int rate : {44100, 22050}) {
    v6::PcmWave wave;
    std::string error;
    v6::WaveFormat format;
    if (!v6::DecodeWave({data, size}, rate, &wave, &error, &format)) {
      if (error.empty()) std::abort();
      continue;
    }
    if (wave.samples.size() % 2 != 0) std::abort();  // whole stereo frames
    // No more frames than the data can hold after conversion, one more for the rounding.
    const size_t frame_bytes = size_t(format.channels) * size_t(format.bits / 8);
    const uint64_t in_frames = size / frame_bytes;
    if (uint64_t(wave.frames()) > in_frames * uint64_t(rate) / uint64_t(format.rate) + 1) {
      std::abort();
    }
  }
  return 0;
}
