// How loud a sound is, measured the same way for music and effects: RMS over the whole,
// the gated long-term level a listener hears, the loudest tenth of a second and the peak.
#pragma once

#include <vector>

namespace v6::gen {

struct Loudness {
  double seconds = 0;
  // All in dB below full scale; -200 stands for silence (or, for the gated levels, a sound
  // shorter than one 400 ms block).
  double rms = -200;
  double gated = -200;    // mean of the 400 ms blocks, without silence and quiet stretches
  double k_gated = -200;  // the same after the ear-shaped weighting (less bass, more presence)
  double max100 = -200;   // the loudest 100 ms
  double peak = -200;
  long clipped = 0;  // samples at full scale
};

// Interleaved stereo samples, full scale 1.0.
Loudness MeasureLoudness(const std::vector<float>& stereo, int rate);

}  // namespace v6::gen
