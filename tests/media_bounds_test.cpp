// The bounds on what outside files can make the game do: only plain files of a size fitting
// their kind are read (a pipe never stalls it), a wave too long for a sound effect is refused
// before its converted samples exist, and a picture beyond the pixel limit before decoding.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/image_io.h"
#include "platform/image_limits.h"
#include "platform/mixer.h"
#include "platform/outside_file.h"
#include "platform/wave_file.h"
#include "tests/fixtures/audio/media.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

// A file of `size` bytes that takes no room on the disk.
void SparseFile(const std::string& path, uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

TEST(OutsideFile, OnlyPlainFilesWithinTheirKindsSizeAreRead) {
  const std::string dir = v6test::TempDir("outside");
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the path to read
    uint64_t limit;
    const char* refusal;  // part of the reason, nullptr when the file is read
  };
  const Case cases[] = {
      {"a plain file at the limit",
       [&] {
         v6test::WriteText(dir + "/at.bin", std::string(1000, 'a'));
         return dir + "/at.bin";
       },
       1000, nullptr},
      {"an empty file",
       [&] {
         v6test::WriteText(dir + "/empty", "");
         return dir + "/empty";
       },
       1000, nullptr},
      {"one byte over the limit",
       [&] {
         v6test::WriteText(dir + "/over.bin", std::string(1001, 'a'));
         return dir + "/over.bin";
       },
       1000, "too large"},
      {"a missing file", [&] { return dir + "/missing"; }, 1000, "cannot open"},
      {"a folder", [&] { return std::string(dir); }, 1000, "not a plain file"},
      {"a pipe with no writer",
       [&] {
         EXPECT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
         return dir + "/pipe";
       },
       1000, "not a plain file"},
      {"an endless device", [] { return std::string("/dev/zero"); }, 1000, "not a plain file"},
  };
  for (const Case& c : cases) {
    const std::string path = c.make();
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string error;
    const bool ok = ReadOutsideFile(path, c.limit, bytes, &error);
    if (!c.refusal) {
      EXPECT_TRUE(ok) << c.what << ": " << error;
      EXPECT_EQ(bytes.size(), std::filesystem::file_size(path)) << c.what;
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
      EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
      EXPECT_TRUE(bytes.empty()) << c.what;
    }
  }
}

TEST(OutsideFile, PictureAndSoundReadersRefuseFilesBeyondTheirKindsLimit) {
  const std::string dir = v6test::TempDir("huge");
  struct Case {
    const char* what;
    uint64_t limit;
    std::function<bool(const std::string&, std::vector<uint8_t>&)> read;
  };
  const Case cases[] = {
      {"picture", kMaxPictureFileBytes,
       [](const std::string& p, std::vector<uint8_t>& out) { return ReadFile(p, out); }},
      {"sound", kMaxSoundFileBytes,
       [](const std::string& p, std::vector<uint8_t>& out) { return ReadSoundFile(p, &out); }},
  };
  for (const Case& c : cases) {
    const std::string at = dir + "/" + c.what + "-at";
    const std::string over = dir + "/" + c.what + "-over";
    SparseFile(at, c.limit);
    SparseFile(over, c.limit + 1);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(c.read(over, bytes)) << c.what;
    EXPECT_EQ(bytes.capacity(), 0u) << c.what << ": refused before anything was read";
    EXPECT_TRUE(c.read(at, bytes)) << c.what;
    EXPECT_EQ(bytes.size(), c.limit) << c.what;
  }
}

// An 8-bit mono WAV of `frames` frames at `rate`: each of its bytes becomes four at the
// mixer's 44.1 kHz stereo, times 44100 / rate.
std::vector<uint8_t> LowRateWav(int rate, size_t frames) {
  return v6test::MakeWav(1, rate, 8, std::vector<int>(frames, 128));
}

TEST(WaveBound, AWaveLongerThanASoundEffectIsRefusedBeforeConversion) {
  struct Case {
    const char* what;
    int rate;
    size_t frames;
    bool taken;
  };
  const size_t limit_at_1k = size_t(kMaxWaveSeconds) * 1000;
  const Case cases[] = {
      {"exactly the longest wave, at 1 kHz", 1000, limit_at_1k, true},
      {"one frame longer, at 1 kHz", 1000, limit_at_1k + 1, false},
      {"a megabyte at 1 kHz (17 minutes, 185 MB converted)", 1000, size_t(1) << 20, false},
      {"the longest wave at the mixer's own rate", 44100, size_t(kMaxWaveSeconds) * 44100, true},
      {"a frame more at the mixer's rate", 44100, size_t(kMaxWaveSeconds) * 44100 + 1, false},
  };
  for (const Case& c : cases) {
    PcmWave pcm;
    std::string error;
    const bool ok = DecodeWave(LowRateWav(c.rate, c.frames), 44100, &pcm, &error);
    EXPECT_EQ(ok, c.taken) << c.what << ": " << error;
    if (c.taken) {
      EXPECT_EQ(pcm.frames(), kMaxWaveSeconds * 44100) << c.what;
    } else {
      EXPECT_NE(error.find("too long"), std::string::npos) << c.what << ": " << error;
      EXPECT_EQ(pcm.samples.capacity(), 0u) << c.what << ": no converted samples were made";
    }
  }
}

TEST(WaveBound, TheMixerPlaysNothingForARefusedWaveAndGoesOn) {
  const std::string dir = v6test::TempDir("longwave");
  const std::vector<uint8_t> huge = LowRateWav(1000, size_t(1) << 20);
  ASSERT_TRUE(WriteFile(dir + "/long.wav", huge));
  ASSERT_TRUE(WriteFile(dir + "/short.wav", v6test::ConstantWav(100, 1000, -1000)));
  Mixer mixer(44100, 31);
  EXPECT_EQ(mixer.OpenWaveFile(dir + "/long.wav"), 0);
  EXPECT_EQ(mixer.open_waves(), 0);
  // The slot's silence: nothing is queued, and the next wave plays as ever.
  const int next = mixer.OpenWaveFile(dir + "/short.wav");
  ASSERT_NE(next, 0);
  EXPECT_TRUE(mixer.PlayWave(0, next, Mixer::PlayMode::Queue, 0));
  std::vector<float> out(2 * 100, 0.0f);
  mixer.Mix(out.data(), 100);
  EXPECT_EQ(FloatToPcm16(out[0]), 1000);
}

TEST(PictureBound, PicturesBeyondThePixelLimitAreRefusedBeforeDecoding) {
  // The largest square the limit allows, and one row or column more.
  int side = 1;
  while (int64_t(side * 2) * (side * 2) <= kMaxImagePixels) side *= 2;
  struct Case {
    int width, height;
    bool refused;
  };
  const Case cases[] = {{side, side, false},
                        {side + 1, side, true},
                        {side, side + 1, true},
                        {int(kMaxImageSide) + 1, 1, true}};

  // JPEG: a small picture whose frame header claims the size.
  Bitmap small(16, 16, 0x336699);
  const std::vector<uint8_t> good = EncodeJpeg(small, 80);
  size_t sof = 2;
  while (sof + 9 < good.size() && !(good[sof] == 0xFF && good[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, good.size());
  // BMP: only the header, claiming the size, 24 bits a pixel.
  auto bmp_header = [](int w, int h) {
    std::vector<uint8_t> b = {'B', 'M'};
    v6test::PutLe(b, 54, 4);
    v6test::PutLe(b, 0, 4);
    v6test::PutLe(b, 54, 4);
    v6test::PutLe(b, 40, 4);
    v6test::PutLe(b, uint32_t(w), 4);
    v6test::PutLe(b, uint32_t(h), 4);
    v6test::PutLe(b, 1, 2);
    v6test::PutLe(b, 24, 2);
    b.resize(54, 0);
    return b;
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> jpeg = good;
    jpeg[sof + 5] = uint8_t(c.height >> 8), jpeg[sof + 6] = uint8_t(c.height);
    jpeg[sof + 7] = uint8_t(c.width >> 8), jpeg[sof + 8] = uint8_t(c.width);
    const ImageResult j = DecodeJpeg(jpeg);
    const ImageResult b = DecodeBmp(bmp_header(c.width, c.height));
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    // Refused for its size, with nothing decoded; within the limit, the file fails (or not)
    // for its data only.
    EXPECT_EQ(j.error.find("unusable size") != std::string::npos, c.refused) << size << j.error;
    EXPECT_EQ(b.error.find("too large") != std::string::npos, c.refused) << size << b.error;
    EXPECT_FALSE(b.ok) << size << ": the pixels are missing";
    if (c.refused) {
      EXPECT_TRUE(j.bitmap.Empty()) << size;
      EXPECT_TRUE(b.bitmap.Empty()) << size;
    }
  }
}

}  // namespace
}  // namespace v6
