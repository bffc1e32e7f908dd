// The loudness measures: plain and ear-weighted power, gated over 400 ms blocks the way
// broadcast loudness meters gate them.
#include "tools/content/loudness.h"

#include <algorithm>
#include <cmath>

namespace v6::gen {
namespace {

double Db(double amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : -200; }

// One second-order filter section (direct form I).
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The two stages of the ear-shaped weighting at `rate`: a high shelf of +4 dB above about
// 1.7 kHz and a high pass at about 38 Hz.
std::vector<Biquad> EarWeighting(double rate) {
  std::vector<Biquad> stages;
  {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(M_PI * f0 / rate), vh = std::pow(10.0, gain / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    stages.push_back({(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                      (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
                      (1 - k / q + k * k) / a0});
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(M_PI * f0 / rate);
    const double a0 = 1 + k / q + k * k;
    stages.push_back({1 / a0, -2 / a0, 1 / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0});
  }
  return stages;
}

// Mean power of the 400 ms blocks that pass the gates: above -70 dB, then no more than 10 dB
// under the mean of those. -200 when the sound is shorter than a block or silent.
double GatedPower(const std::vector<double>& power_per_frame, int rate) {
  const size_t block = static_cast<size_t>(rate) * 4 / 10;
  std::vector<double> blocks;
  for (size_t at = 0; at + block <= power_per_frame.size(); at += block / 4) {  // 75 % overlap
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += power_per_frame[i];
    blocks.push_back(sum / block);
  }
  auto mean_above = [&blocks](double floor) {
    double sum = 0;
    int n = 0;
    for (double p : blocks) {
      if (p > floor) sum += p, ++n;
    }
    return n ? sum / n : 0.0;
  };
  const double absolute = mean_above(std::pow(10.0, -70 / 10.0));
  if (absolute <= 0) return 0;
  return mean_above(absolute * std::pow(10.0, -10 / 10.0));
}

}  // namespace

Loudness MeasureLoudness(const std::vector<float>& stereo, int rate) {
  Loudness m;
  const size_t frames = stereo.size() / 2;
  m.seconds = static_cast<double>(frames) / rate;
  if (frames == 0) return m;
  std::vector<double> plain(frames), weighted(frames);
  std::vector<Biquad> left = EarWeighting(rate), right = EarWeighting(rate);
  double sum = 0, peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    double l = stereo[2 * i], r = stereo[2 * i + 1];
    peak = std::max({peak, std::fabs(l), std::fabs(r)});
    m.clipped += (std::fabs(l) >= 32767.0 / 32768) + (std::fabs(r) >= 32767.0 / 32768);
    plain[i] = (l * l + r * r) / 2;
    sum += plain[i];
    double wl = l, wr = r;
    for (Biquad& s : left) wl = s.Step(wl);
    for (Biquad& s : right) wr = s.Step(wr);
    weighted[i] = (wl * wl + wr * wr) / 2;
  }
  m.rms = Db(std::sqrt(sum / frames));
  m.peak = Db(peak);
  m.gated = 10 * std::log10(std::max(GatedPower(plain, rate), 1e-20));
  m.k_gated = 10 * std::log10(std::max(GatedPower(weighted, rate), 1e-20));
  if (m.gated < -199) m.gated = m.k_gated = -200;
  const size_t window = rate / 10;
  double run = 0, loudest = 0;
  for (size_t i = 0; i < frames; ++i) {
    run += plain[i];
    if (i >= window) run -= plain[i - window];
    loudest = std::max(loudest, run / std::min(window, i + 1));
  }
  m.max100 = 10 * std::log10(std::max(loudest, 1e-20));
  return m;
}

}  // namespace v6::gen
