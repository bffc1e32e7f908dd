// WAV reading with conversion to the mixer's format, and the streaming WAV writer of the
// audio output copy.
#include "platform/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/os.h"
#include "platform/outside_file.h"

namespace v6 {
namespace {

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// The second clamp is needed because 1.0 scales to 32768, one more than 16 bits hold, and becomes
// 32767; -1.0 gives exactly -32768 and 0.5 gives 16384.
int16_t FloatToPcm16(float v) {
  const float s = std::clamp(v, -1.0f, 1.0f) * 32768.0f;
  return static_cast<int16_t>(std::clamp(std::lround(s), -32768L, 32767L));
}

// Walks the chunks up to the first "data", then converts its samples. A header error leaves out as
// it was, a wave refused for its length leaves it empty, and format is filled only on success.
bool DecodeWave(std::span<const uint8_t> bytes, int rate, PcmWave* out, std::string* error,
                WaveFormat* format, int max_seconds) {
  if (rate <= 0) return Fail(error, "bad output rate");
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return Fail(error, "not a RIFF WAVE file");
  }
  WaveFormat fmt;
  bool have_fmt = false;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    const uint32_t size = Le32(chunk + 4);
    const size_t body = pos + 8;
    // The loop's condition keeps body within the file, so the subtraction cannot wrap, whereas
    // adding size to body could on a 32-bit size_t.
    if (size > bytes.size() - body) return Fail(error, "chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return Fail(error, "fmt chunk too short");
      const uint8_t* f = bytes.data() + body;
      uint16_t tag = Le16(f);
      // The GUID's first two bytes hold the real format tag. A chunk too short to contain it keeps
      // the extensible tag and is refused as not PCM.
      if (tag == kFormatExtensible && size >= 40) tag = Le16(f + 24);  // sub-format GUID
      if (tag != kFormatPcm) return Fail(error, "not PCM");
      fmt.channels = Le16(f + 2);
      fmt.rate = static_cast<int>(Le32(f + 4));
      fmt.bits = Le16(f + 14);
      const int align = Le16(f + 12);
      if (fmt.channels != 1 && fmt.channels != 2) return Fail(error, "not mono or stereo");
      if (fmt.bits != 8 && fmt.bits != 16) return Fail(error, "not 8 or 16 bits");
      if (fmt.rate < 1000 || fmt.rate > 192000) return Fail(error, "unusual sample rate");
      // The sample reader steps by channels times bytes per sample, so the declared block must
      // agree: 4 bytes for 16-bit stereo.
      if (align != fmt.channels * fmt.bits / 8) return Fail(error, "inconsistent block size");
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = bytes.data() + body;
      data_size = size;
      break;
    }
    // The padding may put pos one past the end when the last chunk is odd; the loop's condition
    // then simply ends the walk.
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!have_fmt) return Fail(error, "no fmt chunk before the data");
  if (!data) return Fail(error, "no complete data chunk");

  const int bytes_per_sample = fmt.bits / 8;
  // An incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
  const size_t in_frames = data_size / (size_t(fmt.channels) * bytes_per_sample);
  auto sample = [&](size_t frame, int ch) -> int {
    const uint8_t* p =
        data + (frame * fmt.channels + std::min(ch, fmt.channels - 1)) * bytes_per_sample;
    // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes 32512.
    // For mono the channel was clamped to 0 above, which gives both sides the same sample.
    return bytes_per_sample == 1 ? (int(p[0]) - 128) * 256 : int(int16_t(Le16(p)));
  };

  // The converted wave is refused before anything is allocated when it would be longer
  // than any sound effect: a long low-rate file grows many times over on conversion.
  const uint64_t converted_frames =
      fmt.rate == rate ? in_frames : (uint64_t(in_frames) * rate + fmt.rate - 1) / fmt.rate;
  out->samples.clear();
  // A negative limit counts as zero, which only an empty wave passes.
  if (converted_frames > uint64_t(std::max(max_seconds, 0)) * uint64_t(rate)) {
    const std::string why = "too long (more than " + std::to_string(max_seconds) + " s)";
    return Fail(error, why.c_str());
  }
  if (fmt.rate == rate) {
    out->samples.resize(in_frames * 2);
    for (size_t i = 0; i < in_frames; ++i) {
      out->samples[2 * i] = int16_t(sample(i, 0));
      out->samples[2 * i + 1] = int16_t(sample(i, 1));
    }
  } else if (in_frames > 0) {
    // Output frame j sits at input position j * src / dst; interpolate between neighbours.
    const uint64_t out_frames = converted_frames;
    // The frame count is rounded up, which still keeps i0 inside the input: 3 frames at 44100 Hz
    // make 2 at 22050 Hz, and j = 1 reads input frame 2, the last.
    out->samples.resize(out_frames * 2);
    for (uint64_t j = 0; j < out_frames; ++j) {
      const uint64_t num = j * uint64_t(fmt.rate);
      const size_t i0 = size_t(num / rate);
      // Past the last input frame there is no neighbour, so that frame is held.
      const size_t i1 = std::min(i0 + 1, in_frames - 1);
      // From 22050 to 44100 Hz, j = 1 gives num = 22050, so i0 = 0 and t = 0.5, halfway between
      // the first two frames.
      const double t = double(num % rate) / rate;
      for (int ch = 0; ch < 2; ++ch) {
        const double v = sample(i0, ch) + (sample(i1, ch) - sample(i0, ch)) * t;
        out->samples[2 * j + ch] = int16_t(std::lround(v));
      }
    }
  }
  if (format) *format = fmt;
  return true;
}

bool ReadSoundFile(const std::string& path, std::vector<uint8_t>* out) {
  return ReadOutsideFile(path, kMaxSoundFileBytes, *out, nullptr);
}

bool LoadWaveFile(const std::string& path, int rate, PcmWave* out, std::string* error,
                  int max_seconds) {
  std::vector<uint8_t> bytes;
  if (!ReadSoundFile(path, &bytes)) return Fail(error, "cannot read the file");
  return DecodeWave(bytes, rate, out, error, nullptr, max_seconds);
}

WaveWriter::~WaveWriter() { Close(); }

bool WaveWriter::Open(const std::string& path, int rate) {
  // Finishes the file of an earlier Open, so its sizes are written before the handle is replaced.
  Close();
  file_ = OpenCFile(path, "wb");
  if (!file_) return false;
  uint8_t h[44] = {};
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so a header of 44 with no samples counts 36.
  // Close replaces this and the zero data size.
  PutLe32(h + 4, 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, kFormatPcm);
  PutLe16(h + 22, 2);
  PutLe32(h + 24, uint32_t(rate));
  PutLe32(h + 28, uint32_t(rate) * 4);
  PutLe16(h + 32, 4);
  PutLe16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, 0);
  data_bytes_ = 0;
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void WaveWriter::Write(const float* stereo, int frames) {
  if (!file_ || frames <= 0) return;
  // A RIFF file cannot describe more than 4 GB; stop appending well before that.
  if (data_bytes_ > 0xF0000000u) return;
  buffer_.resize(size_t(frames) * 2);
  for (size_t i = 0; i < buffer_.size(); ++i) buffer_[i] = FloatToPcm16(stereo[i]);
  uint8_t* raw = reinterpret_cast<uint8_t*>(buffer_.data());
  // Puts the samples into little-endian order in place; each value is read before its own two
  // bytes are overwritten.
  for (size_t i = 0; i < buffer_.size(); ++i) PutLe16(raw + 2 * i, uint16_t(buffer_[i]));
  // Counts the bytes fwrite accepted, not those asked for, so a short write is not counted as
  // whole.
  data_bytes_ += uint32_t(std::fwrite(raw, 1, buffer_.size() * 2, file_));
}

void WaveWriter::Close() {
  // Makes a repeated Close do nothing, as when the destructor follows an explicit one.
  if (!file_) return;
  uint8_t size[4];
  // Offsets 4 and 40 are the two size fields Open laid down: after 100 frames, or 400 bytes, they
  // receive 436 and 400.
  PutLe32(size, 36 + data_bytes_);
  std::fseek(file_, 4, SEEK_SET);
  std::fwrite(size, 1, 4, file_);
  PutLe32(size, data_bytes_);
  std::fseek(file_, 40, SEEK_SET);
  std::fwrite(size, 1, 4, file_);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace v6
