// A small sound synthesiser for the game's effects: oscillators, noise, envelopes and
// pitch slides mixed into a mono buffer, written out as 16-bit PCM WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace v6::gen {

constexpr int kSampleRate = 22050;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One sounding layer. Frequency slides exponentially from `f0` to `f1` over the layer;
// the envelope rises linearly for `attack` seconds, then falls exponentially with the
// time constant `decay` (0: holds) and fades out linearly over the last `release` seconds.
struct Layer {
  Wave wave = Wave::Sine;
  double start = 0, length = 0.2;
  double f0 = 440, f1 = 440;
  double amp = 0.5;
  double attack = 0.002, decay = 0, release = 0.01;
  double vibrato_hz = 0, vibrato_depth = 0;  // depth as a fraction of the frequency
  double duty = 0.5;                         // squares only
  double lowpass0 = 0, lowpass1 = 0;         // one-pole cutoff in Hz, sliding; 0: none
};

class SoundBuffer {
 public:
  explicit SoundBuffer(double seconds);
  void Add(const Layer& layer);
  // Scales to the given root-mean-square level, or less where the loudest sample would
  // pass `peak` (0..1).
  void Level(double rms, double peak);
  // Scales to the given root-mean-square level, then rounds off peaks above 0.7 softly.
  void NormaliseRms(double rms);
  const std::vector<float>& samples() const { return samples_; }
  std::vector<uint8_t> Wav() const;

 private:
  std::vector<float> samples_;
  uint32_t noise_ = 0x1234567u;
};

// A 16-bit mono PCM RIFF file.
std::vector<uint8_t> EncodeWavMono16(const std::vector<float>& samples, int rate);

struct NamedBytes {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every sound effect of the game by file name ("1.wav", "bom7.wav", ...).
std::vector<NamedBytes> MakeSounds();

// How strong each level-up blast is: the file names in the order of the LV bonus that
// picks them, from the weakest to the strongest.
extern const char* const kBlastOrder[7];

}  // namespace v6::gen
