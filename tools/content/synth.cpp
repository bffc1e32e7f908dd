// The synthesiser's oscillators, envelopes and filters, and the WAV writer.
#include "tools/content/synth.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace v6::gen {

// Layers are synthesised one at a time and summed into a float buffer, which is then scaled as a
// whole and encoded as 16-bit mono WAV. Sums may pass full scale while layers are being added, so
// Level or NormaliseRms belongs after the last Add and before Wav. The noise generator's state
// carries over from layer to layer, so reordering noise layers changes their samples.
SoundBuffer::SoundBuffer(double seconds)
    : samples_(static_cast<size_t>(seconds * kSampleRate), 0.0f) {}

void SoundBuffer::Add(const Layer& L) {
  const double dt = 1.0 / kSampleRate;
  size_t first = static_cast<size_t>(L.start * kSampleRate);
  size_t count = static_cast<size_t>(L.length * kSampleRate);
  double phase = 0, filtered = 0, held_noise = 0;
  for (size_t n = 0; n < count && first + n < samples_.size(); ++n) {
    double t = n * dt;
    double u = count > 1 ? static_cast<double>(n) / (count - 1) : 0;
    // The glide is even in pitch, not in hertz: 220 to 1760 passes about 622 halfway. The ratio
    // needs f0 to be nonzero.
    double f = L.f0 * std::pow(L.f1 / L.f0, u);
    if (L.vibrato_hz > 0) f *= 1 + L.vibrato_depth * std::sin(2 * M_PI * L.vibrato_hz * t);
    // Phase is accumulated rather than computed as f * t, so the wave stays continuous while glide
    // and vibrato change f.
    phase += f * dt;
    double p = phase - std::floor(phase);
    double s = 0;
    switch (L.wave) {
      case Wave::Sine:
        s = std::sin(2 * M_PI * p);
        break;
      case Wave::Square:
        s = p < L.duty ? 1 : -1;
        break;
      case Wave::Saw:
        s = 2 * p - 1;
        break;
      case Wave::Triangle:
        s = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        break;
      case Wave::Noise: {
        // Sample-and-hold noise at the layer's frequency gives it a pitch of its own.
        if (phase >= 1) {
          // A new random value is drawn once per cycle and held until the next. The first cycle is
          // silent because held_noise starts at 0.
          phase -= std::floor(phase);
          noise_ = noise_ * 1103515245u + 12345u;
          held_noise = ((noise_ >> 8) & 0xFFFF) / 32768.0 - 1.0;
        }
        s = held_noise;
        break;
      }
    }
    if (L.lowpass0 > 0) {
      double cut = L.lowpass0 * std::pow(L.lowpass1 / L.lowpass0, u);
      // One-pole low-pass: the coefficient stays between 0 and 1, and a higher cutoff lets the
      // output follow the input faster.
      double a = 1 - std::exp(-2 * M_PI * cut * dt);
      filtered += a * (s - filtered);
      s = filtered;
    }
    double env = t < L.attack ? t / L.attack : 1.0;
    if (L.decay > 0 && t >= L.attack) env *= std::exp(-(t - L.attack) / L.decay);
    // Release counts back from the layer's own length, so a layer running past the buffer is cut
    // off before its fade finishes.
    double left = L.length - t;
    if (L.release > 0 && left < L.release) env *= std::max(0.0, left / L.release);
    samples_[first + n] += static_cast<float>(s * env * L.amp);
  }
}

void SoundBuffer::Level(double rms, double peak) {
  double sum = 0, top = 0;
  for (float s : samples_) {
    sum += static_cast<double>(s) * s;
    top = std::max(top, static_cast<double>(std::fabs(s)));
  }
  if (sum <= 0) return;
  // The smaller gain wins. With an RMS of 0.05, a top of 0.8 and targets of 0.1 and 0.7, the
  // choice is 2 or 0.875, so the peak limit holds and the result stays quieter than asked.
  const double k = std::min(rms / std::sqrt(sum / samples_.size()), peak / top);
  for (float& s : samples_) s = static_cast<float>(s * k);
}

void SoundBuffer::NormaliseRms(double rms) {
  double sum = 0;
  for (float s : samples_) sum += static_cast<double>(s) * s;
  if (sum <= 0) return;
  double k = rms / std::sqrt(sum / samples_.size());
  for (float& s : samples_) {
    double v = s * k, a = std::fabs(v);
    // Above 0.7 the curve bends smoothly towards 0.99, so 1.2 becomes about 0.97. Rounded peaks
    // leave the final RMS a little under the target.
    if (a > 0.7) v = std::copysign(0.7 + 0.29 * std::tanh((a - 0.7) / 0.29), v);
    s = static_cast<float>(v);
  }
}

std::vector<uint8_t> SoundBuffer::Wav() const { return EncodeWavMono16(samples_, kSampleRate); }

std::vector<uint8_t> EncodeWavMono16(const std::vector<float>& samples, int rate) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&out](std::string_view text) {
    for (char c : text) out.push_back(static_cast<uint8_t>(c));
  };
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  put(36 + data, 4);
  tag("WAVEfmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate * 2), 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (float s : samples) {
    // Clamping comes before the conversion because a larger value would not fit 16 bits and would
    // wrap to the wrong sign.
    double v = std::clamp(static_cast<double>(s), -1.0, 1.0);
    put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
  }
  return out;
}

}  // namespace v6::gen
