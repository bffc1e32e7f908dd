// Measures how loud the game's sounds are: every piece of music rendered through the game's
// own MIDI player with the system's soundfont, every effect as the mixer plays it, or any
// WAV file (such as a run's --audio-out copy), each printed as RMS, gated loudness and peak.
//
// usage: measure_loudness DAT_DIR        every .mid and .wav in the folder
//        measure_loudness FILE...        the named .mid and .wav files
//
// Columns, all in dB below full scale: `rms` over the whole sound; `gated` the mean level of
// its 400 ms blocks with the quiet ones left out (silence and blocks 10 dB under the rest do
// not count), the long-term level a listener hears; `k-gated` the same after the ear-shaped
// filter of broadcast loudness meters, which weighs the bass less; `max100` the loudest tenth
// of a second; `peak` the largest sample. `clip` counts samples at full scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/midi_player.h"
#include "platform/wave_file.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr double kLongestPiece = 15 * 60.0;  // seconds: a piece that never ends is cut here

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

struct Level {
  double seconds = 0, rms = -200, gated = -200, k_gated = -200, max100 = -200, peak = -200;
  long clipped = 0;
};

// Mean power of the 400 ms blocks that pass the gates: above -70 dB, then no more than 10 dB
// under the mean of those. -200 when the sound is shorter than a block or silent.
double GatedPower(const std::vector<double>& power_per_frame) {
  const size_t block = kRate * 4 / 10;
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

Level Measure(const std::vector<float>& stereo) {
  Level m;
  const size_t frames = stereo.size() / 2;
  m.seconds = static_cast<double>(frames) / kRate;
  if (frames == 0) return m;
  std::vector<double> plain(frames), weighted(frames);
  std::vector<Biquad> left = EarWeighting(kRate), right = EarWeighting(kRate);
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
  m.gated = 10 * std::log10(std::max(GatedPower(plain), 1e-20));
  m.k_gated = 10 * std::log10(std::max(GatedPower(weighted), 1e-20));
  if (m.gated < -199) m.gated = m.k_gated = -200;
  const size_t window = kRate / 10;
  double run = 0, loudest = 0;
  for (size_t i = 0; i < frames; ++i) {
    run += plain[i];
    if (i >= window) run -= plain[i - window];
    loudest = std::max(loudest, run / std::min(window, i + 1));
  }
  m.max100 = 10 * std::log10(std::max(loudest, 1e-20));
  return m;
}

// A piece through the game's player, from its start until it ends.
bool RenderPiece(v6::MidiPlayer& player, const std::string& path, std::vector<float>* out) {
  out->clear();
  if (player.SmfLoadFile(path, 0) != 0 || player.SmfPlay(0, 0, 0) != 0) return false;
  std::vector<float> block(2 * kBlock);
  while (player.playing() && out->size() < 2 * kLongestPiece * kRate) {
    std::fill(block.begin(), block.end(), 0.0f);
    player.Render(block.data(), kBlock);
    out->insert(out->end(), block.begin(), block.end());
  }
  player.SmfStop();
  return true;
}

bool ReadWave(const std::string& path, std::vector<float>* out) {
  v6::PcmWave pcm;
  std::string error;
  if (!v6::LoadWaveFile(path, kRate, &pcm, &error)) {
    std::fprintf(stderr, "measure_loudness: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  out->resize(pcm.samples.size());
  for (size_t i = 0; i < pcm.samples.size(); ++i) out->at(i) = pcm.samples[i] / 32768.0f;
  return true;
}

std::string Cell(double db) {
  if (db < -199) return "      -";
  char text[16];
  std::snprintf(text, sizeof text, "%7.1f", db);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: measure_loudness DAT_DIR | FILE...\n");
    return 2;
  }
  std::vector<std::string> files;
  if (argc == 2 && std::filesystem::is_directory(argv[1])) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".mid" || ext == ".wav") files.push_back(entry.path().string());
    }
    // Music first, then the effects, each in name order.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
      const bool ma = a.ends_with(".mid"), mb = b.ends_with(".mid");
      return ma != mb ? ma : a < b;
    });
  } else {
    files.assign(argv + 1, argv + argc);
  }

  v6::MidiPlayer player(kRate);
  bool have_music = false;
  for (const std::string& f : files) have_music |= f.ends_with(".mid");
  if (have_music) {
    const std::string font = v6::FindGeneralMidiSoundFont();
    player.LoadSoundFontAsync(font);
    if (!player.WaitUntilReady()) {
      std::fprintf(stderr, "measure_loudness: no General MIDI soundfont could be loaded\n");
      return 1;
    }
    std::printf("soundfont: %s\n", font.c_str());
    player.SmfSetDevice(v6::MidiPlayer::kDefaultDevice, 0);
  }

  std::printf("%-16s %7s %7s %7s %7s %7s %7s %6s\n", "file", "seconds", "rms", "gated",
              "k-gated", "max100", "peak", "clip");
  int failures = 0;
  std::vector<float> sound;
  for (const std::string& f : files) {
    const bool ok = f.ends_with(".mid") ? RenderPiece(player, f, &sound) : ReadWave(f, &sound);
    const std::string name = std::filesystem::path(f).filename().string();
    if (!ok) {
      std::printf("%-16s unreadable\n", name.c_str());
      ++failures;
      continue;
    }
    const Level m = Measure(sound);
    std::printf("%-16s %7.1f %s %s %s %s %s %6ld\n", name.c_str(), m.seconds, Cell(m.rms).c_str(),
                Cell(m.gated).c_str(), Cell(m.k_gated).c_str(), Cell(m.max100).c_str(),
                Cell(m.peak).c_str(), m.clipped);
  }
  return failures ? 1 : 0;
}
