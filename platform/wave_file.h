// WAV files: reading 8- and 16-bit PCM waves (mono or stereo, any rate) into 16-bit stereo at
// the mixer's rate, and streaming 16-bit stereo output to a WAV file whose sizes are fixed on
// close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace v6 {

// A wave ready for mixing: interleaved left/right 16-bit samples at the mixer's rate.
struct PcmWave {
  std::vector<int16_t> samples;  // 2 per frame
  int frames() const { return static_cast<int>(samples.size() / 2); }
};

// The layout a WAV file declares in its "fmt " chunk.
struct WaveFormat {
  int channels = 0;
  int rate = 0;
  int bits = 0;
};

// The longest wave the mixer takes: at 44.1 kHz about 5 MB once converted.
constexpr int kMaxWaveSeconds = 30;

// Decodes a RIFF WAVE image and converts it once to 16-bit stereo at `rate` (linear
// interpolation when the rates differ). False with a reason for anything that is not plain
// PCM of 8 or 16 bits and 1 or 2 channels, for files cut short inside a header or the data,
// and for a wave longer than `max_seconds` (refused before its samples are allocated; the
// mixer's sound effects are held to kMaxWaveSeconds, a tool reading a recording may allow more).
bool DecodeWave(std::span<const uint8_t> bytes, int rate, PcmWave* out, std::string* error,
                WaveFormat* format = nullptr, int max_seconds = kMaxWaveSeconds);
bool LoadWaveFile(const std::string& path, int rate, PcmWave* out, std::string* error,
                  int max_seconds = kMaxWaveSeconds);

// Reads a whole sound or music file; false for a missing file, anything but a plain file,
// a file larger than kMaxSoundFileBytes or a read error.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>* out);

// Writes interleaved stereo float frames (clamped to [-1, 1]) as a 16-bit stereo WAV file.
// The header's sizes are written again when the file is closed, so the file is valid
// however many frames were written.
class WaveWriter {
 public:
  WaveWriter() = default;
  ~WaveWriter();
  WaveWriter(const WaveWriter&) = delete;
  WaveWriter& operator=(const WaveWriter&) = delete;

  bool Open(const std::string& path, int rate);
  bool is_open() const { return file_ != nullptr; }
  void Write(const float* stereo, int frames);
  void Close();

 private:
  std::FILE* file_ = nullptr;
  uint32_t data_bytes_ = 0;
  std::vector<int16_t> buffer_;
};

// Float sample to 16 bits the way the writer does it: clamp, scale by 32768, round.
int16_t FloatToPcm16(float v);

}  // namespace v6
